// Test mounting every view test shares: a store, the theme and the toast host
// around the element under test, and the wait for a toast.

import type { ReactNode } from 'react';
import { render, screen } from '@testing-library/react';
import { Provider } from 'react-redux';
import type { Store } from '@reduxjs/toolkit';
import { ToastArea } from '../feedback/ToastArea';
import { ThemeProvider } from '../theme/theme-context';

/** Renders `ui` inside `store`, the theme and the toast host. */
export function renderWithStore(ui: ReactNode, store: Store) {
  return render(
    <Provider store={store}>
      <ThemeProvider>
        {ui}
        <ToastArea />
      </ThemeProvider>
    </Provider>,
  );
}

/** Waits for a toast showing `text`. */
export const findToast = (text: string) => screen.findByText(text, { selector: '[data-sonner-toast] *' });
