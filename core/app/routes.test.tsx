// The interface as mounted by AppRoot, driven through the route table.
import { fireEvent, render, screen } from '@testing-library/react';
import { createMemoryRouter } from 'react-router-dom';
import { describe, expect, it } from 'vitest';
import { createAppStore } from '../store/app-store';
import type { SessionUser } from '../session/types';
import { AppRoot } from './AppRoot';
import { toRouteObjects } from './route-table';
import { routes } from './routes';
import { dashboardPath } from './views/NotFoundView';

function open(path: string) {
  const router = createMemoryRouter(toRouteObjects(routes), { initialEntries: [path] });
  render(<AppRoot store={createAppStore()} router={router} />);
  return router;
}

describe('route table', () => {
  it('sends "/" to the sign-in page, whose toggle switches the theme and the logo', async () => {
    const router = open('/');
    expect(await screen.findByRole('heading', { name: 'Talvora POS' })).toBeTruthy();
    expect(router.state.location.pathname).toBe('/login');
    expect(screen.getByRole('img', { name: 'Talvora' }).getAttribute('src')).toBe('/talvoraLogo.png');

    fireEvent.click(screen.getByRole('button', { name: 'Switch to dark mode' }));
    expect(document.documentElement.classList.contains('dark')).toBe(true);
    expect(screen.getByRole('img', { name: 'Talvora' }).getAttribute('src')).toBe('/talvoraLogoWT.png');
    expect(screen.getByRole('status', { name: 'Switching theme' })).toBeTruthy();
  });

  it('shows the not-found page for an unknown address', async () => {
    open('/no/such/page');
    expect(await screen.findByRole('heading', { name: 'Page Not Found' })).toBeTruthy();
    expect(screen.getByRole('link', { name: 'Go to Dashboard' }).getAttribute('href')).toBe('/');
  });

  it('shows a placeholder for an entry made with comingSoon', async () => {
    open('/signup');
    expect(await screen.findByRole('heading', { name: 'Sign up' })).toBeTruthy();
  });
});

describe('dashboardPath', () => {
  const user = (role: string, permissionCodes: string[] = []) => ({ role, permissionCodes }) as SessionUser;
  it.each([
    [null, '/'],
    [user('super-admin'), '/super-admin'],
    [user('admin'), '/admin'],
    [user('staff', ['rider_access']), '/staff/rider/dashboard'],
    [user('staff', ['pos_sales']), '/'],
    [user('doctor', ['rider_access']), '/'],
  ])('%o goes to %s', (who, path) => {
    expect(dashboardPath(who)).toBe(path);
  });
});
