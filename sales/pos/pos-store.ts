// The "adminPos" DomainStore (admin.pos): the catalogue the terminal sells
// from (up to 200 active products), the business name and profile printed
// on the invoice, the active miscellaneous charges, and the checkout.

import { createAsyncThunk, createSlice, type PayloadAction } from '@reduxjs/toolkit';
import { ApiTransport } from '../../core/api/transport';
import { ApiErrorText } from '../../core/api/error-text';
import { readList, toNumber } from '../../core/api/envelope';
import { isRecord } from '../../core/storage/keys';
import type { CartCharge, CheckoutRequest, PosOrder, PosProduct } from './types';

export const PRODUCTS_PATH = '/admin/products?limit=200&status=active';

export interface PosState {
  products: PosProduct[];
  businessName: string;
  availableCharges: CartCharge[];
  loading: boolean;
  checkoutLoading: boolean;
  error: string | null;
}

const initialState: PosState = {
  products: [],
  businessName: 'My Business',
  availableCharges: [],
  loading: true,
  checkoutLoading: false,
  error: null,
};

export interface RefData {
  products: PosProduct[];
  businessName: string;
  availableCharges: CartCharge[];
}

async function bodyOf(response: Response): Promise<unknown> {
  if (!response.ok) return undefined;
  try {
    return await response.json();
  } catch {
    return undefined;
  }
}

const text = (value: unknown) => (typeof value === 'string' && value.trim() !== '' ? value : null);

function chargeOf(record: Record<string, unknown>): CartCharge {
  return {
    id: String(record.id ?? ''),
    name: String(record.name ?? ''),
    amount: toNumber(record.amount) ?? 0,
    type: String(record.type ?? 'fixed'),
    isActive: record.isActive === true,
  };
}

export const fetchRefData = createAsyncThunk<RefData, void, { rejectValue: string }>('admin/pos/fetchRefData', async (_arg, { rejectWithValue }) => {
  try {
    const [products, settings, charges] = await Promise.all([
      ApiTransport(PRODUCTS_PATH).then(bodyOf),
      ApiTransport('/admin/settings').then(bodyOf),
      ApiTransport('/admin/misc-charges').then(bodyOf),
    ]);
    const data = isRecord(settings) && isRecord(settings.data) ? settings.data : {};
    return {
      products: readList<PosProduct>(products),
      businessName: text(data.name) ?? 'My Business',
      availableCharges: readList<Record<string, unknown>>(charges)
        .filter((c) => isRecord(c) && c.isActive === true)
        .map(chargeOf),
    };
  } catch {
    return rejectWithValue('Failed to load POS data');
  }
});

/** A refused checkout; `recorded` is the sale an earlier attempt with the
 *  same key already recorded, when this one came with other lines. */
export interface CheckoutRefusal {
  message: string;
  recorded?: PosOrder;
  /** No answer from the service (refused connection, time-out, a proxy's 5xx): the sale may be made offline. */
  unreachable?: boolean;
}

/** How long a checkout waits for the service before the sale is made offline. */
export const CHECKOUT_TIMEOUT_MS = 10_000;

export function timeoutSignal(ms: number): AbortSignal | undefined {
  return typeof AbortSignal !== 'undefined' && 'timeout' in AbortSignal ? AbortSignal.timeout(ms) : undefined;
}

export const checkout = createAsyncThunk<PosOrder, CheckoutRequest, { rejectValue: CheckoutRefusal }>('admin/pos/checkout', async (request, { rejectWithValue }) => {
  try {
    const { idempotencyKey, ...body } = request;
    const response = await ApiTransport('/admin/pos/checkout', {
      method: 'POST',
      headers: { 'Idempotency-Key': idempotencyKey },
      body: JSON.stringify(body),
      signal: timeoutSignal(CHECKOUT_TIMEOUT_MS),
    });
    if (response.status === 502 || response.status === 503 || response.status === 504)
      return rejectWithValue({ message: 'The service cannot be reached', unreachable: true });
    let parsed: unknown;
    try {
      parsed = await response.json();
    } catch {
      parsed = undefined;
    }
    if (!response.ok) {
      const message = isRecord(parsed) && typeof parsed.message === 'string' && parsed.message ? parsed.message : ApiErrorText(undefined, 'Checkout failed');
      const recorded = response.status === 409 && isRecord(parsed) && isRecord(parsed.data) && parsed.data.id ? (parsed.data as PosOrder) : undefined;
      return rejectWithValue({ message, recorded });
    }
    return (isRecord(parsed) ? parsed.data : undefined) as PosOrder;
  } catch {
    return rejectWithValue({ message: 'The service cannot be reached', unreachable: true });
  }
});

const slice = createSlice({
  name: 'adminPos',
  initialState,
  reducers: {
    setProducts(state, action: PayloadAction<PosProduct[]>) {
      state.products = action.payload;
    },
    /** The local copy, when the service cannot be reached. */
    loadedOffline(state, action: PayloadAction<RefData>) {
      state.products = action.payload.products;
      state.businessName = action.payload.businessName;
      state.availableCharges = action.payload.availableCharges;
      state.loading = false;
      state.error = null;
    },
  },
  extraReducers: (builder) => {
    builder
      .addCase(fetchRefData.pending, (state) => {
        state.loading = true;
        state.error = null;
      })
      .addCase(fetchRefData.fulfilled, (state, action) => {
        state.products = action.payload.products;
        state.businessName = action.payload.businessName;
        state.availableCharges = action.payload.availableCharges;
        state.loading = false;
      })
      .addCase(fetchRefData.rejected, (state, action) => {
        state.loading = false;
        state.error = action.payload ?? 'Error';
      })
      .addCase(checkout.pending, (state) => {
        state.checkoutLoading = true;
      })
      .addCase(checkout.fulfilled, (state) => {
        state.checkoutLoading = false;
      })
      .addCase(checkout.rejected, (state) => {
        state.checkoutLoading = false;
      });
  },
});

export const { setProducts, loadedOffline } = slice.actions;
export const posReducer = slice.reducer;
