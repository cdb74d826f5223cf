// Test mounting for the import and sheet components: a store holding the
// stores they use, and the toast host.

import type { ReactNode } from 'react';
import { renderWithStore } from '../../../core/test/mount';
import { combineReducers, configureStore } from '@reduxjs/toolkit';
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
  const view = renderWithStore(ui, store);
  return { store, ...view };
}

export { findToast } from '../../../core/test/mount';
