// Direct calls to the service for set-up: a verified business owner made
// over the API (register, code from the outbox, verify) and sign-in and
// sign-out of a token, so a journey starts from a known account.

import type { APIRequestContext } from '@playwright/test';
import { expect } from '@playwright/test';
import { codesFor, newCodeFor } from './outbox';

export interface Owner {
  businessName: string;
  ownerName: string;
  email: string;
  password: string;
}

let counter = 0;

/** A fresh owner whose e-mail no other test or run uses. */
export function newOwner(label: string): Owner {
  counter += 1;
  const tag = `${label}-${process.pid}-${Date.now().toString(36)}-${counter}`;
  return {
    businessName: `Corner Shop ${tag}`,
    ownerName: 'Amina Rahman',
    email: `owner-${tag}@example.test`.toLowerCase(),
    password: 'Harbour7Lights',
  };
}

async function json(response: Awaited<ReturnType<APIRequestContext['get']>>): Promise<Record<string, unknown>> {
  const text = await response.text();
  try {
    return JSON.parse(text) as Record<string, unknown>;
  } catch {
    throw new Error(`${response.url()} answered ${response.status()} with ${text}`);
  }
}

/** Registers and verifies owner's business (of `businessType`); answers the session token. */
export async function registerVerifiedOwner(api: APIRequestContext, owner: Owner, businessType = 'Retail Shop'): Promise<string> {
  const seen = (await codesFor(owner.email)).length;
  const registered = await api.post('/api/v1/user/register', {
    data: {
      businessName: owner.businessName,
      ownerName: owner.ownerName,
      email: owner.email,
      phone: '+923001234567',
      password: owner.password,
      businessType,
      additionalBusinessTypeIds: [],
      country: 'Pakistan',
    },
  });
  expect(registered.status(), JSON.stringify(await json(registered))).toBe(201);
  const otp = await newCodeFor(owner.email, seen);
  const verified = await api.post('/api/v1/user/verify-otp', { data: { email: owner.email, otp, flow: 'signup' } });
  const body = await json(verified);
  expect(verified.ok(), JSON.stringify(body)).toBe(true);
  const token = (body.data as Record<string, unknown> | undefined)?.accessToken ?? body.accessToken;
  expect(typeof token).toBe('string');
  return token as string;
}

/** Status of an authenticated profile read: 200 while the token lives, 401 after. */
export async function profileStatus(api: APIRequestContext, token: string): Promise<number> {
  const response = await api.get('/api/v1/user/profile', { headers: { Authorization: `Bearer ${token}` } });
  return response.status();
}

export async function logoutToken(api: APIRequestContext, token: string): Promise<void> {
  const response = await api.post('/api/v1/user/logout', { headers: { Authorization: `Bearer ${token}` }, data: {} });
  expect(response.ok(), await response.text()).toBe(true);
}
