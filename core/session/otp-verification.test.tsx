// The code view: what the field accepts, where each flow goes, how a refused
// code reads, and the 60-second wait between sends, counted from the send
// that led to the view.
import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { rememberCodeSent } from './code-sent';
import { openApp, sessionUser } from './testing/open-app';
import { stubService } from './testing/service-stub';

const codeField = () => screen.findByLabelText('Verification code') as Promise<HTMLInputElement>;
const at = (flow: string) => `/otp-verification?email=ayesha%40shop.com&flow=${flow}`;

afterEach(() => {
  vi.useRealTimers();
  sessionStorage.clear();
});

/** A code of `flow` went to the test address `seconds` ago. */
const sentAgo = (flow: string, seconds: number) => rememberCodeSent('ayesha@shop.com', flow, Date.now() - seconds * 1000);

describe('OtpVerificationView', () => {
  it('keeps digits only, at most six, and verifies only a full code', async () => {
    stubService();
    openApp(at('login'));
    const field = await codeField();
    const verify = screen.getByRole('button', { name: 'Verify Code' }) as HTMLButtonElement;

    await userEvent.type(field, '12ab3');
    expect([field.value, verify.disabled]).toEqual(['123', true]);
    await userEvent.type(field, '4x567');
    expect([field.value, verify.disabled]).toEqual(['123456', false]);
  });

  it.each([
    { flow: 'signup', title: 'Verify Your Email', role: 'admin', target: '/admin' },
    { flow: 'signup', title: 'Verify Your Email', role: 'super-admin', target: '/super-admin' },
    { flow: 'forgot-password', title: 'Reset Password', role: 'admin', target: '/reset-password?email=ayesha%40shop.com&token=246810' },
    { flow: 'login', title: 'Verify Login', role: 'admin', target: '/admin' },
    { flow: 'unlock', title: 'Verify Login', role: 'admin', target: '/admin' }, // "/", then the public-page redirect
  ])('flow $flow ($title) with a $role goes to $target', async ({ flow, title, role, target }) => {
    const service = stubService({ 'POST /user/verify-otp': { body: { data: { success: true, user: sessionUser({ role }), accessToken: 'tok-2' } } } });
    const app = openApp(at(flow));
    expect(await screen.findByRole('heading', { name: title })).toBeTruthy();
    await userEvent.type(await codeField(), '246810');
    await userEvent.click(screen.getByRole('button', { name: 'Verify Code' }));
    await waitFor(() => expect(app.where()).toBe(target));
    expect(service.sent('POST /user/verify-otp')[0].body).toEqual({ email: 'ayesha@shop.com', otp: '246810', flow });
  });

  it.each([
    { answer: { body: { success: false, message: 'Code does not match' } }, shown: 'Code does not match' },
    { answer: { body: { success: false } }, shown: 'Invalid OTP. Please try again.' },
    { answer: { status: 400, body: { message: 'Code expired' } }, shown: 'Code expired' },
    { answer: new TypeError('offline'), shown: 'OTP verification failed' },
  ])('shows "$shown" and stays', async ({ answer, shown }) => {
    stubService({ 'POST /user/verify-otp': answer });
    const app = openApp(at('login'));
    await userEvent.type(await codeField(), '111111');
    await userEvent.click(screen.getByRole('button', { name: 'Verify Code' }));
    expect((await screen.findByRole('alert')).textContent).toBe(shown);
    expect(app.where()).toBe(at('login'));
  });

  it('without an e-mail goes to sign-in', async () => {
    stubService();
    const app = openApp('/otp-verification?flow=signup');
    await waitFor(() => expect(app.where()).toBe('/login'));
  });

  it('waits 60 seconds after a resend, counting down, then offers it again', async () => {
    const service = stubService({ 'POST /user/resendCode': { body: { message: 'Code sent' } } });
    sentAgo('signup', 300);
    openApp(at('signup'));
    const resend = await screen.findByRole('button', { name: 'Resend Code' });
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });

    fireEvent.click(resend);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByRole('button', { name: 'Resend in 60s' })).toHaveProperty('disabled', true);
    expect(service.sent('POST /user/resendCode')[0].body).toEqual({ email: 'ayesha@shop.com', flow: 'signup' });

    await act(() => vi.advanceTimersByTimeAsync(59_000));
    expect(screen.getByRole('button', { name: 'Resend in 1s' })).toHaveProperty('disabled', true);
    await act(() => vi.advanceTimersByTimeAsync(1_000));
    expect(screen.getByRole('button', { name: 'Resend Code' })).toHaveProperty('disabled', false);
  });

  it.each([
    { flow: 'signup', ago: 0, shown: 'Resend in 60s' },
    { flow: 'login', ago: 45, shown: 'Resend in 15s' },
    { flow: 'forgot-password', ago: 59.5, shown: 'Resend in 1s' },
    { flow: 'signup', ago: 61, shown: 'Resend Code' },
  ])('opened $ago s after a $flow code was sent shows "$shown"', async ({ flow, ago, shown }) => {
    stubService();
    sentAgo(flow, ago);
    sentAgo(flow === 'login' ? 'signup' : 'login', 300); // another flow's send does not count
    openApp(at(flow));
    const button = await screen.findByRole('button', { name: shown });
    expect(button).toHaveProperty('disabled', shown !== 'Resend Code');
  });

  it('with no send known waits the full minute', async () => {
    stubService();
    openApp(at('signup'));
    expect(await screen.findByRole('button', { name: 'Resend in 60s' })).toHaveProperty('disabled', true);
  });

  it('offers a failed resend again at once', async () => {
    stubService({ 'POST /user/resendCode': { status: 429, body: { message: 'Slow down' } } });
    sentAgo('login', 300);
    openApp(at('login'));
    fireEvent.click(await screen.findByRole('button', { name: 'Resend Code' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Failed to resend OTP. Please try again.');
    expect(screen.getByRole('button', { name: 'Resend Code' })).toHaveProperty('disabled', false);
  });
});
