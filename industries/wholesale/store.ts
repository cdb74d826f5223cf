// The marketplace's DomainStores: "marketplace" (the listings buyers browse),
// "wholesaleOrders" (the buyer's orders), "vendorIncomingOrders" (orders
// placed with this vendor) and "rider" (the signed-in rider's deliveries and
// figures). Each is reset with every store on sign-out.

import { createSlice } from '@reduxjs/toolkit';
import { readRecord } from '../../core/api/envelope';
import { asList, createOperation } from '../../core/store/operation';
import type { MarketplaceListing, RiderDashboard, WholesaleOrder } from './api';

const message = (fallback: string) => ({ failure: fallback, bodyMessage: true });

export const fetchListings = createOperation<MarketplaceListing[], void>({
  name: 'admin/marketplace/fetchListings',
  path: '/admin/vendor/marketplace',
  failure: 'Failed to load marketplace listings',
  result: asList<MarketplaceListing>(),
});

export const fetchWholesaleOrders = createOperation<WholesaleOrder[], void>({
  name: 'admin/fetchWholesaleOrders',
  path: '/admin/vendor/orders/mine',
  ...message('Failed to load orders'),
  result: asList<WholesaleOrder>(),
});

export const fetchIncomingOrders = createOperation<WholesaleOrder[], void>({
  name: 'admin/fetchIncomingOrders',
  path: '/admin/vendor/orders/incoming',
  ...message('Failed to load orders'),
  result: asList<WholesaleOrder>(),
});

export const updateIncomingOrderStatus = createOperation<WholesaleOrder, { id: string; status: 'confirmed' | 'shipped' | 'cancelled' }>({
  name: 'admin/updateIncomingOrderStatus',
  method: 'PATCH',
  path: ({ id }) => `/admin/vendor/orders/${encodeURIComponent(id)}/status`,
  body: ({ status }) => ({ status }),
  failure: 'Failed to update order',
  result: (body) => readRecord<WholesaleOrder>(body),
});

export const assignRiderToOrder = createOperation<WholesaleOrder, { id: string; riderId: string }>({
  name: 'admin/assignRiderToOrder',
  method: 'PATCH',
  path: ({ id }) => `/admin/vendor/orders/${encodeURIComponent(id)}/assign`,
  body: ({ riderId }) => ({ riderId }),
  ...message('Failed to assign rider'),
  result: (body) => readRecord<WholesaleOrder>(body),
});

export const fetchMyDeliveries = createOperation<WholesaleOrder[], void>({
  name: 'rider/fetchMyDeliveries',
  path: '/admin/vendor/rider/deliveries',
  ...message('Failed to load deliveries'),
  result: asList<WholesaleOrder>(),
});

export const fetchRiderDashboard = createOperation<RiderDashboard, void>({
  name: 'rider/fetchDashboard',
  path: '/admin/vendor/rider/dashboard',
  ...message('Failed to load dashboard'),
  result: (body) => readRecord<RiderDashboard>(body),
});

export const markPickedUp = createOperation<WholesaleOrder, string>({
  name: 'rider/markPickedUp',
  method: 'PATCH',
  path: (id) => `/admin/vendor/rider/orders/${encodeURIComponent(id)}/pickup`,
  ...message('Failed to update order'),
  result: (body) => readRecord<WholesaleOrder>(body),
});

export interface DeliveryBody {
  id: string;
  paymentMethod: 'cod' | 'bank_transfer';
  paymentNote?: string;
  proofImageUrl: string;
  paymentProofUrl?: string;
}
export const markDelivered = createOperation<WholesaleOrder, DeliveryBody>({
  name: 'rider/markDelivered',
  method: 'PATCH',
  path: ({ id }) => `/admin/vendor/rider/orders/${encodeURIComponent(id)}/deliver`,
  body: ({ id: _id, ...rest }) => rest,
  ...message('Failed to mark delivered'),
  result: (body) => readRecord<WholesaleOrder>(body),
});

const replaced = (items: WholesaleOrder[], order: WholesaleOrder) => items.map((o) => (o.id === order.id ? order : o));

const marketplace = createSlice({
  name: 'marketplace',
  initialState: { listings: [] as MarketplaceListing[], loading: true, error: null as string | null },
  reducers: {},
  extraReducers: (b) => {
    b.addCase(fetchListings.pending, (s) => {
      s.loading = true;
      s.error = null;
    })
      .addCase(fetchListings.fulfilled, (s, a) => {
        s.loading = false;
        s.listings = a.payload;
      })
      .addCase(fetchListings.rejected, (s, a) => {
        s.loading = false;
        s.error = a.payload ?? 'Failed to load marketplace listings';
      });
  },
});

const wholesaleOrders = createSlice({
  name: 'wholesaleOrders',
  initialState: { items: [] as WholesaleOrder[], loading: false, error: '' },
  reducers: {},
  extraReducers: (b) => {
    b.addCase(fetchWholesaleOrders.pending, (s) => {
      s.loading = true;
      s.error = '';
    })
      .addCase(fetchWholesaleOrders.fulfilled, (s, a) => {
        s.loading = false;
        s.items = a.payload;
      })
      .addCase(fetchWholesaleOrders.rejected, (s, a) => {
        s.loading = false;
        s.error = a.payload ?? 'Failed to load orders';
      });
  },
});

const incoming = createSlice({
  name: 'vendorIncomingOrders',
  initialState: { items: [] as WholesaleOrder[], loading: false, actionLoading: null as string | null, error: '' },
  reducers: {},
  extraReducers: (b) => {
    b.addCase(fetchIncomingOrders.pending, (s) => {
      s.loading = true;
      s.error = '';
    })
      .addCase(fetchIncomingOrders.fulfilled, (s, a) => {
        s.loading = false;
        s.items = a.payload;
      })
      .addCase(fetchIncomingOrders.rejected, (s, a) => {
        s.loading = false;
        s.error = a.payload ?? 'Failed to load orders';
      });
    for (const op of [updateIncomingOrderStatus, assignRiderToOrder]) {
      b.addCase(op.pending, (s, a) => {
        s.actionLoading = a.meta.arg.id;
      })
        .addCase(op.fulfilled, (s, a) => {
          s.actionLoading = null;
          s.items = replaced(s.items, a.payload);
        })
        .addCase(op.rejected, (s) => {
          s.actionLoading = null;
        });
    }
  },
});

const rider = createSlice({
  name: 'rider',
  initialState: {
    deliveries: [] as WholesaleOrder[],
    dashboard: null as RiderDashboard | null,
    loading: false,
    actionLoading: null as string | null,
    error: null as string | null,
  },
  reducers: {},
  extraReducers: (b) => {
    b.addCase(fetchMyDeliveries.pending, (s) => {
      s.loading = true;
      s.error = null;
    })
      .addCase(fetchMyDeliveries.fulfilled, (s, a) => {
        s.loading = false;
        s.deliveries = a.payload;
      })
      .addCase(fetchMyDeliveries.rejected, (s, a) => {
        s.loading = false;
        s.error = a.payload ?? 'Failed to load deliveries';
      })
      .addCase(fetchRiderDashboard.fulfilled, (s, a) => {
        s.dashboard = a.payload;
      })
      .addCase(fetchRiderDashboard.rejected, (s, a) => {
        s.error = a.payload ?? 'Failed to load dashboard';
      })
      .addCase(markPickedUp.pending, (s, a) => {
        s.actionLoading = a.meta.arg;
      })
      .addCase(markDelivered.pending, (s, a) => {
        s.actionLoading = a.meta.arg.id;
      })
      .addCase(markPickedUp.fulfilled, (s, a) => {
        s.actionLoading = null;
        s.deliveries = replaced(s.deliveries, a.payload);
        if (s.dashboard) {
          s.dashboard.assigned = Math.max(0, s.dashboard.assigned - 1);
          s.dashboard.outForDelivery += 1;
        }
      })
      .addCase(markDelivered.fulfilled, (s, a) => {
        s.actionLoading = null;
        s.deliveries = replaced(s.deliveries, a.payload);
        if (s.dashboard) {
          s.dashboard.outForDelivery = Math.max(0, s.dashboard.outForDelivery - 1);
          s.dashboard.delivered += 1;
        }
      })
      .addCase(markPickedUp.rejected, (s) => {
        s.actionLoading = null;
      })
      .addCase(markDelivered.rejected, (s) => {
        s.actionLoading = null;
      });
  },
});

export const marketplaceReducer = marketplace.reducer;
export const wholesaleOrdersReducer = wholesaleOrders.reducer;
export const vendorIncomingOrdersReducer = incoming.reducer;
export const riderReducer = rider.reducer;

type Root = {
  admin: {
    marketplace: ReturnType<typeof marketplaceReducer>;
    wholesaleOrders: ReturnType<typeof wholesaleOrdersReducer>;
    vendorIncomingOrders: ReturnType<typeof vendorIncomingOrdersReducer>;
    rider: ReturnType<typeof riderReducer>;
  };
};
export const selectMarketplace = (s: Root) => s.admin.marketplace;
export const selectWholesaleOrders = (s: Root) => s.admin.wholesaleOrders;
export const selectIncomingOrders = (s: Root) => s.admin.vendorIncomingOrders;
export const selectRider = (s: Root) => s.admin.rider;
