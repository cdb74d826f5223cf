// Mounts the whole interface (AppRoot with the real route table) at a path,
// optionally with a signed-in user restored from local storage.

import { render } from '@testing-library/react';
import { createMemoryRouter } from 'react-router-dom';
import { AppRoot } from '../../app/AppRoot';
import { toRouteObjects } from '../../app/route-table';
import { routes } from '../../app/routes';
import { createAppStore } from '../../store/app-store';
import type { SessionUser } from '../types';

export function openApp(path: string, signedIn?: { user: SessionUser; token?: string }) {
  if (signedIn) {
    localStorage.setItem('pos_access_token', signedIn.token ?? 'tok');
    localStorage.setItem('pos_user', JSON.stringify(signedIn.user));
  }
  const store = createAppStore();
  const router = createMemoryRouter(toRouteObjects(routes), { initialEntries: [path] });
  render(<AppRoot store={store} router={router} />);
  return {
    store,
    router,
    /** The current path with its query. */
    where: () => `${router.state.location.pathname}${router.state.location.search}`,
  };
}

export function sessionUser(fields: Partial<SessionUser>): SessionUser {
  return { id: 'u1', name: 'Sam Rider', email: 'sam@shop.com', role: 'staff', permissionCodes: [], businessPermissionCodes: [], ...fields };
}
