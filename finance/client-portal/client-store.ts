// The DomainStore "client": what a signed-in project client reads in its
// portal (its invoices), and the payment proof it submits.

import { createSlice } from '@reduxjs/toolkit';
import { isRecord } from '../../core/storage/keys';
import { asList, createOperation } from '../../core/store/operation';

export interface ClientInvoiceLine {
  description: string;
  amount: number | string;
}

export interface ClientInstallment {
  id: string;
  installmentNumber: number;
  amount: number | string;
  dueDate: string | null;
  status: string;
  paidAt: string | null;
}

export interface ClientInvoice {
  id: string;
  invoiceNumber?: number;
  status: string;
  lineItems: ClientInvoiceLine[];
  notes: string;
  taxRate: number | string;
  subtotal: number | string;
  taxAmount: number | string;
  total: number | string;
  currency: string;
  installmentsEnabled: boolean;
  installments: ClientInstallment[];
  amountPaid: number | string;
  paymentProofUrl: string | null;
  paymentSubmittedAt: string | null;
  createdAt: string;
}

export interface ClientState {
  invoices: ClientInvoice[];
  invoicesLoading: boolean;
  error: string | null;
}

const initialState: ClientState = { invoices: [], invoicesLoading: false, error: null };

export const fetchClientInvoices = createOperation<ClientInvoice[], void>({
  name: 'client/fetchInvoices',
  path: () => '/client/invoices',
  failure: 'Failed to load invoices',
  result: asList<ClientInvoice>(),
});

export const submitProof = createOperation<ClientInvoice, { id: string; proofUrl: string }>({
  name: 'client/submitProof',
  method: 'PATCH',
  path: ({ id }) => `/client/invoices/${encodeURIComponent(id)}/submit-proof`,
  body: ({ proofUrl }) => ({ proofUrl }),
  failure: 'Failed to submit proof',
  bodyMessage: true,
  result: (b) => (isRecord(b) ? b.data : null) as ClientInvoice,
});

const slice = createSlice({
  name: 'client',
  initialState,
  reducers: {},
  extraReducers: (builder) => {
    builder
      .addCase(fetchClientInvoices.pending, (s) => {
        s.invoicesLoading = true;
      })
      .addCase(fetchClientInvoices.fulfilled, (s, a) => {
        s.invoicesLoading = false;
        s.invoices = a.payload;
      })
      .addCase(fetchClientInvoices.rejected, (s, a) => {
        s.invoicesLoading = false;
        s.error = a.payload ?? 'Failed';
      })
      .addCase(submitProof.fulfilled, (s, a) => {
        if (a.payload) s.invoices = s.invoices.map((i) => (i.id === a.payload.id ? a.payload : i));
      });
  },
});

export const clientReducer = slice.reducer;
