// The "newTicket" DomainStore (admin.newTicket): the reference data the
// new-ticket wizard offers (manufacturers and their devices, active charges,
// staff, categories, active taxes, ticket statuses) and its create
// operations.

import { createAsyncThunk, createSlice } from '@reduxjs/toolkit';
import { ApiTransport } from '../../core/api/transport';
import { readList } from '../../core/api/envelope';
import { addAction, addLoad } from '../../core/store/list-store';
import { asList, asRecord, createOperation } from '../../core/store/operation';
import { isRecord } from '../../core/storage/keys';
import { staffFrom } from './tickets-store';
import { num, type StaffMember, type TicketStatusRecord } from './types';
import { serviceText } from '../../core/store/resource';

export interface Manufacturer {
  id: string;
  name: string;
}

export interface Device {
  id: string;
  name: string;
  model?: string | null;
  deviceType?: string | null;
}

export interface ChargeOption {
  id: string;
  name: string;
  amount: number;
  type: 'percentage' | 'fixed' | string;
  isActive?: boolean;
}

export interface TaxOption {
  id: string;
  name: string;
  percentage: number | string;
  isActive?: boolean;
}

export interface CategoryNode {
  id: string;
  name: string;
  parentId?: string | null;
  children?: CategoryNode[];
}

export interface NewTicketState {
  manufacturers: Manufacturer[];
  devices: Device[];
  devicesLoading: boolean;
  availableCharges: ChargeOption[];
  staffList: StaffMember[];
  categories: CategoryNode[];
  taxes: TaxOption[];
  ticketStatuses: TicketStatusRecord[];
  loading: boolean;
  actionLoading: boolean;
  error: string | null;
}

export interface TicketReference {
  manufacturers: Manufacturer[];
  availableCharges: ChargeOption[];
  staffList: StaffMember[];
  categories: CategoryNode[];
  taxes: TaxOption[];
  ticketStatuses: TicketStatusRecord[];
}

async function listOf(path: string): Promise<unknown[]> {
  try {
    const response = await ApiTransport(path);
    if (!response.ok) return [];
    return readList<unknown>(await response.json());
  } catch {
    return [];
  }
}

const active = (item: unknown) => isRecord(item) && item.isActive !== false;

/** The six reference lists, in parallel; a failed reply counts as an empty list. */
export const fetchTicketReference = createAsyncThunk<TicketReference, void, { rejectValue: string }>(
  'admin/newTicket/fetchRef',
  async (_arg, { rejectWithValue }) => {
    try {
      const [manufacturers, charges, staff, categories, taxes, statuses] = await Promise.all(
        ['/admin/manufacturers', '/admin/misc-charges', '/admin/staff', '/admin/categories', '/admin/taxes', '/admin/ticket-statuses'].map(listOf),
      );
      return {
        manufacturers: manufacturers as Manufacturer[],
        availableCharges: charges.filter(active).map((c) => ({ ...(c as ChargeOption), amount: num((c as ChargeOption).amount) })),
        staffList: staffFrom(staff),
        categories: categories as CategoryNode[],
        taxes: taxes.filter(active) as TaxOption[],
        ticketStatuses: statuses as TicketStatusRecord[],
      };
    } catch {
      return rejectWithValue('Failed to load ticket reference data');
    }
  },
);

export const fetchManufacturerDevices = createOperation<Device[], string>({
  name: 'admin/newTicket/fetchDevices',
  path: (id) => `/admin/manufacturers/${encodeURIComponent(id)}/devices`,
  failure: 'Failed to load devices',
  result: asList<Device>(),
});

export const createRepairTicket = createOperation<unknown, Record<string, unknown>>({
  name: 'admin/newTicket/create',
  method: 'POST',
  path: '/admin/tickets',
  body: (body) => body,
  failure: 'Failed to create ticket',
  bodyMessage: serviceText,
  result: asRecord<unknown>(),
});

export const createTicketTax = createOperation<TaxOption, { name: string; percentage: number }>({
  name: 'admin/newTicket/createTax',
  method: 'POST',
  path: '/admin/taxes',
  body: (fields) => fields,
  failure: 'Failed to create tax',
  result: asRecord<TaxOption>(),
});

export interface QuickCustomer {
  id: string;
  name: string;
  phone?: string | null;
}

export const createTicketCustomer = createOperation<QuickCustomer, string>({
  name: 'admin/newTicket/createCustomer',
  method: 'POST',
  path: '/admin/customers',
  body: (name) => ({ name }),
  failure: 'Failed to create customer',
  result: asRecord<QuickCustomer>(),
});

const slice = createSlice({
  name: 'newTicket',
  initialState: (): NewTicketState => ({
    manufacturers: [],
    devices: [],
    devicesLoading: false,
    availableCharges: [],
    staffList: [],
    categories: [],
    taxes: [],
    ticketStatuses: [],
    loading: true,
    actionLoading: false,
    error: null,
  }),
  reducers: {
    clearDevices(state) {
      state.devices = [];
    },
  },
  extraReducers: (builder) => {
    addLoad<NewTicketState, TicketReference>(builder, fetchTicketReference, (state, ref) => Object.assign(state, ref), {
      defaultError: 'Failed to load ticket reference data',
    });
    builder
      .addCase(fetchManufacturerDevices.pending, (state) => {
        state.devicesLoading = true;
      })
      .addCase(fetchManufacturerDevices.fulfilled, (state, action) => {
        state.devicesLoading = false;
        state.devices = action.payload;
      })
      .addCase(fetchManufacturerDevices.rejected, (state, action) => {
        state.devicesLoading = false;
        state.devices = [];
        state.error = action.payload ?? 'Failed to load devices';
      });
    addAction<NewTicketState, unknown>(builder, createRepairTicket);
    addAction<NewTicketState, TaxOption>(builder, createTicketTax, (state, tax) => {
      state.taxes.push(tax);
    });
  },
});

export const { clearDevices } = slice.actions;
export const newTicketReducer = slice.reducer;
export type NewTicketRoot = { admin: { newTicket: NewTicketState } };
