// The "financeDashboard" DomainStore: the dashboard's statistics and the
// salary trend, each with its own loading flag. Neither operation has a
// rejection text of its own: a failure only ends its loading flag. The client
// invoice summary is an operation whose answer the dashboard keeps itself.

import { createSlice } from '@reduxjs/toolkit';
import { withQuery } from '../../core/api/query';
import { asRecord, createOperation } from '../../core/store/operation';
import type { FinanceStats, InvoiceSummary, SalaryTrend } from './types';

export interface FinanceDashboardState {
  stats: FinanceStats | null;
  loading: boolean;
  salaryTrend: SalaryTrend | null;
  salaryTrendLoading: boolean;
}

const initialState: FinanceDashboardState = { stats: null, loading: false, salaryTrend: null, salaryTrendLoading: false };

export const fetchFinanceStats = createOperation<FinanceStats, { startDate?: string; endDate?: string } | void>({
  name: 'financeDashboard/fetchStats',
  path: (range) => withQuery('/admin/finance-dashboard/stats', { startDate: range?.startDate || undefined, endDate: range?.endDate || undefined }),
  failure: '',
  result: asRecord<FinanceStats>(),
});

export const fetchSalaryTrend = createOperation<SalaryTrend, string | void>({
  name: 'financeDashboard/fetchSalaryTrend',
  path: (year) => withQuery('/admin/finance-dashboard/salary-trend', { year: year || undefined }),
  failure: '',
  result: asRecord<SalaryTrend>(),
});

export const fetchInvoiceSummary = createOperation<InvoiceSummary, void>({
  name: 'admin/projectClients/invoiceSummary',
  path: '/admin/project-clients/invoice-summary',
  failure: 'Failed to load summary',
  result: asRecord<InvoiceSummary>(),
});

const slice = createSlice({
  name: 'financeDashboard',
  initialState,
  reducers: {},
  extraReducers: (builder) => {
    builder
      .addCase(fetchFinanceStats.pending, (state) => {
        state.loading = true;
      })
      .addCase(fetchFinanceStats.fulfilled, (state, action) => {
        state.loading = false;
        state.stats = action.payload;
      })
      .addCase(fetchFinanceStats.rejected, (state) => {
        state.loading = false;
      })
      .addCase(fetchSalaryTrend.pending, (state) => {
        state.salaryTrendLoading = true;
      })
      .addCase(fetchSalaryTrend.fulfilled, (state, action) => {
        state.salaryTrendLoading = false;
        state.salaryTrend = action.payload;
      })
      .addCase(fetchSalaryTrend.rejected, (state) => {
        state.salaryTrendLoading = false;
      });
  },
});

export const financeDashboardReducer = slice.reducer;
