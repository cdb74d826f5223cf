// Test mounting for the import and sheet components: a store holding the
// stores they use, and the toast host.

import type { ReactNode } from 'react';
import { render, screen } from '@testing-library/react';
import { Provider } from 'react-redux';
import { combineReducers, configureStore } from '@reduxjs/toolkit';
import { ToastArea } from '../../../core/feedback/ToastArea';
import { ThemeProvider } from '../../../core/theme/theme-context';
import { googleSheetsReducer } from '../google-sheets-store';
import { importBatchesReducer } from '../import-batches-store';

export function createImportsStore() {
  return configureStore({
    reducer: { admin: combineReducers({ importBatches: importBatchesReducer, googleSheets: googleSheetsReducer }) },
  });
}

export function mount(ui: ReactNode) {
  localStorage.setItem('pos_access_token', 'tok');
  const store = createImportsStore();
  const view = render(
    <Provider store={store}>
      <ThemeProvider>
        {ui}
        <ToastArea />
      </ThemeProvider>
    </Provider>,
  );
  return { store, ...view };
}

export const findToast = (text: string) => screen.findByText(text, { selector: '[data-sonner-toast] *' });
