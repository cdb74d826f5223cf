// The marketplace's DomainStores: "marketplace" (the listings buyers browse),
// "wholesaleOrders" (the buyer's orders), "vendorIncomingOrders" (orders
// placed with this vendor), "vendorProfile" and "vendorListings" (the
// seller's own), and "rider" (the signed-in rider's deliveries and figures).
// Each is reset with every store on sign-out.

import { createAsyncThunk, createSlice } from '@reduxjs/toolkit';
import { ApiTransport } from '../../core/api/transport';
import { readList } from '../../core/api/envelope';
import { readRecord } from '../../core/api/envelope';
import { asList, createOperation } from '../../core/store/operation';
import type { MarketplaceListing, RiderDashboard, VendorProfile, WholesaleOrder } from './api';

const message = (fallback: string) => ({ failure: fallback, bodyMessage: true, networkFailure: 'Network error' });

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
  networkFailure: 'Network error',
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

export const fetchVendorProfile = createOperation<VendorProfile | null, void>({
  name: 'admin/fetchVendorProfile',
  path: '/admin/vendor/profile',
  ...message('Failed to load vendor profile'),
  result: (body) => readRecord<VendorProfile | null>(body) ?? null,
});

export const submitVendorProfile = createOperation<VendorProfile, Record<string, unknown>>({
  name: 'admin/submitVendorProfile',
  method: 'POST',
  path: '/admin/vendor/profile',
  body: (fields) => fields,
  ...message('Failed to submit profile'),
  result: (body) => readRecord<VendorProfile>(body),
});

/** The profile and the listings at once: the listings, and whether the profile is active. */
export const fetchVendorListings = createAsyncThunk<{ items: MarketplaceListing[]; isApproved: boolean }, void, { rejectValue: string }>(
  'admin/fetchVendorListings',
  async (_arg, { rejectWithValue }) => {
    try {
      const [profile, listings] = await Promise.all([ApiTransport('/admin/vendor/profile'), ApiTransport('/admin/vendor/listings')]);
      if (!profile.ok || !listings.ok) return rejectWithValue('Failed to load listings');
      const p = readRecord<VendorProfile | null>(await profile.json());
      return { items: readList<MarketplaceListing>(await listings.json()), isApproved: p?.status === 'active' };
    } catch {
      return rejectWithValue('Failed to load listings');
    }
  },
);

export const createVendorListing = createOperation<MarketplaceListing, Record<string, unknown>>({
  name: 'admin/createVendorListing',
  method: 'POST',
  path: '/admin/vendor/listings',
  body: (fields) => fields,
  ...message('Failed to create listing'),
  result: (body) => readRecord<MarketplaceListing>(body),
});

export const updateVendorListing = createOperation<MarketplaceListing, { id: string; fields: Record<string, unknown> }>({
  name: 'admin/updateVendorListing',
  method: 'PATCH',
  path: ({ id }) => `/admin/vendor/listings/${encodeURIComponent(id)}`,
  body: ({ fields }) => fields,
  ...message('Failed to update listing'),
  result: (body) => readRecord<MarketplaceListing>(body),
});

export const deleteVendorListing = createOperation<string, string>({
  name: 'admin/deleteVendorListing',
  method: 'DELETE',
  path: (id) => `/admin/vendor/listings/${encodeURIComponent(id)}`,
  failure: 'Failed to delete listing',
  networkFailure: 'Network error',
  result: (_body, id) => id,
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

const vendorProfile = createSlice({
  name: 'vendorProfile',
  initialState: { profile: null as VendorProfile | null, loading: false, saving: false, error: '' },
  reducers: {},
  extraReducers: (b) => {
    b.addCase(fetchVendorProfile.pending, (s) => {
      s.loading = true;
      s.error = '';
    })
      .addCase(fetchVendorProfile.fulfilled, (s, a) => {
        s.loading = false;
        s.profile = a.payload;
      })
      .addCase(fetchVendorProfile.rejected, (s, a) => {
        s.loading = false;
        s.error = a.payload ?? 'Failed to load vendor profile';
      })
      .addCase(submitVendorProfile.pending, (s) => {
        s.saving = true;
        s.error = '';
      })
      .addCase(submitVendorProfile.fulfilled, (s, a) => {
        s.saving = false;
        s.profile = a.payload;
      })
      .addCase(submitVendorProfile.rejected, (s, a) => {
        s.saving = false;
        s.error = a.payload ?? 'Failed to submit profile';
      });
  },
});

const vendorListings = createSlice({
  name: 'vendorListings',
  initialState: { items: [] as MarketplaceListing[], isApproved: null as boolean | null, loading: false, actionLoading: false, error: '' },
  reducers: {},
  extraReducers: (b) => {
    b.addCase(fetchVendorListings.pending, (s) => {
      s.loading = true;
      s.error = '';
    })
      .addCase(fetchVendorListings.fulfilled, (s, a) => {
        s.loading = false;
        s.items = a.payload.items;
        s.isApproved = a.payload.isApproved;
      })
      .addCase(fetchVendorListings.rejected, (s, a) => {
        s.loading = false;
        s.error = a.payload ?? 'Failed to load listings';
      })
      .addCase(createVendorListing.fulfilled, (s, a) => {
        s.actionLoading = false;
        s.items.push(a.payload);
      })
      .addCase(updateVendorListing.fulfilled, (s, a) => {
        s.actionLoading = false;
        s.items = s.items.map((l) => (l.id === a.payload.id ? a.payload : l));
      })
      .addCase(deleteVendorListing.fulfilled, (s, a) => {
        s.actionLoading = false;
        s.items = s.items.filter((l) => l.id !== a.payload);
      });
    for (const op of [createVendorListing, updateVendorListing, deleteVendorListing]) {
      b.addCase(op.pending, (s) => {
        s.actionLoading = true;
      }).addCase(op.rejected, (s) => {
        s.actionLoading = false;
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
export const vendorProfileReducer = vendorProfile.reducer;
export const vendorListingsReducer = vendorListings.reducer;

type Root = {
  admin: {
    marketplace: ReturnType<typeof marketplaceReducer>;
    wholesaleOrders: ReturnType<typeof wholesaleOrdersReducer>;
    vendorIncomingOrders: ReturnType<typeof vendorIncomingOrdersReducer>;
    rider: ReturnType<typeof riderReducer>;
    vendorProfile: ReturnType<typeof vendorProfileReducer>;
    vendorListings: ReturnType<typeof vendorListingsReducer>;
  };
};
export const selectMarketplace = (s: Root) => s.admin.marketplace;
export const selectWholesaleOrders = (s: Root) => s.admin.wholesaleOrders;
export const selectIncomingOrders = (s: Root) => s.admin.vendorIncomingOrders;
export const selectRider = (s: Root) => s.admin.rider;
export const selectVendorProfile = (s: Root) => s.admin.vendorProfile;
export const selectVendorListings = (s: Root) => s.admin.vendorListings;
