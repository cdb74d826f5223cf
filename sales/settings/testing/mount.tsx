// Test mounting for the settings view: a store with the
// stores they read, the router, the currency provider and the toast host.

import type { ReactNode } from 'react';
import { render } from '@testing-library/react';
import { Provider } from 'react-redux';
import { MemoryRouter } from 'react-router-dom';
import { combineReducers, configureStore } from '@reduxjs/toolkit';
import { ToastArea } from '../../../core/feedback/ToastArea';
import { authReducer } from '../../../core/session/auth-store';
import { branchReducer } from '../../../core/branch/branch-store';
import type { SessionUser } from '../../../core/session/types';
import { CurrencyProvider } from '../CurrencyContext';
import { ThemeProvider } from '../../../core/theme/theme-context';
import { settingsReducer } from '../settings-store';

export function createTestStore() {
  return configureStore({
    reducer: {
      auth: authReducer,
      branch: branchReducer,
      admin: combineReducers({ settings: settingsReducer }),
    },
  });
}

export function signIn(user: Partial<SessionUser>, token = 'tok'): void {
  localStorage.setItem('pos_access_token', token);
  localStorage.setItem(
    'pos_user',
    JSON.stringify({ id: 'u1', name: 'Sara Malik', email: 'sara@shop.com', role: 'admin', permissionCodes: [], businessPermissionCodes: [], ...user }),
  );
}

/** Renders `ui` at `path` inside a fresh store and the currency provider. */
export function mount(ui: ReactNode, path = '/admin/settings') {
  const store = createTestStore();
  const view = render(
    <Provider store={store}>
      <ThemeProvider>
        <MemoryRouter initialEntries={[path]}>
          <CurrencyProvider>{ui}</CurrencyProvider>
        </MemoryRouter>
        <ToastArea />
      </ThemeProvider>
    </Provider>,
  );
  return { store, ...view };
}
