// The "adminReports" DomainStore: the last report of each kind the desk
// loaded, replaced on the next load and kept when a load fails. The four
// main reports share `loading`; the product sheet and the finance desk's two
// reports have their own flags.

import { createSlice } from '@reduxjs/toolkit';
import { withQuery } from '../../core/api/query';
import { asRecord, createOperation } from '../../core/store/operation';
import type { FinanceReport, InventoryReport, ProductSalesReport, ProjectSalesReport, SalesReport } from './types';

export interface AdminReportsState {
  salesData: SalesReport | null;
  inventoryData: InventoryReport | null;
  financeData: FinanceReport | null;
  projectSalesData: ProjectSalesReport | null;
  productReportData: ProductSalesReport | null;
  productReportLoading: boolean;
  arAgingData: unknown;
  arAgingLoading: boolean;
  taxSummaryData: unknown;
  taxSummaryLoading: boolean;
  loading: boolean;
  error: string | null;
}

const initialState: AdminReportsState = {
  salesData: null,
  inventoryData: null,
  financeData: null,
  projectSalesData: null,
  productReportData: null,
  productReportLoading: false,
  arAgingData: null,
  arAgingLoading: false,
  taxSummaryData: null,
  taxSummaryLoading: false,
  loading: false,
  error: null,
};

export const fetchSalesReport = createOperation<SalesReport, string>({
  name: 'admin/reports/fetchSales',
  path: (period) => withQuery('/admin/reports/sales', { period }),
  failure: 'Failed to load sales report',
  result: asRecord<SalesReport>(),
});
export const fetchInventoryReport = createOperation<InventoryReport, void>({
  name: 'admin/reports/fetchInventory',
  path: '/admin/reports/inventory',
  failure: 'Failed to load inventory report',
  result: asRecord<InventoryReport>(),
});
export const fetchFinanceReport = createOperation<FinanceReport, string>({
  name: 'admin/reports/fetchFinance',
  path: (period) => withQuery('/admin/reports/finance', { period }),
  failure: 'Failed to load finance report',
  result: asRecord<FinanceReport>(),
});
export const fetchProductReport = createOperation<ProductSalesReport, { productId: string; period: string }>({
  name: 'admin/reports/fetchProductReport',
  path: ({ productId, period }) => withQuery('/admin/reports/inventory/product-detail', { productId, period }),
  failure: 'Failed to load product report',
  result: asRecord<ProductSalesReport>(),
});
export const fetchProjectSalesReport = createOperation<ProjectSalesReport, string>({
  name: 'admin/reports/fetchProjectSales',
  path: (period) => withQuery('/admin/reports/project-sales', { period }),
  failure: 'Failed to load project sales report',
  result: asRecord<ProjectSalesReport>(),
});

export const fetchARAging = createOperation<unknown, void>({
  name: 'admin/reports/fetchARAging',
  path: '/admin/reports/ar-aging',
  failure: 'Failed to load AR aging report',
  result: asRecord<unknown>(),
});
export const fetchTaxSummary = createOperation<unknown, string>({
  name: 'admin/reports/fetchTaxSummary',
  path: (period) => withQuery('/admin/reports/tax-summary', { period }),
  failure: 'Failed to load tax summary',
  result: asRecord<unknown>(),
});

type Key = 'salesData' | 'inventoryData' | 'financeData' | 'projectSalesData';
const mainReports: [typeof fetchSalesReport | typeof fetchInventoryReport | typeof fetchFinanceReport | typeof fetchProjectSalesReport, Key][] = [
  [fetchSalesReport, 'salesData'],
  [fetchInventoryReport, 'inventoryData'],
  [fetchFinanceReport, 'financeData'],
  [fetchProjectSalesReport, 'projectSalesData'],
];

const slice = createSlice({
  name: 'adminReports',
  initialState,
  reducers: {},
  extraReducers: (builder) => {
    for (const [operation, key] of mainReports) {
      builder
        .addCase(operation.pending, (state) => {
          state.loading = true;
          state.error = null;
        })
        .addCase(operation.fulfilled, (state, action) => {
          state.loading = false;
          (state as Record<Key, unknown>)[key] = action.payload;
        })
        .addCase(operation.rejected, (state, action) => {
          state.loading = false;
          state.error = (action.payload as string | undefined) ?? 'Error';
        });
    }
    builder
      .addCase(fetchProductReport.pending, (state) => {
        state.productReportLoading = true;
        state.productReportData = null;
      })
      .addCase(fetchProductReport.fulfilled, (state, action) => {
        state.productReportLoading = false;
        state.productReportData = action.payload;
      })
      .addCase(fetchProductReport.rejected, (state, action) => {
        state.productReportLoading = false;
        state.error = action.payload ?? 'Failed to load product report';
      })
      .addCase(fetchARAging.pending, (state) => {
        state.arAgingLoading = true;
        state.error = null;
      })
      .addCase(fetchARAging.fulfilled, (state, action) => {
        state.arAgingLoading = false;
        state.arAgingData = action.payload;
      })
      .addCase(fetchARAging.rejected, (state, action) => {
        state.arAgingLoading = false;
        state.error = action.payload ?? 'Failed to load AR aging report';
      })
      .addCase(fetchTaxSummary.pending, (state) => {
        state.taxSummaryLoading = true;
        state.error = null;
      })
      .addCase(fetchTaxSummary.fulfilled, (state, action) => {
        state.taxSummaryLoading = false;
        state.taxSummaryData = action.payload;
      })
      .addCase(fetchTaxSummary.rejected, (state, action) => {
        state.taxSummaryLoading = false;
        state.error = action.payload ?? 'Failed to load tax summary';
      });
  },
});

export const adminReportsReducer = slice.reducer;
