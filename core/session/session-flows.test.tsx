// The session pages in the mounted interface: where each way of signing in
// lands, the public-page redirect, the signed-in frame and sign-out.
import { fireEvent, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { openApp, sessionUser } from './testing/open-app';
import { stubService } from './testing/service-stub';
import type { SessionUser } from './types';

const linkUser = (user: SessionUser) => btoa(JSON.stringify(user));

async function signInThroughForm(password = 'Secret123') {
  await userEvent.type(await screen.findByLabelText('Email Address'), 'sam@shop.com');
  await userEvent.type(screen.getByLabelText('Password'), password);
  await userEvent.click(screen.getByRole('button', { name: 'Sign In' }));
}

describe('landing after signing in', () => {
  const rider = sessionUser({ role: 'staff', permissionCodes: ['rider_access'] });
  const doctor = sessionUser({ role: 'doctor', name: 'Dr Noor' });

  it.each([
    { entry: 'sign-in', user: rider, landing: '/staff/rider/dashboard' },
    { entry: 'code', user: rider, landing: '/staff/rider/dashboard' },
    { entry: 'impersonation link', user: rider, landing: '/staff/rider/dashboard' },
    { entry: 'sign-in', user: doctor, landing: '/doctor/dashboard' },
    { entry: 'code', user: doctor, landing: '/staff' },
    { entry: 'impersonation link', user: doctor, landing: '/staff' },
  ])('a $user.role after the $entry lands on $landing', async ({ entry, user, landing }) => {
    stubService({
      'POST /user/login': { body: { data: { loggedIn: true, user, access_token: 'tok-1' } } },
      'POST /user/verify-otp': { body: { success: true, user, accessToken: 'tok-1' } },
    });
    const path =
      entry === 'sign-in' ? '/login' : entry === 'code' ? '/otp-verification?email=sam%40shop.com&flow=login' : `/impersonate?token=tok-1&user=${linkUser(user)}`;
    const app = openApp(path);

    if (entry === 'sign-in') await signInThroughForm();
    if (entry === 'code') {
      await userEvent.type(await screen.findByLabelText('Verification code'), '123456');
      await userEvent.click(screen.getByRole('button', { name: 'Verify Code' }));
    }

    await waitFor(() => expect(app.where()).toBe(landing));
    expect(await screen.findByRole('button', { name: 'User menu' })).toBeTruthy();
    expect(localStorage.getItem('pos_access_token')).toBe('tok-1');
  });

  it('sends a sign-in that needs a code to the code view', async () => {
    stubService({ 'POST /user/login': { body: { data: { loggedIn: true, user: rider, email: 'sam@shop.com' } } } });
    const app = openApp('/login');
    await signInThroughForm();
    expect(await screen.findByRole('heading', { name: 'Verify Login' })).toBeTruthy();
    expect(app.where()).toBe('/otp-verification?email=sam%40shop.com&flow=login');
    expect(screen.getByText('sam@shop.com')).toBeTruthy();
  });

  it('shows a failed sign-in inline and as a toast, and asks for both fields first', async () => {
    stubService({ 'POST /user/login': { status: 400, body: { message: 'Wrong password' } } });
    openApp('/login');
    await userEvent.click(await screen.findByRole('button', { name: 'Sign In' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Please fill in all fields');

    await signInThroughForm('nope');
    await waitFor(() => expect(screen.getByRole('alert').textContent).toBe('Wrong password'));
    expect(await screen.findByText('Wrong password', { selector: '[data-sonner-toast] *' })).toBeTruthy();
  });

  it('sends a broken impersonation link to sign-in', async () => {
    stubService();
    const app = openApp('/impersonate?token=t&user=not-base64!');
    await waitFor(() => expect(app.where()).toBe('/login'));
    expect(localStorage.getItem('pos_access_token')).toBeNull();
  });
});

describe('public pages and the signed-in frame', () => {
  it.each([
    { role: 'super-admin', path: '/login', target: '/super-admin' },
    { role: 'admin', path: '/', target: '/admin' },
    { role: 'admin', path: '/signup', target: '/admin' },
    { role: 'staff', path: `/impersonate?token=t&user=${linkUser(sessionUser({ role: 'admin' }))}`, target: '/staff' },
    // "/staff" refuses a project client and its portal guard sends them on.
    { role: 'project-client', path: '/forgot-password', target: '/client/dashboard' },
  ])('a signed-in $role opening $path goes to $target', async ({ role, path, target }) => {
    stubService();
    const app = openApp(path, { user: sessionUser({ role }) });
    await waitFor(() => expect(app.where()).toBe(target));
    expect(localStorage.getItem('pos_access_token')).toBe('tok');
  });

  it.each(['/', '/admin/profile', '/staff/profile', '/super-admin', '/staff/rider/dashboard'])('a signed-out user opening %s goes to /login', async (path) => {
    stubService();
    const app = openApp(path);
    expect(await screen.findByRole('heading', { name: 'Sign in' })).toBeTruthy();
    expect(app.where()).toBe('/login');
  });

  it('draws the public pages light in the dark theme and gives the theme back after sign-in', async () => {
    stubService({ 'POST /user/login': { body: { data: { loggedIn: true, user: sessionUser({ role: 'admin' }), accessToken: 'tok-1' } } } });
    localStorage.setItem('app-theme', 'dark');
    const app = openApp('/login');
    await screen.findByRole('heading', { name: 'Sign in' });
    expect(document.documentElement.classList.contains('dark')).toBe(false);
    await signInThroughForm();
    await waitFor(() => expect(app.where()).toBe('/admin'));
    await waitFor(() => expect(document.documentElement.classList.contains('dark')).toBe(true));
  });

  it('signs out from the user menu, leaving local storage empty', async () => {
    stubService();
    localStorage.setItem('app-theme', 'dark');
    localStorage.setItem('biz_currency', 'PKR');
    const app = openApp('/admin', { user: sessionUser({ role: 'admin', name: 'Ayesha Khan' }) });
    fireEvent.click(await screen.findByRole('button', { name: 'User menu' }));
    expect(screen.getByRole('menu').textContent).toContain('Ayesha Khan');
    fireEvent.click(screen.getByRole('menuitem', { name: 'Logout' }));

    expect(await screen.findByRole('heading', { name: 'Sign in' })).toBeTruthy();
    expect(app.where()).toBe('/login');
    expect(app.store.getState().auth.user).toBeNull();
    expect(localStorage.length).toBe(0);
  });
});
