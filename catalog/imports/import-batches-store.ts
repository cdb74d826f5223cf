// The "importBatches" store: a module's bulk imports and the deletion of one
// batch with every record it created.

import { createSlice } from '@reduxjs/toolkit';
import { withQuery } from '../../core/api/query';
import { addAction, addLoad } from '../../core/store/list-store';
import { asDeletedId, asList, createOperation } from '../../core/store/operation';
import type { ImportBatch, ImportBatchScope } from './types';

export const fetchImportBatches = createOperation<ImportBatch[], ImportBatchScope>({
  name: 'admin/importBatches/fetch',
  path: (scope) =>
    withQuery('/admin/import-batches', typeof scope === 'object' ? { module: scope.module, projectId: scope.projectId } : { module: scope }),
  failure: 'Failed to load import batches',
  result: asList<ImportBatch>(),
});

export const deleteImportBatch = createOperation<string, string>({
  name: 'admin/importBatches/delete',
  method: 'DELETE',
  path: (id) => `/admin/import-batches/${encodeURIComponent(id)}`,
  failure: 'Failed to delete import batch',
  bodyMessage: true,
  result: asDeletedId<string>(),
});

export interface ImportBatchesState {
  items: ImportBatch[];
  loading: boolean;
  deleting: boolean;
  error: string | null;
}

const initialState: ImportBatchesState = { items: [], loading: false, deleting: false, error: null };

export const importBatchesStore = createSlice({
  name: 'importBatches',
  initialState,
  reducers: {},
  extraReducers: (builder) => {
    addLoad<ImportBatchesState, ImportBatch[]>(builder, fetchImportBatches, (state, items) => {
      state.items = items;
    }, { defaultError: 'Failed to load import batches' });
    addAction<ImportBatchesState, string>(builder, deleteImportBatch, (state, id) => {
      state.items = state.items.filter((batch) => String(batch.id) !== String(id));
    }, { flag: 'deleting' });
  },
});

export const importBatchesReducer = importBatchesStore.reducer;

export const selectImportBatches = (state: { admin: { importBatches: unknown } }) =>
  state.admin.importBatches as ImportBatchesState;
