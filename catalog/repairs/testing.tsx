// Test mounting of the repair views: the real AppStore, a memory router, the
// currency context and the toast area, with a signed-in user.

import { render, screen } from '@testing-library/react';
import { Provider } from 'react-redux';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router-dom';
import type { ReactElement } from 'react';
import { ToastArea } from '../../core/feedback/ToastArea';
import { ThemeProvider } from '../../core/theme/theme-context';
import { createAppStore } from '../../core/store/app-store';
import { CurrencyContext, currencyValue } from '../../sales/settings/CurrencyContext';

export function signIn(role = 'admin', permissionCodes: string[] = []) {
  localStorage.setItem('pos_access_token', 'tok');
  localStorage.setItem(
    'pos_user',
    JSON.stringify({ id: 'u1', name: 'Owner', email: 'o@x.test', role, permissionCodes, businessPermissionCodes: [] }),
  );
}

function Where() {
  const location = useLocation();
  return <output data-testid="where">{location.pathname}</output>;
}

export function mount(path: string, view: ReactElement) {
  const store = createAppStore();
  render(
    <Provider store={store}>
      <ThemeProvider>
        <CurrencyContext.Provider value={currencyValue('USD')}>
          <MemoryRouter initialEntries={[path]}>
            <Routes>
              <Route path={path} element={view} />
              <Route path="*" element={<p>elsewhere</p>} />
            </Routes>
            <Where />
          </MemoryRouter>
          <ToastArea />
        </CurrencyContext.Provider>
      </ThemeProvider>
    </Provider>,
  );
  return { store, where: () => screen.getByTestId('where').textContent };
}

export { findToast } from '../../core/test/mount';
