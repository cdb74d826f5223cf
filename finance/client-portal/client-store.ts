// The DomainStore "client": what a signed-in project client reads in its
// portal (its dashboard, projects and invoices), and the payment proof it
// submits.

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

export interface ClientProject {
  id: string;
  name: string;
  status: string;
  description: string | null;
  totalIncome: number;
  totalExpense: number;
  profit: number;
}

export interface ClientDashboard {
  totalProjects: number;
  activeProjects: number;
  totalIncomeUSD: number;
  totalExpenseUSD: number;
  netProfitUSD: number;
  projects: { id: string; name: string; status: string; profit: number; income: number }[];
}

export const fetchClientDashboard = createOperation<ClientDashboard, void>({
  name: 'client/fetchDashboard',
  path: () => '/client/dashboard',
  failure: 'Failed',
  bodyMessage: true,
  result: (b) => (isRecord(b) ? b.data : null) as ClientDashboard,
});

export const fetchClientProjects = createOperation<ClientProject[], void>({
  name: 'client/fetchProjects',
  path: () => '/client/projects',
  failure: 'Failed',
  bodyMessage: true,
  result: asList<ClientProject>(),
});

/** Return on costs in whole percent, or null when there are no costs. */
export function projectRoi(profit: number, expense: number): number | null {
  return expense > 0 ? Math.round((profit / expense) * 100) : null;
}

export interface ClientState {
  dashboard: ClientDashboard | null;
  projects: ClientProject[];
  invoices: ClientInvoice[];
  invoicesLoading: boolean;
  loading: boolean;
  error: string | null;
}

const initialState: ClientState = { dashboard: null, projects: [], invoices: [], invoicesLoading: false, loading: false, error: null };

const slice = createSlice({
  name: 'client',
  initialState,
  reducers: {},
  extraReducers: (builder) => {
    builder
      .addCase(fetchClientDashboard.pending, (s) => {
        s.loading = true;
        s.error = null;
      })
      .addCase(fetchClientDashboard.fulfilled, (s, a) => {
        s.loading = false;
        s.dashboard = a.payload;
      })
      .addCase(fetchClientDashboard.rejected, (s, a) => {
        s.loading = false;
        s.error = a.payload ?? 'Failed';
      })
      .addCase(fetchClientProjects.pending, (s) => {
        s.loading = true;
        s.error = null;
      })
      .addCase(fetchClientProjects.fulfilled, (s, a) => {
        s.loading = false;
        s.projects = a.payload;
      })
      .addCase(fetchClientProjects.rejected, (s, a) => {
        s.loading = false;
        s.error = a.payload ?? 'Failed';
      })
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
