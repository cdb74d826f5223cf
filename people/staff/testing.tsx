// Test mounting of the staff views: the whole AppStore with a signed-in user
// restored from local storage, a router, and the toast host.

import type { ReactNode } from 'react';
import { render } from '@testing-library/react';
import { Provider } from 'react-redux';
import { MemoryRouter } from 'react-router-dom';
import { ToastArea } from '../../core/feedback/ToastArea';
import { sessionUser } from '../../core/session/testing/open-app';
import type { SessionUser } from '../../core/session/types';
import { createAppStore } from '../../core/store/app-store';
import { ThemeProvider } from '../../core/theme/theme-context';

export function mountAs(user: Partial<SessionUser>, ui: ReactNode) {
  localStorage.setItem('pos_access_token', 'tok');
  localStorage.setItem('pos_user', JSON.stringify(sessionUser(user)));
  const store = createAppStore();
  render(
    <Provider store={store}>
      <ThemeProvider>
        <MemoryRouter>
          {ui}
          <ToastArea />
        </MemoryRouter>
      </ThemeProvider>
    </Provider>,
  );
  return store;
}

export { findToast } from '../../core/test/mount';
