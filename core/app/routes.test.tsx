// The interface as mounted by AppRoot, driven through the route table.
import { render, screen } from '@testing-library/react';
import { createMemoryRouter } from 'react-router-dom';
import { describe, expect, it } from 'vitest';
import { createAppStore } from '../store/app-store';
import type { SessionUser } from '../session/types';
import { AppRoot } from './AppRoot';
import { comingSoon, toRouteObjects } from './route-table';
import { routes } from './routes';
import { dashboardPath } from './views/NotFoundView';

function open(path: string) {
  const router = createMemoryRouter(toRouteObjects(routes), { initialEntries: [path] });
  render(<AppRoot store={createAppStore()} router={router} />);
  return router;
}

describe('route table', () => {
  it('sends "/" to the sign-in page when nobody is signed in', async () => {
    const router = open('/');
    expect(await screen.findByRole('heading', { name: 'Sign in' })).toBeTruthy();
    expect(router.state.location.pathname).toBe('/login');
  });

  it('shows the not-found page for an unknown address', async () => {
    open('/no/such/page');
    expect(await screen.findByRole('heading', { name: 'Page Not Found' })).toBeTruthy();
    expect(screen.getByRole('link', { name: 'Go to Dashboard' }).getAttribute('href')).toBe('/');
  });

  it('shows a placeholder for an entry made with comingSoon', async () => {
    const router = createMemoryRouter(toRouteObjects([comingSoon('/later', 'Later view')]), {
      initialEntries: ['/later'],
    });
    render(<AppRoot store={createAppStore()} router={router} />);
    expect(await screen.findByRole('heading', { name: 'Later view' })).toBeTruthy();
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
