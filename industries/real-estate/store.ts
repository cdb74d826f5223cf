// The DomainStores of the real-estate desk and its pipeline, with one named
// operation per request: properties, property options, leases, rent
// invoices, the rent invoice template, leads, deals (columns and deals),
// viewings and maintenance requests. Lists are loaded a page at a time and
// reloaded by the views after a change.

import { createSlice } from '@reduxjs/toolkit';
import { withQuery, type QueryValue } from '../../core/api/query';
import { isRecord } from '../../core/storage/keys';
import { addAction, addLoad, createListStore, type ListState } from '../../core/store/list-store';
import { asList, asPage, asRecord, createOperation } from '../../core/store/operation';
import { serviceText } from '../../core/store/resource';
import { defaultCardTemplate, overlayCardTemplate, type CardTemplateConfig } from '../../sales/documents/card';
import type {
  Deal,
  DealColumn,
  Lead,
  Lease,
  MaintenanceRequest,
  OptionListType,
  PropertyOption,
  PropertyUnit,
  PropertyViewing,
  RealEstateProperty,
  RentInvoice,
} from './types';

export const RENT_FOOTER = 'Thank you for your prompt payment.';
export const defaultRentTemplate = (): CardTemplateConfig => defaultCardTemplate(RENT_FOOTER);

type Query = Record<string, QueryValue>;
/** The query with its empty values left out. */
const only = (q: Query): Query => Object.fromEntries(Object.entries(q).filter(([, v]) => v !== undefined && v !== null && v !== ''));
const json = <T,>(body: T) => body;

function listOps<T>(area: string, path: string, failure: string) {
  return createOperation<ReturnType<ReturnType<typeof asPage<T>>>, Query>({
    name: `admin/${area}/fetch`,
    path: (q) => withQuery(path, only(q)),
    failure,
    result: asPage<T>(),
  });
}

function change<Arg>(name: string, method: string, path: (arg: Arg) => string, failure: string, body?: (arg: Arg) => unknown) {
  return createOperation<unknown, Arg>({ name, method, path, body, failure, bodyMessage: serviceText, result: (b) => asRecord<unknown>()(b, undefined) });
}

// ---- properties and options ----

export const fetchProperties = listOps<RealEstateProperty>('realEstateProperties', '/admin/real-estate/properties', 'Failed to load properties');
export const fetchPropertyDetail = createOperation<RealEstateProperty, string>({
  name: 'admin/realEstateProperties/fetchDetail',
  path: (id) => `/admin/real-estate/properties/${encodeURIComponent(id)}`,
  failure: 'Failed to load property',
  result: asRecord<RealEstateProperty>(),
});
export const createProperty = change<Record<string, unknown>>('admin/realEstateProperties/create', 'POST', () => `/admin/real-estate/properties`, 'Failed to create property', json);
export const updateProperty = change<{ id: string; body: Record<string, unknown> }>('admin/realEstateProperties/update', 'PATCH', ({ id }) => `/admin/real-estate/properties/${encodeURIComponent(id)}`, 'Failed to update property', ({ body }) => body);
export const deleteProperty = change<string>('admin/realEstateProperties/delete', 'DELETE', (id) => `/admin/real-estate/properties/${encodeURIComponent(id)}`, 'Failed to delete property');
export const addUnit = change<{ id: string; body: Record<string, unknown> }>('admin/realEstateProperties/addUnit', 'POST', ({ id }) => `/admin/real-estate/properties/${encodeURIComponent(id)}/units`, 'Failed to add unit', ({ body }) => body);

export const fetchOptions = createOperation<{ listType: OptionListType; items: PropertyOption[] }, OptionListType>({
  name: 'admin/realEstatePropertyOptions/fetch',
  path: (listType) => withQuery(`/admin/real-estate/property-options`, { listType }),
  failure: 'Failed to load options',
  result: (body, listType) => ({ listType, items: asList<PropertyOption>()(body, undefined) }),
});
export const createOption = createOperation<PropertyOption, { listType: OptionListType; name: string }>({
  name: 'admin/realEstatePropertyOptions/create',
  method: 'POST',
  path: `/admin/real-estate/property-options`,
  body: json,
  failure: 'Failed to add option',
  bodyMessage: serviceText,
  result: asRecord<PropertyOption>(),
});
export const updateOption = createOperation<PropertyOption, { id: string; name: string }>({
  name: 'admin/realEstatePropertyOptions/update',
  method: 'PATCH',
  path: ({ id }) => `/admin/real-estate/property-options/${encodeURIComponent(id)}`,
  body: ({ name }) => ({ name }),
  failure: 'Failed to update option',
  bodyMessage: serviceText,
  result: asRecord<PropertyOption>(),
});
export const deleteOption = createOperation<PropertyOption, PropertyOption>({
  name: 'admin/realEstatePropertyOptions/delete',
  method: 'DELETE',
  path: (o) => `/admin/real-estate/property-options/${encodeURIComponent(o.id)}`,
  failure: 'Failed to delete option',
  result: (_b, o) => o,
});

// ---- leases and rent ----

export const fetchLeases = listOps<Lease>('realEstateLeases', '/admin/real-estate/leases', 'Failed to load leases');
export const createLease = change<Record<string, unknown>>('admin/realEstateLeases/create', 'POST', () => `/admin/real-estate/leases`, 'Failed to create lease', json);
export const renewLease = change<{ id: string; endDate: string; rentAmount?: number }>('admin/realEstateLeases/renew', 'POST', ({ id }) => `/admin/real-estate/leases/${encodeURIComponent(id)}/renew`, 'Failed to renew lease', ({ endDate, rentAmount }) => (rentAmount === undefined ? { endDate } : { endDate, rentAmount }));
export const terminateLease = change<{ id: string; reason?: string }>('admin/realEstateLeases/terminate', 'POST', ({ id }) => `/admin/real-estate/leases/${encodeURIComponent(id)}/terminate`, 'Failed to terminate lease', ({ reason }) => (reason ? { reason } : {}));

export const fetchRentInvoices = listOps<RentInvoice>('realEstateRentInvoices', '/admin/real-estate/rent-invoices', 'Failed to load rent invoices');
export const markRentPaid = change<{ id: string; paidAmount?: number; paymentMethod?: string }>('admin/realEstateRentInvoices/markPaid', 'PATCH', ({ id }) => `/admin/real-estate/rent-invoices/${encodeURIComponent(id)}/mark-paid`, 'Failed to mark invoice paid', ({ paidAmount, paymentMethod }) => ({
  ...(paidAmount === undefined ? {} : { paidAmount }),
  ...(paymentMethod ? { paymentMethod } : {}),
}));
export const generateRentNow = createOperation<number, void>({
  name: 'admin/realEstateRentInvoices/generateNow',
  method: 'POST',
  path: `/admin/real-estate/rent-invoices/generate-now`,
  failure: 'Failed to generate invoices',
  result: (body) => {
    const data = isRecord(body) && isRecord(body.data) ? body.data : {};
    return Number(data.generated) || 0;
  },
});

const configOf = (body: unknown) => (isRecord(body) && isRecord(body.data) ? body.data.config : undefined);
export const fetchRentTemplate = createOperation<CardTemplateConfig, void>({
  name: 'realEstateRentInvoiceTemplate/fetch',
  path: `/admin/real-estate/rent-invoice-template`,
  failure: 'Failed to load template',
  result: (body) => overlayCardTemplate(defaultRentTemplate(), configOf(body)),
});
export const saveRentTemplate = createOperation<CardTemplateConfig, CardTemplateConfig>({
  name: 'realEstateRentInvoiceTemplate/save',
  method: 'PUT',
  path: `/admin/real-estate/rent-invoice-template`,
  body: json,
  failure: 'Failed to save template',
  result: (body, sent) => overlayCardTemplate(defaultRentTemplate(), isRecord(configOf(body)) ? configOf(body) : sent),
});

// ---- pipeline ----

export const fetchLeads = listOps<Lead>('realEstateLeads', '/admin/real-estate/leads', 'Failed to load leads');
export const createLead = change<Record<string, unknown>>('admin/realEstateLeads/create', 'POST', () => `/admin/real-estate/leads`, 'Failed to create lead', json);
export const updateLead = createOperation<Lead, { id: string; body: Record<string, unknown> }>({
  name: 'admin/realEstateLeads/update',
  method: 'PATCH',
  path: ({ id }) => `/admin/real-estate/leads/${encodeURIComponent(id)}`,
  body: ({ body }) => body,
  failure: 'Failed to update lead',
  bodyMessage: serviceText,
  result: asRecord<Lead>(),
});
export const convertLead = createOperation<{ lead: Lead; customer: { name: string } }, string>({
  name: 'admin/realEstateLeads/convert',
  method: 'POST',
  path: (id) => `/admin/real-estate/leads/${encodeURIComponent(id)}/convert`,
  failure: 'Failed to convert lead',
  bodyMessage: serviceText,
  result: asRecord<{ lead: Lead; customer: { name: string } }>(),
});
export const sendLeadEmail = createOperation<void, { id: string; body: Record<string, unknown> }>({
  name: 'admin/realEstateLeads/sendEmail',
  method: 'POST',
  path: ({ id }) => `/admin/real-estate/leads/${encodeURIComponent(id)}/send-email`,
  body: ({ body }) => body,
  failure: 'Failed to send email',
  bodyMessage: serviceText,
  result: () => undefined,
});

export const fetchDealColumns = createOperation<DealColumn[], void>({
  name: 'admin/realEstateDeals/fetchColumns',
  path: `/admin/real-estate/deal-columns`,
  failure: 'Failed to load pipeline columns',
  result: asList<DealColumn>(),
});
export const createDealColumn = change<{ name: string }>('admin/realEstateDeals/createColumn', 'POST', () => `/admin/real-estate/deal-columns`, 'Failed to add column', json);
export const deleteDealColumn = createOperation<string, string>({
  name: 'admin/realEstateDeals/deleteColumn',
  method: 'DELETE',
  path: (id) => `/admin/real-estate/deal-columns/${encodeURIComponent(id)}`,
  failure: 'Failed to delete column (it may still have deals in it)',
  result: (_b, id) => id,
});
export const fetchDeals = createOperation<Deal[], Query | void>({
  name: 'admin/realEstateDeals/fetch',
  path: (q) => withQuery(`/admin/real-estate/deals`, only(q ?? {})),
  failure: 'Failed to load deals',
  result: asList<Deal>(),
});
export const createDeal = change<Record<string, unknown>>('admin/realEstateDeals/create', 'POST', () => `/admin/real-estate/deals`, 'Failed to create deal', json);
export const moveDeal = change<{ id: string; columnId: string; order: number; lostReason?: string }>('admin/realEstateDeals/move', 'PATCH', ({ id }) => `/admin/real-estate/deals/${encodeURIComponent(id)}/move`, 'Failed to move deal', ({ columnId, order, lostReason }) => ({ columnId, order, ...(lostReason ? { lostReason } : {}) }));
export const leaseFromDeal = change<{ id: string; body: Record<string, unknown> }>('admin/realEstateDeals/createLease', 'POST', ({ id }) => `/admin/real-estate/deals/${encodeURIComponent(id)}/create-lease`, 'Failed to create lease from deal', ({ body }) => body);

export const fetchViewings = listOps<PropertyViewing>('realEstateViewings', '/admin/real-estate/viewings', 'Failed to load viewings');
export const createViewing = change<Record<string, unknown>>('admin/realEstateViewings/create', 'POST', () => `/admin/real-estate/viewings`, 'Failed to schedule viewing', json);
export const completeViewing = change<{ id: string; status: 'Completed' | 'Cancelled'; feedback?: string }>('admin/realEstateViewings/complete', 'PATCH', ({ id }) => `/admin/real-estate/viewings/${encodeURIComponent(id)}/complete`, 'Failed to update viewing', ({ status, feedback }) => ({ status, ...(feedback ? { feedback } : {}) }));

export const fetchMaintenance = listOps<MaintenanceRequest>('realEstateMaintenance', '/admin/real-estate/maintenance-requests', 'Failed to load maintenance requests');
export const createMaintenance = change<Record<string, unknown>>('admin/realEstateMaintenance/create', 'POST', () => `/admin/real-estate/maintenance-requests`, 'Failed to create maintenance request', json);
export const assignMaintenance = change<{ id: string; assignedToId: string }>('admin/realEstateMaintenance/assign', 'PATCH', ({ id }) => `/admin/real-estate/maintenance-requests/${encodeURIComponent(id)}/assign`, 'Failed to assign request', ({ assignedToId }) => ({ assignedToId }));
export const resolveMaintenance = change<{ id: string; resolutionNotes?: string }>('admin/realEstateMaintenance/resolve', 'PATCH', ({ id }) => `/admin/real-estate/maintenance-requests/${encodeURIComponent(id)}/resolve`, 'Failed to resolve request', ({ resolutionNotes }) => (resolutionNotes ? { resolutionNotes } : {}));

// ---- stores ----

const properties = createListStore<RealEstateProperty, { current: RealEstateProperty | null }>({
  name: 'adminRealEstateProperties',
  extra: { current: null },
  loads: [fetchProperties],
  actions: [createProperty, deleteProperty, addUnit],
  updates: [updateProperty],
  extraReducers: (builder) => {
    addLoad<ListState<RealEstateProperty> & { current: RealEstateProperty | null }, RealEstateProperty>(builder, fetchPropertyDetail, (state, p) => {
      state.current = p;
    });
  },
});

interface OptionsState {
  byListType: Record<OptionListType, PropertyOption[]>;
  loading: boolean;
  actionLoading: boolean;
  error: string | null;
}
const options = createSlice({
  name: 'adminRealEstatePropertyOptions',
  initialState: { byListType: { property_type: [], purpose: [], furnishing: [] }, loading: false, actionLoading: false, error: null } as OptionsState,
  reducers: {},
  extraReducers: (builder) => {
    addLoad<OptionsState, { listType: OptionListType; items: PropertyOption[] }>(builder, fetchOptions, (state, r) => {
      state.byListType[r.listType] = r.items;
    });
    addAction<OptionsState, PropertyOption>(builder, createOption, (state, o) => {
      if (o?.listType) state.byListType[o.listType].push(o);
    });
    addAction<OptionsState, PropertyOption>(builder, updateOption, (state, o) => {
      if (!o?.listType) return;
      const list = state.byListType[o.listType];
      const i = list.findIndex((x) => x.id === o.id);
      if (i >= 0) list[i] = o;
    });
    addAction<OptionsState, PropertyOption>(builder, deleteOption, (state, o) => {
      state.byListType[o.listType] = state.byListType[o.listType].filter((x) => x.id !== o.id);
    });
  },
});

const leases = createListStore<Lease>({ name: 'adminRealEstateLeases', loads: [fetchLeases], actions: [createLease, renewLease, terminateLease] });
const rentInvoices = createListStore<RentInvoice, { generating: boolean }>({
  name: 'adminRealEstateRentInvoices',
  extra: { generating: false },
  loads: [fetchRentInvoices],
  actions: [markRentPaid],
  extraReducers: (builder) => addAction(builder, generateRentNow, undefined, { flag: 'generating' }),
});

export interface RentTemplateState {
  config: CardTemplateConfig;
  loading: boolean;
  saving: boolean;
}
const rentTemplate = createSlice({
  name: 'realEstateRentInvoiceTemplate',
  initialState: { config: defaultRentTemplate(), loading: false, saving: false } as RentTemplateState,
  reducers: {},
  extraReducers: (builder) => {
    builder
      .addCase(fetchRentTemplate.pending, (s) => void (s.loading = true))
      .addCase(fetchRentTemplate.fulfilled, (s, a) => {
        s.loading = false;
        s.config = a.payload;
      })
      .addCase(fetchRentTemplate.rejected, (s) => void (s.loading = false))
      .addCase(saveRentTemplate.pending, (s) => void (s.saving = true))
      .addCase(saveRentTemplate.fulfilled, (s, a) => {
        s.saving = false;
        s.config = a.payload;
      })
      .addCase(saveRentTemplate.rejected, (s) => void (s.saving = false));
  },
});

const leads = createListStore<Lead>({ name: 'adminRealEstateLeads', loads: [fetchLeads], updates: [updateLead], actions: [createLead, sendLeadEmail, convertLead] });

interface DealsState {
  columns: DealColumn[];
  deals: Deal[];
  loading: boolean;
  actionLoading: boolean;
  error: string | null;
}
const deals = createSlice({
  name: 'adminRealEstateDeals',
  initialState: { columns: [], deals: [], loading: false, actionLoading: false, error: null } as DealsState,
  reducers: {},
  extraReducers: (builder) => {
    addLoad<DealsState, DealColumn[]>(builder, fetchDealColumns, (s, c) => {
      s.columns = c;
    });
    addLoad<DealsState, Deal[]>(builder, fetchDeals, (s, d) => {
      s.deals = d;
    });
    addAction<DealsState, string>(builder, deleteDealColumn, (s, id) => {
      s.columns = s.columns.filter((c) => c.id !== id);
    });
    for (const op of [createDealColumn, createDeal, moveDeal, leaseFromDeal]) addAction(builder, op);
  },
});

const viewings = createListStore<PropertyViewing>({ name: 'adminRealEstateViewings', loads: [fetchViewings], actions: [createViewing, completeViewing] });
const maintenance = createListStore<MaintenanceRequest>({
  name: 'adminRealEstateMaintenance',
  loads: [fetchMaintenance],
  actions: [createMaintenance, assignMaintenance, resolveMaintenance],
});

export const realEstateReducers = {
  realEstateProperties: properties.reducer,
  realEstatePropertyOptions: options.reducer,
  realEstateLeases: leases.reducer,
  realEstateRentInvoices: rentInvoices.reducer,
  realEstateRentInvoiceTemplate: rentTemplate.reducer,
  realEstateLeads: leads.reducer,
  realEstateDeals: deals.reducer,
  realEstateViewings: viewings.reducer,
  realEstateMaintenance: maintenance.reducer,
};

export interface RealEstateRoot {
  admin: {
    realEstateProperties: ListState<RealEstateProperty> & { current: RealEstateProperty | null };
    realEstatePropertyOptions: OptionsState;
    realEstateLeases: ListState<Lease>;
    realEstateRentInvoices: ListState<RentInvoice> & { generating: boolean };
    realEstateRentInvoiceTemplate: RentTemplateState;
    realEstateLeads: ListState<Lead>;
    realEstateDeals: DealsState;
    realEstateViewings: ListState<PropertyViewing>;
    realEstateMaintenance: ListState<MaintenanceRequest>;
  };
}
export const selectRealEstate = (state: unknown) => (state as RealEstateRoot).admin;
export type { PropertyUnit };
