// The "orders" DomainStore (admin.orders): the page of the invoices list,
// the sale open in the detail dialog, the business name and logo printed on
// receipts, and the payment, refund and delete operations.

import { createSlice, type PayloadAction } from '@reduxjs/toolkit';
import type { PagedList } from '../../core/api/envelope';
import { isRecord } from '../../core/storage/keys';
import { asPage, asRecord, createOperation } from '../../core/store/operation';
import type { SalesOrder, UnifiedInvoiceItem } from './types';
import { serviceText } from '../../core/store/resource';

export interface OrdersState {
  selectedDetail: SalesOrder | null;
  detailLoading: boolean;
  businessName: string;
  businessLogoUrl: string | null;
  actionLoading: boolean;
  unifiedItems: UnifiedInvoiceItem[];
  unifiedTotal: number;
  /** The total is the service's count bound (shown as "10,000+"). */
  unifiedTotalCapped?: boolean;
  unifiedLoading: boolean;
}

const initialState: OrdersState = {
  selectedDetail: null,
  detailLoading: false,
  businessName: 'My Business',
  businessLogoUrl: null,
  actionLoading: false,
  unifiedItems: [],
  unifiedTotal: 0,
  unifiedLoading: false,
};

export interface UnifiedQuery {
  page: number;
  limit: number;
  type: string;
  status: string;
}

function unifiedPath({ page, limit, type, status }: UnifiedQuery): string {
  const query = new URLSearchParams({ page: String(page), limit: String(limit) });
  if (type !== 'all') query.set('type', type);
  if (status !== 'all') query.set('status', status);
  return `/admin/orders/unified?${query.toString()}`;
}

const orderPath = (id: string) => `/admin/orders/${encodeURIComponent(id)}`;

export const fetchUnified = createOperation<PagedList<UnifiedInvoiceItem>, UnifiedQuery>({
  name: 'admin/orders/fetchUnified',
  path: unifiedPath,
  failure: 'Failed to load invoices',
  result: asPage<UnifiedInvoiceItem>(),
});

export const fetchDetail = createOperation<SalesOrder, string>({
  name: 'admin/orders/fetchDetail',
  path: orderPath,
  failure: 'Failed to load invoice detail',
  result: asRecord<SalesOrder>(),
});

export const recordPayment = createOperation<SalesOrder, { id: string; amountPaid: number }>({
  name: 'admin/orders/recordPayment',
  method: 'PATCH',
  path: ({ id }) => `${orderPath(id)}/payment`,
  body: ({ amountPaid }) => ({ amountPaid }),
  failure: 'Failed to record payment',
  result: asRecord<SalesOrder>(),
});

export const refundOrder = createOperation<SalesOrder, { id: string; restoreStock: boolean; reason?: string }>({
  name: 'admin/orders/refund',
  method: 'PATCH',
  path: ({ id }) => `${orderPath(id)}/refund`,
  body: ({ restoreStock, reason }) => (reason ? { restoreStock, reason } : { restoreStock }),
  failure: 'Failed to process refund',
  bodyMessage: true,
  result: asRecord<SalesOrder>(),
});

export const deleteOrder = createOperation<string, string>({
  name: 'admin/orders/delete',
  method: 'DELETE',
  path: orderPath,
  failure: 'Failed to delete invoice',
  bodyMessage: serviceText,
  result: (_body, id) => id,
});

export const fetchOrderSettings = createOperation<{ name: string; logoUrl: string | null }>({
  name: 'admin/orders/fetchSettings',
  path: '/admin/settings',
  failure: 'Failed to load settings',
  result: (body) => {
    const data = isRecord(body) && isRecord(body.data) ? body.data : {};
    return {
      name: typeof data.name === 'string' && data.name ? data.name : 'My Business',
      logoUrl: typeof data.logoUrl === 'string' && data.logoUrl ? data.logoUrl : null,
    };
  },
});

const slice = createSlice({
  name: 'orders',
  initialState,
  reducers: {
    setSelectedDetail(state, action: PayloadAction<SalesOrder | null>) {
      state.selectedDetail = action.payload;
    },
    clearSelectedDetail(state) {
      state.selectedDetail = null;
    },
  },
  extraReducers: (builder) => {
    builder
      .addCase(fetchUnified.pending, (state) => {
        state.unifiedLoading = true;
      })
      .addCase(fetchUnified.fulfilled, (state, action) => {
        state.unifiedItems = action.payload.items;
        state.unifiedTotal = action.payload.total;
        state.unifiedTotalCapped = action.payload.totalCapped === true;
        state.unifiedLoading = false;
      })
      .addCase(fetchUnified.rejected, (state) => {
        state.unifiedLoading = false;
      })
      .addCase(fetchDetail.pending, (state) => {
        state.detailLoading = true;
      })
      .addCase(fetchDetail.fulfilled, (state, action) => {
        state.selectedDetail = action.payload;
        state.detailLoading = false;
      })
      .addCase(fetchDetail.rejected, (state) => {
        state.detailLoading = false;
      })
      .addCase(fetchOrderSettings.fulfilled, (state, action) => {
        state.businessName = action.payload.name;
        state.businessLogoUrl = action.payload.logoUrl;
      });
    for (const op of [recordPayment, refundOrder]) {
      builder
        .addCase(op.pending, (state) => {
          state.actionLoading = true;
        })
        .addCase(op.fulfilled, (state, action) => {
          state.selectedDetail = action.payload;
          state.actionLoading = false;
        })
        .addCase(op.rejected, (state) => {
          state.actionLoading = false;
        });
    }
    builder
      .addCase(deleteOrder.pending, (state) => {
        state.actionLoading = true;
      })
      .addCase(deleteOrder.fulfilled, (state, action) => {
        const before = state.unifiedItems.length;
        state.unifiedItems = state.unifiedItems.filter((item) => item.id !== action.payload || item.type !== 'sales');
        if (state.unifiedItems.length < before) state.unifiedTotal = Math.max(0, state.unifiedTotal - 1);
        if (state.selectedDetail?.id === action.payload) state.selectedDetail = null;
        state.actionLoading = false;
      })
      .addCase(deleteOrder.rejected, (state) => {
        state.actionLoading = false;
      });
  },
});

export const { setSelectedDetail, clearSelectedDetail } = slice.actions;
export const ordersReducer = slice.reducer;
