// The `supplierBills` DomainStore (admin.supplierBills): the bills of the
// chosen period, the ageing summary, and the operations that add, change,
// delete and pay bills. The service keeps every amount and status.

import { createSlice } from '@reduxjs/toolkit';
import { withQuery } from '../../core/api/query';
import { asDeletedId, asList, asRecord, createOperation } from '../../core/store/operation';

export interface SupplierBill {
  id: string;
  billNumber: string;
  title: string;
  amount: number;
  amountDue: number;
  issueDate: string;
  dueDate: string;
  supplier: { id: string; name: string } | null;
  notes: string | null;
  status: string;
}

export interface ApAgingSummary {
  totalOutstanding: number;
  summary: { label: string; amount: number }[];
  bills: { id: string; billNumber: string; title: string; supplier: string | null; daysOverdue: number; outstanding: number }[];
}

export interface SupplierBillsState {
  items: SupplierBill[];
  aging: ApAgingSummary | null;
  loading: boolean;
  agingLoading: boolean;
  error: string | null;
}

export interface BillFields {
  title: string;
  amount: number;
  issueDate: string;
  dueDate: string;
  supplierId: string;
  notes: string;
}

export interface PaymentFields {
  amount: number;
  paymentDate: string;
  paymentMethod: string;
  notes: string;
}

export const fetchSupplierBills = createOperation<SupplierBill[], { status?: string; from?: string; to?: string }>({
  name: 'supplierBills/fetchAll',
  path: (filters) => withQuery('/admin/supplier-bills', { status: filters.status, from: filters.from, to: filters.to }),
  failure: 'Error',
  bodyMessage: true,
  result: asList<SupplierBill>(),
});

export const fetchAging = createOperation<ApAgingSummary>({
  name: 'supplierBills/fetchAging',
  path: '/admin/supplier-bills/aging',
  failure: 'Error',
  result: asRecord<ApAgingSummary>(),
});

export const createBill = createOperation<SupplierBill, BillFields>({
  name: 'supplierBills/create',
  method: 'POST',
  path: '/admin/supplier-bills',
  body: (fields) => fields,
  failure: 'Error',
  bodyMessage: true,
  result: asRecord<SupplierBill>(),
});

export const updateBill = createOperation<SupplierBill, { id: string } & Partial<BillFields>>({
  name: 'supplierBills/update',
  method: 'PATCH',
  path: ({ id }) => `/admin/supplier-bills/${encodeURIComponent(id)}`,
  body: ({ id: _id, ...fields }) => fields,
  failure: 'Error',
  bodyMessage: true,
  result: asRecord<SupplierBill>(),
});

export const deleteBill = createOperation<string, string>({
  name: 'supplierBills/delete',
  method: 'DELETE',
  path: (id) => `/admin/supplier-bills/${encodeURIComponent(id)}`,
  failure: 'Error',
  result: asDeletedId<string>(),
});

export const addBillPayment = createOperation<SupplierBill, { billId: string } & PaymentFields>({
  name: 'supplierBills/addPayment',
  method: 'POST',
  path: ({ billId }) => `/admin/supplier-bills/${encodeURIComponent(billId)}/payments`,
  body: ({ billId: _id, ...fields }) => fields,
  failure: 'Error',
  bodyMessage: true,
  result: asRecord<SupplierBill>(),
});

const initialState: SupplierBillsState = { items: [], aging: null, loading: false, agingLoading: false, error: null };

const replace = (state: SupplierBillsState, bill: SupplierBill | undefined) => {
  if (!bill) return;
  const index = state.items.findIndex((entry) => entry.id === bill.id);
  if (index >= 0) state.items[index] = bill;
};

const supplierBillsSlice = createSlice({
  name: 'supplierBills',
  initialState,
  reducers: {},
  extraReducers: (builder) => {
    builder
      .addCase(fetchSupplierBills.pending, (state) => {
        state.loading = true;
        state.error = null;
      })
      .addCase(fetchSupplierBills.fulfilled, (state, action) => {
        state.loading = false;
        state.items = action.payload;
      })
      .addCase(fetchSupplierBills.rejected, (state, action) => {
        state.loading = false;
        state.error = action.payload ?? 'Error';
      })
      .addCase(fetchAging.pending, (state) => {
        state.agingLoading = true;
      })
      .addCase(fetchAging.fulfilled, (state, action) => {
        state.agingLoading = false;
        state.aging = action.payload ?? null;
      })
      .addCase(fetchAging.rejected, (state) => {
        state.agingLoading = false;
      })
      .addCase(createBill.fulfilled, (state, action) => {
        if (action.payload) state.items.unshift(action.payload);
      })
      .addCase(updateBill.fulfilled, (state, action) => replace(state, action.payload))
      .addCase(addBillPayment.fulfilled, (state, action) => replace(state, action.payload))
      .addCase(deleteBill.fulfilled, (state, action) => {
        state.items = state.items.filter((entry) => entry.id !== action.payload);
      });
  },
});

export const supplierBillsReducer = supplierBillsSlice.reducer;
