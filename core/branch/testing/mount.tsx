// Test mounting for the branch and notification components: a store with the
// stores they use, the theme and the toast host around the component, and
// optionally a signed-in user restored from local storage.

import type { ReactNode } from 'react';
import { renderWithStore } from '../../test/mount';
import { combineReducers, configureStore } from '@reduxjs/toolkit';
import { notificationsReducer } from '../../notifications/notifications-store';
import { authReducer } from '../../session/auth-store';
import type { SessionUser } from '../../session/types';
import { branchReducer } from '../branch-store';
import { myBusinessesReducer } from '../my-businesses-store';

export function createTestStore() {
  return configureStore({
    reducer: {
      auth: authReducer,
      branch: branchReducer,
      notifications: notificationsReducer,
      admin: combineReducers({ myBusinesses: myBusinessesReducer }),
    },
  });
}

export type TestStore = ReturnType<typeof createTestStore>;

export function signIn(user: Partial<SessionUser>, token = 'tok'): void {
  localStorage.setItem('pos_access_token', token);
  localStorage.setItem('pos_user', JSON.stringify({ id: 'u1', name: 'Sara Malik', email: 'sara@shop.com', role: 'admin', permissionCodes: [], businessPermissionCodes: [], ...user }));
}

/** Renders `ui` with a fresh store (restoring what local storage holds now). */
export function mount(ui: ReactNode, store: TestStore = createTestStore()) {
  const view = renderWithStore(ui, store);
  return { store, ...view };
}

export { findToast } from '../../test/mount';
