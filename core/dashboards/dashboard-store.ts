// The home views' stores: `adminDashboard` (admin.dashboard) for the business
// dashboard and `staffDashboard` (employee.staffDashboard) for the staff one.
// Partial loads that fail count as empty, so a dashboard always renders.

import { createAsyncThunk, createSlice, type PayloadAction } from '@reduxjs/toolkit';
import { ApiTransport } from '../api/transport';
import { readPaged, readRecord, toNumber } from '../api/envelope';
import { createOperation } from '../store/operation';
import type { ReportPeriod, RevenueDay } from './revenue';

export interface DashboardOrder {
  id: string;
  orderNumber?: string;
  status?: string;
  customer?: { name?: string | null } | null;
  customerName?: string | null;
  totalAmount?: number | string;
  placedAt?: string;
}

export interface DashboardProduct {
  id: string;
  name: string;
  stock?: number | string;
  lowStockThreshold?: number | string | null;
}

export interface DashboardTicket {
  id: string;
  ticketNumber?: string;
  status?: string;
  customerName?: string | null;
  customer?: { name?: string | null } | null;
  deviceBrand?: string | null;
  deviceModel?: string | null;
  deviceType?: string | null;
  issue?: string | null;
  issueDescription?: string | null;
}

export interface ReportSummary {
  totalRevenue: number;
  ticketRevenue: number;
  totalOrders: number;
  revenueByDay: RevenueDay[];
  topProducts: { id: string; name: string; qty: number; revenue: number }[];
}

export interface AdminDashboardState {
  recentOrders: DashboardOrder[];
  lowStockProducts: DashboardProduct[];
  openTickets: number;
  staticLoading: boolean;
  report: ReportSummary | null;
  reportLoading: boolean;
  error: string | null;
}

export interface StaffDashboardState {
  orders: DashboardOrder[];
  tickets: DashboardTicket[];
  lowStockProducts: DashboardProduct[];
  openTicketsCount: number;
  todayOrdersCount: number;
  loading: boolean;
  error: string | null;
}

/** Stock at or below its threshold (10 when the product has none). */
export function isLowStock(product: DashboardProduct): boolean {
  const stock = toNumber(product.stock) ?? 0;
  const threshold = product.lowStockThreshold === null || product.lowStockThreshold === undefined ? 10 : (toNumber(product.lowStockThreshold) ?? 10);
  return stock <= threshold;
}

/** A page of records, or the empty page when the request fails. */
async function pageOrEmpty<T>(path: string): Promise<{ items: T[]; total: number }> {
  try {
    const response = await ApiTransport(path);
    if (!response.ok) return { items: [], total: 0 };
    const page = readPaged<T>(await response.json());
    return { items: page.items, total: page.total };
  } catch {
    return { items: [], total: 0 };
  }
}

const thrownText = (error: unknown, fallback: string) => (error instanceof Error && error.message ? error.message : fallback);

/** Which lists a home may read (each read when absent). */
export interface DashboardReads {
  orders?: boolean;
  products?: boolean;
  tickets?: boolean;
}

export const fetchDashboardStatic = createAsyncThunk<
  Pick<AdminDashboardState, 'recentOrders' | 'lowStockProducts' | 'openTickets'>,
  DashboardReads | void,
  { rejectValue: string }
>('adminDashboard/fetchStatic', async (reads, { rejectWithValue }) => {
  const { orders: readOrders = true, products: readProducts = true, tickets: readTickets = true } = reads ?? {};
  const none = { items: [], total: 0 };
  try {
    const [orders, products, tickets] = await Promise.all([
      readOrders ? pageOrEmpty<DashboardOrder>('/admin/orders?page=1&limit=4') : none,
      readProducts ? pageOrEmpty<DashboardProduct>('/admin/products?limit=100') : none,
      readTickets ? pageOrEmpty<DashboardTicket>('/admin/tickets?limit=1&status=New') : none,
    ]);
    return { recentOrders: orders.items, lowStockProducts: products.items.filter(isLowStock), openTickets: tickets.total };
  } catch (error) {
    return rejectWithValue(thrownText(error, 'Failed to load dashboard'));
  }
});

export const fetchDashboardReport = createOperation<ReportSummary, ReportPeriod>({
  name: 'adminDashboard/fetchReport',
  path: (period) => `/admin/reports/summary?period=${encodeURIComponent(period)}`,
  failure: 'Failed to load report',
  result: (body) => readRecord<ReportSummary>(body),
});

const adminInitial: AdminDashboardState = {
  recentOrders: [],
  lowStockProducts: [],
  openTickets: 0,
  staticLoading: true,
  report: null,
  reportLoading: true,
  error: null,
};

const adminDashboardSlice = createSlice({
  name: 'adminDashboard',
  initialState: adminInitial,
  reducers: {},
  extraReducers: (builder) => {
    builder
      .addCase(fetchDashboardStatic.pending, (state) => {
        state.staticLoading = true;
        state.error = null;
      })
      .addCase(fetchDashboardStatic.fulfilled, (state, action) => {
        state.staticLoading = false;
        Object.assign(state, action.payload);
      })
      .addCase(fetchDashboardStatic.rejected, (state, action) => {
        state.staticLoading = false;
        state.error = action.payload ?? 'Failed to load dashboard';
      })
      .addCase(fetchDashboardReport.pending, (state) => {
        state.reportLoading = true;
      })
      .addCase(fetchDashboardReport.fulfilled, (state, action) => {
        state.reportLoading = false;
        state.report = action.payload ?? null;
      })
      .addCase(fetchDashboardReport.rejected, (state, action) => {
        state.reportLoading = false;
        state.report = null;
        state.error = action.payload ?? 'Failed to load report';
      });
  },
});

export const adminDashboardReducer = adminDashboardSlice.reducer;

/** The five newest sales the signed-in user made since the local midnight. */
export function ownOrdersTodayPath(now = new Date()): string {
  const midnight = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  return `/admin/orders?page=1&limit=5&mine=true&from=${encodeURIComponent(midnight.toISOString())}`;
}

/** The technician flag, and which lists the user may read. */
export interface StaffDashboardReads extends DashboardReads {
  technician: boolean;
  /** The orders are the user's own of today (a cashier's "My Orders Today"). */
  ownToday?: boolean;
}

export const fetchStaffDashboard = createAsyncThunk<
  Pick<StaffDashboardState, 'orders' | 'tickets' | 'lowStockProducts' | 'openTicketsCount' | 'todayOrdersCount'>,
  StaffDashboardReads,
  { rejectValue: string }
>('staffDashboard/fetch', async (reads, { rejectWithValue }) => {
  const { technician, orders: readOrders = true, products: readProducts = true, tickets: readTickets = true, ownToday = false } = reads;
  const none = { items: [], total: 0 };
  try {
    const [orders, products, inProgress, open] = await Promise.all([
      readOrders ? pageOrEmpty<DashboardOrder>(ownToday ? ownOrdersTodayPath() : '/admin/orders?page=1&limit=5') : none,
      readProducts ? pageOrEmpty<DashboardProduct>('/admin/products?limit=100') : none,
      technician && readTickets ? pageOrEmpty<DashboardTicket>('/admin/tickets?limit=20&status=In%20Progress') : Promise.resolve(null),
      readTickets ? pageOrEmpty<DashboardTicket>('/admin/tickets?limit=1&status=New') : none,
    ]);
    return {
      orders: orders.items,
      todayOrdersCount: orders.total,
      lowStockProducts: products.items.filter(isLowStock).slice(0, 4),
      tickets: inProgress ? inProgress.items : [],
      openTicketsCount: open.total,
    };
  } catch (error) {
    return rejectWithValue(thrownText(error, 'Failed to load dashboard'));
  }
});

const staffInitial: StaffDashboardState = {
  orders: [],
  tickets: [],
  lowStockProducts: [],
  openTicketsCount: 0,
  todayOrdersCount: 0,
  loading: false,
  error: null,
};

const staffDashboardSlice = createSlice({
  name: 'staffDashboard',
  initialState: staffInitial,
  reducers: {
    updateTicketStatus(state, action: PayloadAction<{ id: string; status: string }>) {
      const ticket = state.tickets.find((entry) => String(entry.id) === String(action.payload.id));
      if (ticket) ticket.status = action.payload.status;
    },
  },
  extraReducers: (builder) => {
    builder
      .addCase(fetchStaffDashboard.pending, (state) => {
        state.loading = true;
        state.error = null;
      })
      .addCase(fetchStaffDashboard.fulfilled, (state, action) => {
        state.loading = false;
        Object.assign(state, action.payload);
      })
      .addCase(fetchStaffDashboard.rejected, (state, action) => {
        state.loading = false;
        state.error = action.payload ?? 'Failed to load dashboard';
      });
  },
});

export const { updateTicketStatus } = staffDashboardSlice.actions;
export const staffDashboardReducer = staffDashboardSlice.reducer;
