import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { it, expect } from 'vitest';
import { openApp, sessionUser } from '../session/testing/open-app';
import { stubService } from '../session/testing/service-stub';

it('dbg', async () => {
  stubService({ 'POST /user/login': { body: { data: { loggedIn: true, user: sessionUser({ role: 'admin' }), accessToken: 'tok-1' } } } });
  localStorage.setItem('app-theme', 'dark');
  const app = openApp('/login');
  await screen.findByRole('heading', { name: 'Sign in' });
  await userEvent.type(await screen.findByLabelText('Email Address'), 'sam@shop.com');
  await userEvent.type(screen.getByLabelText('Password'), 'Secret123');
  await userEvent.click(screen.getByRole('button', { name: 'Sign In' }));
  await waitFor(() => expect(app.where()).toBe('/admin'));
  console.log('A', document.documentElement.className, localStorage.getItem('app-theme'), document.body.textContent?.slice(0, 200));
  await new Promise((r) => setTimeout(r, 500));
  console.log('B', document.documentElement.className, localStorage.getItem('app-theme'), document.body.textContent?.slice(0, 200));
});
