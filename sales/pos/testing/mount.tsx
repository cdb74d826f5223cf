// Mounting of the sales views in tests: a store with the stores they use,
// a router, and the toast host; the signed-in user comes from local storage.

import type { ReactNode } from 'react';
import { render } from '@testing-library/react';
import { Provider } from 'react-redux';
import { MemoryRouter } from 'react-router-dom';
import { combineReducers, configureStore } from '@reduxjs/toolkit';
import { ToastArea } from '../../../core/feedback/ToastArea';
import { authReducer } from '../../../core/session/auth-store';
import { ThemeProvider } from '../../../core/theme/theme-context';
import type { SessionUser } from '../../../core/session/types';
import { invoiceTemplateReducer } from '../../documents/template-store';
import { ordersReducer } from '../../invoices/orders-store';
import { settingsReducer } from '../../settings/settings-store';
import { posReducer } from '../pos-store';

export function createSalesStore() {
  return configureStore({
    reducer: { auth: authReducer, admin: combineReducers({ pos: posReducer, orders: ordersReducer, invoiceTemplate: invoiceTemplateReducer, settings: settingsReducer }) },
  });
}

export function signIn(user: Partial<SessionUser> = {}): void {
  localStorage.setItem('pos_access_token', 'tok');
  localStorage.setItem('pos_user', JSON.stringify({ id: 'u1', name: 'Sara', email: 'sara@shop.com', role: 'admin', permissionCodes: [], businessPermissionCodes: [], ...user }));
}

export function mountSales(ui: ReactNode, state?: unknown) {
  const store = createSalesStore();
  const view = render(
    <Provider store={store}>
      <ThemeProvider>
        <MemoryRouter initialEntries={[{ pathname: '/admin', state }]}>{ui}</MemoryRouter>
        <ToastArea />
      </ThemeProvider>
    </Provider>,
  );
  return { store, ...view };
}

export { findToast } from '../../../core/test/mount';
