// The two desks' DomainStores, "snooker" (admin.snooker) and "arcade"
// (admin.arcade), built from one declaration: each list operation fills its
// own list behind its own loading flag and keeps the old list on failure;
// every other operation only moves actionLoading (the views reload after).

import { createSlice, type ActionReducerMapBuilder, type Draft } from '@reduxjs/toolkit';
import { isRecord } from '../../core/storage/keys';
import { addAction, addLoad, type AnyOperation } from '../../core/store/list-store';
import { asList, asRecord, createOperation } from '../../core/store/operation';
import type { ArcadeSession, GamingDashboardSummary, GamingStation, PlayerSide, SessionType, SnookerSession } from './types';

/** The service's "message", else its "error", else the fixed text. */
export function messageText(body: unknown, fallback: string): string {
  if (!isRecord(body)) return fallback;
  for (const key of ['message', 'error'] as const) {
    const v = body[key];
    if (typeof v === 'string' && v.trim()) return v.trim();
  }
  return fallback;
}

export interface TypeBody {
  name: string;
  billingMethod: string;
  rate: number;
  description: string | null;
  isActive: boolean;
}

export interface PlaceBody {
  name: string;
  tableNumber: number | null;
  status: string;
  notes: string | null;
}

export interface ItemBody {
  productId?: string;
  productName: string;
  unitPrice: number;
  quantity: number;
  playerSide?: PlayerSide;
}

function deskOperations(desk: 'snooker' | 'arcade', placesPath: string, placeWord: 'Table' | 'Station') {
  const base = `/admin/${desk}`;
  const plural = `${placeWord}s` as 'Tables' | 'Stations';
  const msg = true;
  return {
    fetchDashboard: createOperation<GamingDashboardSummary | null, void>({
      name: `admin/${desk}/fetchDashboard`,
      path: `${base}/dashboard`,
      failure: 'Failed to load dashboard',
      bodyMessage: msg,
      result: (body) => asRecord<GamingDashboardSummary>()(body, undefined) ?? null,
    }),
    fetchSessionTypes: createOperation<SessionType[], void>({
      name: `admin/${desk}/fetchSessionTypes`,
      path: `${base}/session-types`,
      failure: 'Failed',
      bodyMessage: msg,
      result: asList<SessionType>(),
    }),
    createSessionType: createOperation<unknown, TypeBody>({
      name: `admin/${desk}/createSessionType`,
      method: 'POST',
      path: `${base}/session-types`,
      body: (b) => b,
      failure: 'Failed',
      bodyMessage: msg,
      result: () => undefined,
    }),
    updateSessionType: createOperation<unknown, { id: string; body: TypeBody }>({
      name: `admin/${desk}/updateSessionType`,
      method: 'PATCH',
      path: ({ id }) => `${base}/session-types/${encodeURIComponent(id)}`,
      body: ({ body }) => body,
      failure: 'Failed',
      bodyMessage: msg,
      result: () => undefined,
    }),
    deleteSessionType: createOperation<unknown, string>({
      name: `admin/${desk}/deleteSessionType`,
      method: 'DELETE',
      path: (id) => `${base}/session-types/${encodeURIComponent(id)}`,
      failure: 'Failed',
      result: () => undefined,
    }),
    fetchPlaces: createOperation<GamingStation[], void>({
      name: `admin/${desk}/fetch${plural}`,
      path: `${base}/${placesPath}`,
      failure: 'Failed',
      bodyMessage: msg,
      result: asList<GamingStation>(),
    }),
    createPlace: createOperation<unknown, PlaceBody>({
      name: `admin/${desk}/create${placeWord}`,
      method: 'POST',
      path: `${base}/${placesPath}`,
      body: (b) => b,
      failure: 'Failed',
      bodyMessage: msg,
      result: () => undefined,
    }),
    updatePlace: createOperation<unknown, { id: string; body: PlaceBody }>({
      name: `admin/${desk}/update${placeWord}`,
      method: 'PATCH',
      path: ({ id }) => `${base}/${placesPath}/${encodeURIComponent(id)}`,
      body: ({ body }) => body,
      failure: 'Failed',
      bodyMessage: msg,
      result: () => undefined,
    }),
    deletePlace: createOperation<unknown, string>({
      name: `admin/${desk}/delete${placeWord}`,
      method: 'DELETE',
      path: (id) => `${base}/${placesPath}/${encodeURIComponent(id)}`,
      failure: 'Failed',
      result: () => undefined,
    }),
    fetchSessions: createOperation<unknown[], void>({
      name: `admin/${desk}/fetchSessions`,
      path: `${base}/sessions`,
      failure: 'Failed',
      bodyMessage: msg,
      result: asList<unknown>(),
    }),
    startSession: createOperation<unknown, Record<string, unknown>>({
      name: `admin/${desk}/startSession`,
      method: 'POST',
      path: `${base}/sessions/start`,
      body: (b) => b,
      failure: 'Failed',
      bodyMessage: msg,
      result: () => undefined,
    }),
    deleteSession: createOperation<unknown, string>({
      name: `admin/${desk}/deleteSession`,
      method: 'DELETE',
      path: (id) => `${base}/sessions/${encodeURIComponent(id)}`,
      failure: 'Failed',
      result: () => undefined,
    }),
    addSessionItem: createOperation<unknown, { id: string; body: ItemBody }>({
      name: `admin/${desk}/addSessionItem`,
      method: 'POST',
      path: ({ id }) => `${base}/sessions/${encodeURIComponent(id)}/items`,
      body: ({ body }) => body,
      failure: 'Failed',
      bodyMessage: msg,
      result: () => undefined,
    }),
    removeSessionItem: createOperation<unknown, { id: string; itemId: string }>({
      name: `admin/${desk}/removeSessionItem`,
      method: 'DELETE',
      path: ({ id, itemId }) => `${base}/sessions/${encodeURIComponent(id)}/items/${encodeURIComponent(itemId)}`,
      failure: 'Failed',
      result: () => undefined,
    }),
  };
}

const closeText = (body: unknown, fallback: string) => messageText(body, fallback);

const snookerOps = deskOperations('snooker', 'tables', 'Table');
const arcadeOps = deskOperations('arcade', 'stations', 'Station');

export const snooker = {
  ...snookerOps,
  fetchTables: snookerOps.fetchPlaces,
  createTable: snookerOps.createPlace,
  updateTable: snookerOps.updatePlace,
  deleteTable: snookerOps.deletePlace,
  fetchSessionDetail: createOperation<SnookerSession | null, string>({
    name: 'admin/snooker/fetchSessionDetail',
    path: (id) => `/admin/snooker/sessions/${encodeURIComponent(id)}`,
    failure: 'Failed',
    bodyMessage: true,
    result: (body) => asRecord<SnookerSession>()(body, undefined) ?? null,
  }),
  closeSession: createOperation<unknown, { id: string; winner: PlayerSide }>({
    name: 'admin/snooker/closeSession',
    method: 'POST',
    path: ({ id }) => `/admin/snooker/sessions/${encodeURIComponent(id)}/close`,
    body: ({ winner }) => ({ winner }),
    failure: 'Failed',
    bodyMessage: closeText,
    result: () => undefined,
  }),
  checkoutPlayer: createOperation<unknown, { id: string; side: PlayerSide; paymentMethod: string }>({
    name: 'admin/snooker/checkoutPlayer',
    method: 'POST',
    path: ({ id, side }) => `/admin/snooker/sessions/${encodeURIComponent(id)}/checkout/${side}`,
    body: ({ paymentMethod }) => ({ paymentMethod }),
    failure: 'Failed',
    bodyMessage: closeText,
    result: () => undefined,
  }),
};

export const arcade = {
  ...arcadeOps,
  fetchStations: arcadeOps.fetchPlaces,
  createStation: arcadeOps.createPlace,
  updateStation: arcadeOps.updatePlace,
  deleteStation: arcadeOps.deletePlace,
  closeSession: createOperation<unknown, string>({
    name: 'admin/arcade/closeSession',
    method: 'POST',
    path: (id) => `/admin/arcade/sessions/${encodeURIComponent(id)}/close`,
    body: () => ({}),
    failure: 'Failed',
    bodyMessage: closeText,
    result: () => undefined,
  }),
  checkoutSession: createOperation<string | null, { id: string; paymentMethod: string; key: string }>({
    name: 'admin/arcade/checkoutSession',
    method: 'POST',
    path: ({ id }) => `/admin/arcade/sessions/${encodeURIComponent(id)}/checkout`,
    headers: ({ key }) => ({ 'Idempotency-Key': key }),
    body: ({ paymentMethod }) => ({ paymentMethod }),
    failure: 'Failed',
    bodyMessage: closeText,
    result: (body) => {
      const data = isRecord(body) && isRecord(body.data) ? body.data : null;
      return data && typeof data.orderNumber === 'string' ? data.orderNumber : null;
    },
  }),
  updateSessionCustomer: createOperation<unknown, { id: string; customerId: string | null }>({
    name: 'admin/arcade/updateSessionCustomer',
    method: 'PATCH',
    path: ({ id }) => `/admin/arcade/sessions/${encodeURIComponent(id)}/customer`,
    body: ({ customerId }) => ({ customerId }),
    failure: 'Failed',
    bodyMessage: closeText,
    result: () => undefined,
  }),
};

interface DeskState<S> {
  sessionTypes: SessionType[];
  sessions: S[];
  dashboard: GamingDashboardSummary | null;
  sessionDetail: S | null;
  sessionTypesLoading: boolean;
  sessionsLoading: boolean;
  dashboardLoading: boolean;
  actionLoading: boolean;
  error: string | null;
}

export type SnookerState = DeskState<SnookerSession> & { tables: GamingStation[]; tablesLoading: boolean };
export type ArcadeState = DeskState<ArcadeSession> & { stations: GamingStation[]; stationsLoading: boolean };

function deskReducers<S extends DeskState<unknown>>(
  builder: ActionReducerMapBuilder<S>,
  ops: ReturnType<typeof deskOperations>,
  places: 'tables' | 'stations',
  actions: AnyOperation[],
) {
  const set = <K extends string>(key: K) => (state: Draft<S>, value: unknown) => {
    (state as Record<string, unknown>)[key] = value;
  };
  addLoad<S, unknown>(builder, ops.fetchDashboard, set('dashboard'), { flag: 'dashboardLoading' });
  addLoad<S, unknown>(builder, ops.fetchSessionTypes, set('sessionTypes'), { flag: 'sessionTypesLoading' });
  addLoad<S, unknown>(builder, ops.fetchPlaces, set(places), { flag: `${places}Loading` as keyof S & string });
  addLoad<S, unknown>(builder, ops.fetchSessions, set('sessions'), { flag: 'sessionsLoading' });
  for (const op of [
    ops.createSessionType,
    ops.updateSessionType,
    ops.deleteSessionType,
    ops.createPlace,
    ops.updatePlace,
    ops.deletePlace,
    ops.startSession,
    ops.deleteSession,
    ops.addSessionItem,
    ops.removeSessionItem,
    ...actions,
  ])
    addAction<S, unknown>(builder, op);
}

const common = {
  sessionTypes: [],
  sessions: [],
  dashboard: null,
  sessionDetail: null,
  sessionTypesLoading: false,
  sessionsLoading: false,
  dashboardLoading: false,
  actionLoading: false,
  error: null,
};

const snookerSlice = createSlice({
  name: 'snooker',
  initialState: { ...common, tables: [], tablesLoading: false } as SnookerState,
  reducers: {
    clearSessionDetail(state) {
      state.sessionDetail = null;
    },
  },
  extraReducers: (builder) => {
    deskReducers(builder, snookerOps, 'tables', [snooker.closeSession, snooker.checkoutPlayer]);
    builder.addCase(snooker.fetchSessionDetail.fulfilled, (state, action) => {
      state.sessionDetail = action.payload as Draft<SnookerSession> | null;
    });
  },
});

const arcadeSlice = createSlice({
  name: 'arcade',
  initialState: { ...common, stations: [], stationsLoading: false } as ArcadeState,
  reducers: {},
  extraReducers: (builder) => {
    deskReducers(builder, arcadeOps, 'stations', [arcade.closeSession, arcade.checkoutSession, arcade.updateSessionCustomer]);
  },
});

export const { clearSessionDetail } = snookerSlice.actions;
export const snookerReducer = snookerSlice.reducer;
export const arcadeReducer = arcadeSlice.reducer;

export type DeskRoot = { admin: { snooker: SnookerState; arcade: ArcadeState } };
export const selectSnooker = (state: unknown) => (state as DeskRoot).admin.snooker;
export const selectArcade = (state: unknown) => (state as DeskRoot).admin.arcade;
