// Reads the one-time codes the service mails: every message is an .eml file
// in the outbox folder, named so that names sort by time, with a
// quoted-printable body that holds the six-digit code.

import { readFile, readdir } from 'node:fs/promises';
import path from 'node:path';
import { expect } from '@playwright/test';
import { service } from './env';

/** Undoes quoted-printable transfer encoding (soft breaks and =XX bytes). */
export function decodeQuotedPrintable(text: string): string {
  const octets = text
    .replace(/=\r?\n/g, '')
    .replace(/=([0-9A-Fa-f]{2})/g, (_, hex: string) => String.fromCharCode(parseInt(hex, 16)));
  return Buffer.from(octets, 'latin1').toString('utf8');
}

interface Mail {
  to: string;
  body: string;
}

function parseMail(raw: string): Mail {
  const split = raw.search(/\r?\n\r?\n/);
  const head = split < 0 ? raw : raw.slice(0, split);
  const body = split < 0 ? '' : raw.slice(split);
  const to = /^To:\s*(.*)$/im.exec(head)?.[1].trim() ?? '';
  return { to: to.replace(/^.*<([^>]*)>.*$/, '$1').toLowerCase(), body: decodeQuotedPrintable(body) };
}

/** The codes mailed to email so far, oldest first. */
export async function codesFor(email: string): Promise<string[]> {
  const names = (await readdir(service.outboxDir).catch(() => [] as string[]))
    .filter((name) => name.endsWith('.eml') && !name.startsWith('.'))
    .sort();
  const codes: string[] = [];
  for (const name of names) {
    const mail = parseMail(await readFile(path.join(service.outboxDir, name), 'utf8'));
    if (mail.to !== email.toLowerCase()) continue;
    const code = /(?<!\d)\d{6}(?!\d)/.exec(mail.body)?.[0];
    if (code) codes.push(code);
  }
  return codes;
}

/**
 * The newest code for email once more than `seen` codes have been mailed to
 * it (the service writes the mail before it answers; the wait only covers
 * the file landing on disk).
 */
export async function newCodeFor(email: string, seen: number): Promise<string> {
  let codes: string[] = [];
  await expect
    .poll(async () => (codes = await codesFor(email)).length, { message: `a new code mailed to ${email}`, timeout: 15_000 })
    .toBeGreaterThan(seen);
  return codes[codes.length - 1];
}

/** The token of the newest client-portal invitation mailed to email, or ''. */
export async function invitationTokenFor(email: string): Promise<string> {
  const names = (await readdir(service.outboxDir).catch(() => [] as string[])).filter((name) => name.endsWith('.eml')).sort();
  let token = '';
  for (const name of names) {
    const mail = parseMail(await readFile(path.join(service.outboxDir, name), 'utf8'));
    if (mail.to !== email.toLowerCase()) continue;
    token = /\/portal-invite\/([0-9a-f]{64})/.exec(mail.body)?.[1] ?? token;
  }
  return token;
}

/** The decoded bodies of every mail sent to email so far, oldest first. */
export async function mailsTo(email: string): Promise<string[]> {
  const names = (await readdir(service.outboxDir).catch(() => [] as string[])).filter((name) => name.endsWith('.eml')).sort();
  const out: string[] = [];
  for (const name of names) {
    const mail = parseMail(await readFile(path.join(service.outboxDir, name), 'utf8'));
    if (mail.to === email.toLowerCase()) out.push(mail.body);
  }
  return out;
}
