// The "adminTickets" DomainStore (admin.adminTickets): the loaded page of
// repair tickets, the ticket open in the detail dialog, the staff to assign,
// and the operations of the tickets view. The "ticketStatuses" store
// (admin.ticketStatuses) holds the business's own statuses.

import { createSlice, type PayloadAction } from '@reduxjs/toolkit';
import { withQuery } from '../../core/api/query';
import { addAction, addLoad } from '../../core/store/list-store';
import { asDeletedId, asList, asPage, asRecord, createOperation } from '../../core/store/operation';
import { isRecord } from '../../core/storage/keys';
import type { RepairTicket, StaffMember, TicketStatusRecord } from './types';

export interface AdminTicketsState {
  items: RepairTicket[];
  selectedTicket: RepairTicket | null;
  staffList: StaffMember[];
  total: number;
  loading: boolean;
  detailLoading: boolean;
  actionLoading: boolean;
  error: string | null;
}

export interface TicketStatusesState {
  items: TicketStatusRecord[];
  loading: boolean;
  actionLoading: boolean;
  error: string | null;
}

export interface TicketQuery {
  page?: number;
  limit?: number;
  status?: string;
  search?: string;
}

export type TicketChanges = { id: string } & Partial<{
  status: string;
  advancePayment: number;
  assignedUserId: string | null;
}>;

export interface StatusFields {
  name: string;
  color?: string;
  isDefault: boolean;
  sortOrder: number;
}

export const fetchTickets = createOperation<{ items: RepairTicket[]; total: number }, TicketQuery>({
  name: 'admin/tickets/fetch',
  path: ({ page = 1, limit = 20, status, search }) =>
    withQuery('/admin/tickets', { page, limit, status: status && status !== 'all' ? status : undefined, search: search || undefined }),
  failure: 'Failed to load tickets',
  result: asPage<RepairTicket>(),
});

export const fetchTicketDetail = createOperation<RepairTicket, string>({
  name: 'admin/tickets/fetchDetail',
  path: (id) => `/admin/tickets/${encodeURIComponent(id)}`,
  failure: 'Failed to load ticket details',
  result: asRecord<RepairTicket>(),
});

/** Staff records with their display name as `fullName`. */
export function staffFrom(list: unknown[]): StaffMember[] {
  return list.filter(isRecord).map((s) => ({
    id: String(s.id),
    fullName: String(s.fullName ?? s.name ?? ''),
  }));
}

export const fetchTicketStaff = createOperation<StaffMember[], void>({
  name: 'admin/tickets/fetchStaff',
  path: '/admin/staff',
  failure: 'Failed to load staff',
  result: (body) => staffFrom(asList<unknown>()(body, undefined)),
});

export const updateTicket = createOperation<RepairTicket, TicketChanges>({
  name: 'admin/tickets/update',
  method: 'PATCH',
  path: ({ id }) => `/admin/tickets/${encodeURIComponent(id)}`,
  body: ({ id: _id, ...changes }) => changes,
  failure: 'Failed to update ticket',
  bodyMessage: true,
  result: asRecord<RepairTicket>(),
});

export const deleteTicket = createOperation<string, string>({
  name: 'admin/tickets/delete',
  method: 'DELETE',
  path: (id) => `/admin/tickets/${encodeURIComponent(id)}`,
  failure: 'Failed to delete ticket',
  result: asDeletedId<string>(),
});

export const fetchTicketStatuses = createOperation<TicketStatusRecord[], void>({
  name: 'admin/ticketStatuses/fetch',
  path: '/admin/ticket-statuses',
  failure: 'Failed to load ticket statuses',
  result: asList<TicketStatusRecord>(),
});

export const createTicketStatus = createOperation<TicketStatusRecord, StatusFields>({
  name: 'admin/ticketStatuses/create',
  method: 'POST',
  path: '/admin/ticket-statuses',
  body: (fields) => fields,
  failure: 'Failed to create status',
  result: asRecord<TicketStatusRecord>(),
});

export const updateTicketStatus = createOperation<TicketStatusRecord, { id: string } & StatusFields>({
  name: 'admin/ticketStatuses/update',
  method: 'PATCH',
  path: ({ id }) => `/admin/ticket-statuses/${encodeURIComponent(id)}`,
  body: ({ id: _id, ...fields }) => fields,
  failure: 'Failed to update status',
  result: asRecord<TicketStatusRecord>(),
});

export const deleteTicketStatus = createOperation<string, string>({
  name: 'admin/ticketStatuses/delete',
  method: 'DELETE',
  path: (id) => `/admin/ticket-statuses/${encodeURIComponent(id)}`,
  failure: 'Failed to delete status',
  bodyMessage: (body, failure) => (isRecord(body) && typeof body.message === 'string' && body.message ? body.message : failure),
  result: asDeletedId<string>(),
});

const initialTickets = (): AdminTicketsState => ({
  items: [],
  selectedTicket: null,
  staffList: [],
  total: 0,
  loading: true,
  detailLoading: false,
  actionLoading: false,
  error: null,
});

const ticketsSlice = createSlice({
  name: 'adminTickets',
  initialState: initialTickets,
  reducers: {
    setSelectedTicket(state, action: PayloadAction<RepairTicket | null>) {
      state.selectedTicket = action.payload;
    },
    patchSelectedTicket(state, action: PayloadAction<Partial<RepairTicket>>) {
      if (state.selectedTicket) Object.assign(state.selectedTicket, action.payload);
    },
  },
  extraReducers: (builder) => {
    addLoad<AdminTicketsState, { items: RepairTicket[]; total: number }>(
      builder,
      fetchTickets,
      (state, page) => {
        state.items = page.items;
        state.total = page.total;
      },
      { defaultError: 'Failed to load tickets' },
    );
    addLoad<AdminTicketsState, RepairTicket>(
      builder,
      fetchTicketDetail,
      (state, ticket) => {
        state.selectedTicket = ticket;
      },
      { flag: 'detailLoading', defaultError: 'Failed to load ticket details' },
    );
    builder.addCase(fetchTicketStaff.fulfilled, (state, action) => {
      state.staffList = action.payload;
    });
    addAction<AdminTicketsState, RepairTicket>(builder, updateTicket, (state, ticket) => {
      state.selectedTicket = ticket;
    });
    addAction<AdminTicketsState, string>(builder, deleteTicket, (state, id) => {
      if (state.selectedTicket?.id === id) state.selectedTicket = null;
    });
  },
});

export const { setSelectedTicket, patchSelectedTicket } = ticketsSlice.actions;
export const adminTicketsReducer = ticketsSlice.reducer;

const statusesSlice = createSlice({
  name: 'ticketStatuses',
  initialState: (): TicketStatusesState => ({ items: [], loading: true, actionLoading: false, error: null }),
  reducers: {},
  extraReducers: (builder) => {
    addLoad<TicketStatusesState, TicketStatusRecord[]>(
      builder,
      fetchTicketStatuses,
      (state, items) => {
        state.items = items;
      },
      { defaultError: 'Failed to load ticket statuses' },
    );
    for (const op of [createTicketStatus, updateTicketStatus, deleteTicketStatus]) addAction<TicketStatusesState, unknown>(builder, op);
  },
});

export const ticketStatusesReducer = statusesSlice.reducer;

export type TicketsRoot = { admin: { adminTickets: AdminTicketsState; ticketStatuses: TicketStatusesState } };
