// The "adminProducts" DomainStore: the current page of products, the
// reference lists the view and the form choose from, and the operations of
// the products view and its form.

import { createSlice } from '@reduxjs/toolkit';
import { ApiTransport } from '../../core/api/transport';
import { readList, readPaged, readRecord } from '../../core/api/envelope';
import { withQuery } from '../../core/api/query';
import { addAction, addLoad, rejectionMessage } from '../../core/store/list-store';
import { createOperation } from '../../core/store/operation';
import { createAsyncThunk } from '@reduxjs/toolkit';
import type { BranchRef, CategoryRef, ConditionRef, ProductRecord, SupplierRef, TaxRef } from './types';

export interface ProductQuery {
  page: number;
  limit: number;
  search?: string;
  category?: string;
  status?: string;
  supplier?: string;
  condition?: string;
  lowStock?: boolean;
}

export interface AdminProductsState {
  items: ProductRecord[];
  total: number;
  /** The total is the service's count bound (shown as "10,000+"). */
  totalCapped?: boolean;
  loading: boolean;
  actionLoading: boolean;
  categories: CategoryRef[];
  suppliers: SupplierRef[];
  conditions: ConditionRef[];
  taxes: TaxRef[];
  branches: BranchRef[];
  /** The main location's id from the branches reply (sent as the branch of a main-business create from a branch). */
  mainBranchId: string | null;
  refLoading: boolean;
  error: string | null;
}

const initialState: AdminProductsState = {
  items: [],
  total: 0,
  loading: true,
  actionLoading: false,
  categories: [],
  suppliers: [],
  conditions: [],
  taxes: [],
  branches: [],
  mainBranchId: null,
  refLoading: false,
  error: null,
};

/** The list request's path: page and limit always, the filters when set. */
export function productsPath(q: ProductQuery): string {
  const set = (v?: string) => (v && v !== 'all' ? v : undefined);
  return withQuery('/admin/products', {
    page: q.page,
    limit: q.limit,
    search: q.search || undefined,
    category: set(q.category),
    status: set(q.status),
    supplier: q.supplier || undefined,
    condition: set(q.condition),
    lowStock: q.lowStock ? 'true' : undefined,
  });
}

type ProductPage = { items: ProductRecord[]; total: number; totalCapped: boolean };

export const fetchProducts = createOperation<ProductPage, ProductQuery>({
  name: 'admin/adminProducts/fetch',
  path: productsPath,
  failure: 'Failed to load products',
  result: (body) => {
    const page = readPaged<ProductRecord>(body);
    return { items: page.items, total: page.total, totalCapped: page.totalCapped === true };
  },
});

interface RefLists {
  categories: CategoryRef[];
  suppliers: SupplierRef[];
  conditions: ConditionRef[];
  taxes: TaxRef[];
  branches: BranchRef[];
  mainBranchId: string | null;
}

async function listOf<T>(path: string, pick: (body: unknown) => T[] = readList<T>): Promise<T[]> {
  const response = await ApiTransport(path);
  if (!response.ok) return [];
  try {
    return pick(await response.json());
  } catch {
    return [];
  }
}

export const fetchProductRefs = createAsyncThunk<RefLists, boolean, { rejectValue: string }>(
  'admin/adminProducts/fetchRef',
  async (isAdmin, { rejectWithValue }) => {
    try {
      let mainBranchId: string | null = null;
      const [categories, suppliers, conditions, taxes, branches] = await Promise.all([
        listOf<CategoryRef>('/admin/categories'),
        listOf<SupplierRef>('/admin/suppliers'),
        listOf<ConditionRef>('/admin/device-conditions'),
        listOf<TaxRef>('/admin/taxes'),
        isAdmin
          ? listOf<BranchRef>('/admin/branches', (body) => {
              const data = (body as { data?: { branches?: unknown; main?: { id?: unknown } } } | undefined)?.data;
              if (data?.main?.id != null) mainBranchId = String(data.main.id);
              return Array.isArray(data?.branches) ? (data.branches as BranchRef[]) : [];
            })
          : Promise.resolve([] as BranchRef[]),
      ]);
      return { categories, suppliers, conditions, taxes: taxes.filter((t) => t.isActive), branches, mainBranchId };
    } catch {
      return rejectWithValue('Failed to load reference data');
    }
  },
);

export const createProduct = createOperation<unknown, { payload: Record<string, unknown>; branchId?: string }>({
  name: 'admin/adminProducts/create',
  method: 'POST',
  path: '/admin/products',
  body: (arg) => arg.payload,
  headers: (arg) => (arg.branchId ? { 'X-Branch-Id': arg.branchId } : undefined),
  failure: 'Failed to create product',
  bodyMessage: true,
  result: () => undefined,
});

export const updateProduct = createOperation<ProductRecord, { id: string; payload: Record<string, unknown> }>({
  name: 'admin/adminProducts/update',
  method: 'PATCH',
  path: (arg) => `/admin/products/${arg.id}`,
  body: (arg) => arg.payload,
  failure: 'Failed to update product',
  bodyMessage: true,
  result: (body) => readRecord<ProductRecord>(body),
});

export const deleteProduct = createOperation<string, string>({
  name: 'admin/adminProducts/delete',
  method: 'DELETE',
  path: (id) => `/admin/products/${id}`,
  failure: 'Failed to delete product',
  bodyMessage: true,
  result: (_body, id) => id,
});

export const createTax = createOperation<TaxRef, { name: string; percentage: number }>({
  name: 'admin/adminProducts/createTax',
  method: 'POST',
  path: '/admin/taxes',
  body: (arg) => ({ name: arg.name, percentage: arg.percentage }),
  failure: 'Failed to create tax',
  bodyMessage: true,
  result: (body) => readRecord<TaxRef>(body),
});

const slice = createSlice({
  name: 'adminProducts',
  initialState,
  reducers: {},
  extraReducers: (builder) => {
    addLoad<AdminProductsState, ProductPage>(builder, fetchProducts, (state, page) => {
      state.items = page.items;
      state.total = page.total;
      state.totalCapped = page.totalCapped;
    });
    builder
      .addCase(fetchProductRefs.pending, (state) => {
        state.refLoading = true;
      })
      .addCase(fetchProductRefs.fulfilled, (state, action) => {
        state.refLoading = false;
        Object.assign(state, action.payload);
      })
      .addCase(fetchProductRefs.rejected, (state, action) => {
        state.refLoading = false;
        state.error = rejectionMessage(action, 'Failed to load reference data');
      });
    addAction<AdminProductsState, unknown>(builder, createProduct);
    addAction<AdminProductsState, ProductRecord>(builder, updateProduct, (state, record) => {
      const index = state.items.findIndex((item) => String(item.id) === String(record?.id));
      if (index >= 0) state.items[index] = record;
    });
    addAction<AdminProductsState, string>(builder, deleteProduct);
    builder.addCase(createTax.fulfilled, (state, action) => {
      if (action.payload) state.taxes.push(action.payload);
    });
  },
});

export const adminProductsReducer = slice.reducer;
