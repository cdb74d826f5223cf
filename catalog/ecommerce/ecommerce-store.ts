// The "adminEcommerce" store: the business's store connections, the sync
// targets its features allow and the platforms it may link. The exchange
// with each store runs on the service; these operations only drive it.

import { createSlice } from '@reduxjs/toolkit';
import { readList, readRecord } from '../../core/api/envelope';
import { addLoad } from '../../core/store/list-store';
import { asList, createOperation } from '../../core/store/operation';
import { serviceText } from '../../core/store/resource';
import type { StoreConnection } from './platforms';

export const fetchConnections = createOperation<StoreConnection[], void>({
  name: 'admin/ecommerce/fetch',
  path: '/admin/ecommerce',
  failure: 'Failed to load integrations',
  result: asList<StoreConnection>(),
});

export const fetchAllowedPlatforms = createOperation<string[], void>({
  name: 'admin/ecommerce/fetchAllowedPlatforms',
  path: '/admin/ecommerce/allowed-platforms',
  failure: 'Failed to load allowed platforms',
  result: (body) => readList<string>(body),
});

export const fetchSyncTargets = createOperation<string[], void>({
  name: 'admin/ecommerce/fetchSyncTargets',
  path: '/admin/ecommerce/sync-targets',
  failure: 'Failed to load sync targets',
  result: (body) => readList<string>(body),
});

const connection = (body: unknown) => readRecord<StoreConnection>(body);

export const connectPlatform = createOperation<StoreConnection, { platformId: string; body: Record<string, string> }>({
  name: 'admin/ecommerce/connect',
  method: 'POST',
  path: ({ platformId }) => `/admin/ecommerce/${encodeURIComponent(platformId)}/connect`,
  body: ({ body }) => body,
  failure: 'Failed to connect platform',
  bodyMessage: serviceText,
  result: connection,
});

export const syncPlatform = createOperation<StoreConnection, string>({
  name: 'admin/ecommerce/sync',
  method: 'PATCH',
  path: (id) => `/admin/ecommerce/${encodeURIComponent(id)}/sync`,
  failure: 'Sync failed',
  bodyMessage: serviceText,
  result: connection,
});

export const setSyncTarget = createOperation<StoreConnection, { platformId: string; syncTarget: string; projectId: string | null }>({
  name: 'admin/ecommerce/setSyncTarget',
  method: 'PATCH',
  path: ({ platformId }) => `/admin/ecommerce/${encodeURIComponent(platformId)}/sync-target`,
  body: ({ syncTarget, projectId }) => ({ syncTarget, projectId }),
  failure: 'Failed to set sync target',
  bodyMessage: serviceText,
  result: connection,
});

export const disconnectPlatform = createOperation<string, string>({
  name: 'admin/ecommerce/disconnect',
  method: 'DELETE',
  path: (id) => `/admin/ecommerce/${encodeURIComponent(id)}/disconnect`,
  failure: 'Disconnect failed',
  bodyMessage: serviceText,
  result: (_body, id) => id,
});

export interface EcommerceState {
  connections: StoreConnection[];
  availableSyncTargets: string[];
  allowedPlatforms: string[];
  loading: boolean;
  /** The platform whose sync runs. */
  syncing: string | null;
  /** The platform being disconnected. */
  disconnecting: string | null;
  error: string | null;
}

const initialState: EcommerceState = {
  connections: [],
  availableSyncTargets: [],
  allowedPlatforms: [],
  loading: true,
  syncing: null,
  disconnecting: null,
  error: null,
};

/** `next` in place of the connection of its platform, or added. */
function put(state: EcommerceState, next: StoreConnection): void {
  const at = state.connections.findIndex((c) => c.platform === next.platform);
  if (at >= 0) state.connections[at] = next;
  else state.connections.push(next);
}

export const ecommerceStore = createSlice({
  name: 'adminEcommerce',
  initialState,
  reducers: {},
  extraReducers: (builder) => {
    addLoad<EcommerceState, StoreConnection[]>(builder, fetchConnections, (state, list) => {
      state.connections = list;
    }, { defaultError: 'Failed to load integrations' });
    builder
      .addCase(fetchAllowedPlatforms.fulfilled, (state, action) => {
        state.allowedPlatforms = action.payload;
      })
      .addCase(fetchAllowedPlatforms.rejected, (state, action) => {
        state.error = action.payload ?? 'Failed to load allowed platforms';
      })
      .addCase(fetchSyncTargets.fulfilled, (state, action) => {
        state.availableSyncTargets = action.payload;
      })
      .addCase(fetchSyncTargets.rejected, (state, action) => {
        state.error = action.payload ?? 'Failed to load sync targets';
      })
      .addCase(connectPlatform.fulfilled, (state, action) => put(state, action.payload))
      .addCase(setSyncTarget.fulfilled, (state, action) => put(state, action.payload))
      .addCase(syncPlatform.pending, (state, action) => {
        state.syncing = action.meta.arg;
      })
      .addCase(syncPlatform.fulfilled, (state, action) => {
        state.syncing = null;
        put(state, action.payload);
      })
      .addCase(syncPlatform.rejected, (state) => {
        state.syncing = null;
      });
    builder
      .addCase(disconnectPlatform.pending, (state, action) => {
        state.disconnecting = action.meta.arg;
      })
      .addCase(disconnectPlatform.fulfilled, (state, action) => {
        state.disconnecting = null;
        state.connections = state.connections.filter((c) => c.platform !== action.payload);
      })
      .addCase(disconnectPlatform.rejected, (state) => {
        state.disconnecting = null;
      });
  },
});

export const ecommerceReducer = ecommerceStore.reducer;

export const selectEcommerce = (state: { admin: { ecommerce: unknown } }) => state.admin.ecommerce as EcommerceState;
