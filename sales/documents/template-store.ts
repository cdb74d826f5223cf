// The "invoiceTemplate" DomainStore: the business's document template,
// always the defaults overlaid with what the service holds.

import { createSlice } from '@reduxjs/toolkit';
import { createOperation } from '../../core/store/operation';
import { isRecord } from '../../core/storage/keys';
import { defaultInvoiceTemplate, overlayTemplate, type InvoiceTemplateConfig } from './template';

export interface InvoiceTemplateState {
  config: Required<InvoiceTemplateConfig>;
  loading: boolean;
  saving: boolean;
}

function configOf(body: unknown): unknown {
  return isRecord(body) && isRecord(body.data) ? body.data.config : undefined;
}

export const fetchInvoiceTemplate = createOperation<Required<InvoiceTemplateConfig>, void>({
  name: 'invoiceTemplate/fetch',
  path: '/admin/invoice-template',
  failure: 'Failed to load invoice template',
  result: (body) => overlayTemplate(configOf(body)),
});

export const saveInvoiceTemplate = createOperation<Required<InvoiceTemplateConfig>, InvoiceTemplateConfig>({
  name: 'invoiceTemplate/save',
  method: 'PUT',
  path: '/admin/invoice-template',
  headers: () => ({ 'Content-Type': 'application/json' }),
  body: (config) => config,
  failure: 'Failed to save template',
  result: (body, sent) => {
    const stored = configOf(body);
    return overlayTemplate(isRecord(stored) ? stored : sent);
  },
});

const initialState: InvoiceTemplateState = { config: defaultInvoiceTemplate(), loading: false, saving: false };

const slice = createSlice({
  name: 'invoiceTemplate',
  initialState,
  reducers: {},
  extraReducers: (builder) => {
    builder
      .addCase(fetchInvoiceTemplate.pending, (state) => {
        state.loading = true;
      })
      .addCase(fetchInvoiceTemplate.fulfilled, (state, action) => {
        state.loading = false;
        state.config = action.payload;
      })
      .addCase(fetchInvoiceTemplate.rejected, (state) => {
        state.loading = false;
      })
      .addCase(saveInvoiceTemplate.pending, (state) => {
        state.saving = true;
      })
      .addCase(saveInvoiceTemplate.fulfilled, (state, action) => {
        state.saving = false;
        state.config = action.payload;
      })
      .addCase(saveInvoiceTemplate.rejected, (state) => {
        state.saving = false;
      });
  },
});

export const invoiceTemplateReducer = slice.reducer;
