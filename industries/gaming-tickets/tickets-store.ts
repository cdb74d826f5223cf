// The three DomainStores of the desk: "adminGamingTicketRates"
// (admin.gamingTicketRates), "adminGamingTickets" (admin.gamingTickets) and
// "gamingTicketTemplate" (admin.gamingTicketTemplate, always the defaults
// overlaid with what the service holds).

import { createSlice } from '@reduxjs/toolkit';
import { withQuery } from '../../core/api/query';
import { isRecord } from '../../core/storage/keys';
import { addAction, addLoad } from '../../core/store/list-store';
import { asList, asRecord, createOperation } from '../../core/store/operation';
import { overlayCardTemplate } from '../../sales/documents/card';
import { defaultTicketTemplate, type GamingTicket, type GamingTicketRate, type GamingTicketTemplateConfig } from './types';

export interface RateBody {
  label: string;
  durationMinutes: number;
  price: number;
  currency?: string;
  isActive: boolean;
}

export interface TicketBody {
  customerId?: string;
  ticketName: string;
  numberOfUsers: number;
  rateId: string;
  amount: number;
  currency: string;
  amountInUSD?: number;
}

export interface TicketFilters {
  status?: string;
  dateFrom?: string;
  dateTo?: string;
  search?: string;
}

export const fetchRates = createOperation<GamingTicketRate[], void>({
  name: 'admin/gamingTicketRates/fetch',
  path: '/admin/gaming-ticket-rates',
  failure: 'Failed to load rates',
  result: asList<GamingTicketRate>(),
});
export const createRate = createOperation<unknown, RateBody>({
  name: 'admin/gamingTicketRates/create',
  method: 'POST',
  path: '/admin/gaming-ticket-rates',
  body: (b) => b,
  failure: 'Failed to create rate',
  result: () => undefined,
});
export const updateRate = createOperation<unknown, { id: string; body: RateBody }>({
  name: 'admin/gamingTicketRates/update',
  method: 'PATCH',
  path: ({ id }) => `/admin/gaming-ticket-rates/${encodeURIComponent(id)}`,
  body: ({ body }) => body,
  failure: 'Failed to update rate',
  result: () => undefined,
});
export const deleteRate = createOperation<unknown, string>({
  name: 'admin/gamingTicketRates/delete',
  method: 'DELETE',
  path: (id) => `/admin/gaming-ticket-rates/${encodeURIComponent(id)}`,
  failure: 'Failed to delete rate',
  result: () => undefined,
});

export const fetchTickets = createOperation<GamingTicket[], TicketFilters>({
  name: 'admin/gamingTickets/fetch',
  path: (f) =>
    withQuery('/admin/gaming-tickets', {
      status: f.status || undefined,
      dateFrom: f.dateFrom || undefined,
      dateTo: f.dateTo || undefined,
      search: f.search || undefined,
    }),
  failure: 'Failed to load tickets',
  result: asList<GamingTicket>(),
});
export const createTicket = createOperation<GamingTicket | null, { body: TicketBody; key: string }>({
  name: 'admin/gamingTickets/create',
  method: 'POST',
  path: '/admin/gaming-tickets',
  headers: ({ key }) => ({ 'Idempotency-Key': key }),
  body: ({ body }) => body,
  failure: 'Failed to create ticket',
  result: (body) => asRecord<GamingTicket>()(body, undefined) ?? null,
});

/** The defaults overlaid with the known fields of a stored config. */
export function overlayTicketTemplate(stored: unknown): GamingTicketTemplateConfig {
  return overlayCardTemplate(defaultTicketTemplate(), stored);
}

const configOf = (body: unknown) => (isRecord(body) && isRecord(body.data) ? body.data.config : undefined);

export const fetchTicketTemplate = createOperation<GamingTicketTemplateConfig, void>({
  name: 'gamingTicketTemplate/fetch',
  path: '/admin/gaming-ticket-template',
  failure: 'Failed to load template',
  result: (body) => overlayTicketTemplate(configOf(body)),
});
export const saveTicketTemplate = createOperation<GamingTicketTemplateConfig, GamingTicketTemplateConfig>({
  name: 'gamingTicketTemplate/save',
  method: 'PUT',
  path: '/admin/gaming-ticket-template',
  body: (config) => config,
  failure: 'Failed to save template',
  result: (body, sent) => overlayTicketTemplate(isRecord(configOf(body)) ? configOf(body) : sent),
});

interface ListState<T> {
  items: T[];
  loading: boolean;
  actionLoading: boolean;
  error: string | null;
}

const empty = <T,>(): ListState<T> => ({ items: [], loading: false, actionLoading: false, error: null });

const ratesSlice = createSlice({
  name: 'adminGamingTicketRates',
  initialState: empty<GamingTicketRate>(),
  reducers: {},
  extraReducers: (builder) => {
    addLoad<ListState<GamingTicketRate>, GamingTicketRate[]>(builder, fetchRates, (state, items) => {
      state.items = items;
    });
    for (const op of [createRate, updateRate, deleteRate]) addAction(builder, op);
  },
});

const ticketsSlice = createSlice({
  name: 'adminGamingTickets',
  initialState: empty<GamingTicket>(),
  reducers: {},
  extraReducers: (builder) => {
    addLoad<ListState<GamingTicket>, GamingTicket[]>(builder, fetchTickets, (state, items) => {
      state.items = items;
    });
    addAction(builder, createTicket);
  },
});

export interface TicketTemplateState {
  config: GamingTicketTemplateConfig;
  loading: boolean;
  saving: boolean;
}

const templateSlice = createSlice({
  name: 'gamingTicketTemplate',
  initialState: { config: defaultTicketTemplate(), loading: false, saving: false } as TicketTemplateState,
  reducers: {},
  extraReducers: (builder) => {
    builder
      .addCase(fetchTicketTemplate.pending, (state) => {
        state.loading = true;
      })
      .addCase(fetchTicketTemplate.fulfilled, (state, action) => {
        state.loading = false;
        state.config = action.payload;
      })
      .addCase(fetchTicketTemplate.rejected, (state) => {
        state.loading = false;
      })
      .addCase(saveTicketTemplate.pending, (state) => {
        state.saving = true;
      })
      .addCase(saveTicketTemplate.fulfilled, (state, action) => {
        state.saving = false;
        state.config = action.payload;
      })
      .addCase(saveTicketTemplate.rejected, (state) => {
        state.saving = false;
      });
  },
});

export const gamingTicketRatesReducer = ratesSlice.reducer;
export const gamingTicketsReducer = ticketsSlice.reducer;
export const gamingTicketTemplateReducer = templateSlice.reducer;

export type TicketsRoot = {
  admin: { gamingTicketRates: ListState<GamingTicketRate>; gamingTickets: ListState<GamingTicket>; gamingTicketTemplate: TicketTemplateState };
};
export const selectTicketsDesk = (state: unknown) => (state as TicketsRoot).admin;
