// The "adminCustomers" DomainStore: the loaded page of the customer book and
// the operations of the customers view.

import { createOperation, asPage } from '../../core/store/operation';
import { createListStore } from '../../core/store/list-store';
import { withQuery } from '../../core/api/query';
import { isRecord } from '../../core/storage/keys';
import { serviceText } from '../../core/store/resource';

export interface CustomerRecord {
  id: string;
  customerId?: string | null;
  name: string;
  phone?: string | null;
  email?: string | null;
  address?: string | null;
  notes?: string | null;
  joinedDate?: string | null;
  lastVisit?: string | null;
  totalOrders?: number;
  totalSpent?: string | number | null;
  totalSpentUSD?: number | null;
  totalTickets?: number;
}

export interface CustomerForm {
  name: string;
  phone: string;
  email: string;
  address: string;
  notes: string;
}

export interface CustomerImportRow {
  name: string;
  phone?: string;
  email?: string;
  address?: string;
  notes?: string;
  joinedDate?: string;
  customerId?: string;
}

export interface CustomerImportError {
  index: number;
  field?: string;
  message: string;
}

export interface CustomerImportResult {
  imported: number;
  errors: CustomerImportError[];
}

/** Optional fields left empty are left out of the body. */
export function formBody(form: CustomerForm): Partial<CustomerForm> & { name: string } {
  const body: Partial<CustomerForm> & { name: string } = { name: form.name.trim() };
  for (const key of ['phone', 'email', 'address', 'notes'] as const) {
    const value = form[key].trim();
    if (value) body[key] = value;
  }
  return body;
}

/** For an update, emptied fields are sent as null so they are cleared. */
export function updateBody(form: CustomerForm): Record<string, string | null> {
  const body: Record<string, string | null> = { name: form.name.trim() };
  for (const key of ['phone', 'email', 'address', 'notes'] as const) {
    const value = form[key].trim();
    body[key] = value ? value : null;
  }
  return body;
}

export interface FetchCustomersArg {
  page: number;
  limit: number;
  search?: string;
}

export const fetchCustomers = createOperation<ReturnType<ReturnType<typeof asPage<CustomerRecord>>>, FetchCustomersArg>({
  name: 'admin/customers/fetch',
  path: ({ page, limit, search }) => withQuery('/admin/customers', { page, limit, search: search?.trim() || undefined }),
  failure: 'Failed to load customers',
  result: asPage<CustomerRecord>(),
});

export const createCustomer = createOperation<void, CustomerForm>({
  name: 'admin/customers/create',
  method: 'POST',
  path: '/admin/customers',
  body: formBody,
  failure: 'Failed to create customer',
  bodyMessage: serviceText,
  result: () => undefined,
});

export const updateCustomer = createOperation<void, { id: string; form: CustomerForm }>({
  name: 'admin/customers/update',
  method: 'PATCH',
  path: ({ id }) => `/admin/customers/${encodeURIComponent(id)}`,
  body: ({ form }) => updateBody(form),
  failure: 'Failed to update customer',
  bodyMessage: serviceText,
  result: () => undefined,
});

export const deleteCustomer = createOperation<void, string>({
  name: 'admin/customers/delete',
  method: 'DELETE',
  path: (id) => `/admin/customers/${encodeURIComponent(id)}`,
  failure: 'Failed to delete customer',
  bodyMessage: serviceText,
  result: () => undefined,
});

export const importCustomers = createOperation<CustomerImportResult, { rows: CustomerImportRow[]; filename?: string }>({
  name: 'admin/customers/import',
  method: 'POST',
  path: '/admin/customers/import',
  body: ({ rows, filename }) => (filename ? { rows, filename } : { rows }),
  failure: 'Failed to import customers',
  bodyMessage: serviceText,
  result: (body, { rows }) => {
    const data = isRecord(body) && isRecord(body.data) ? body.data : isRecord(body) ? body : {};
    const imported = typeof data.imported === 'number' ? data.imported : rows.length;
    const errors = Array.isArray(data.errors) ? (data.errors as CustomerImportError[]) : [];
    return { imported, errors };
  },
});

const slice = createListStore<CustomerRecord>({
  name: 'adminCustomers',
  loads: [fetchCustomers],
  actions: [createCustomer, updateCustomer, deleteCustomer, importCustomers],
});

export const customersReducer = slice.reducer;
export type CustomersState = ReturnType<typeof customersReducer>;
