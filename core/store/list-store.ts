// createListStore: a DomainStore with the standard list state and the standard
// handling of its operations' outcomes, so a domain declares its store in a
// few lines. addLoad and addAction give stores of another shape the same
// flag and error handling.

import {
  createSlice,
  type ActionReducerMapBuilder,
  type AsyncThunk,
  type Draft,
  type PayloadAction,
  type SliceCaseReducers,
  type ValidateSliceCaseReducers,
} from '@reduxjs/toolkit';
import type { PagedList } from '../api/envelope';

export type RecordId = string | number;

export interface ListState<T> {
  items: T[];
  total: number;
  /** The total is the service's count bound and more rows match (shown as "10,000+"). */
  totalCapped?: boolean;
  page: number;
  loading: boolean;
  actionLoading: boolean;
  error: string | null;
}

export function listState<T>(): ListState<T> {
  return { items: [], total: 0, page: 1, loading: false, actionLoading: false, error: null };
}

// Any operation: only its three outcome action types are used here.
export type AnyOperation = AsyncThunk<any, any, { rejectValue: any }>;

interface RejectedAction {
  payload?: unknown;
  error: { message?: string };
}

/** The rejection text of an operation: its message, else the store's default. */
export function rejectionMessage(action: RejectedAction, fallback: string): string {
  if (typeof action.payload === 'string' && action.payload) return action.payload;
  return action.error.message || fallback;
}

type FlagState = { error: string | null };

/**
 * A load: pending sets `flag` and clears error; fulfilled clears the flag and
 * calls apply; rejected clears the flag and sets error.
 */
export function addLoad<S extends FlagState, Result>(
  builder: ActionReducerMapBuilder<S>,
  operation: AnyOperation,
  apply?: (state: Draft<S>, result: Result) => void,
  options: { flag?: keyof S & string; defaultError?: string } = {},
): void {
  const flag = options.flag ?? 'loading';
  const defaultError = options.defaultError ?? 'Error';
  builder
    .addCase(operation.pending, (state) => {
      setFlag(state, flag, true);
      state.error = null;
    })
    .addCase(operation.fulfilled, (state, action: PayloadAction<Result>) => {
      setFlag(state, flag, false);
      apply?.(state, action.payload);
    })
    .addCase(operation.rejected, (state, action) => {
      setFlag(state, flag, false);
      state.error = rejectionMessage(action as RejectedAction, defaultError);
    });
}

/**
 * An action (create, update, delete): pending sets `flag` and clears error;
 * fulfilled clears the flag and calls apply; rejected only clears the flag
 * (the view shows the rejection).
 */
export function addAction<S extends FlagState, Result>(
  builder: ActionReducerMapBuilder<S>,
  operation: AnyOperation,
  apply?: (state: Draft<S>, result: Result) => void,
  options: { flag?: keyof S & string } = {},
): void {
  const flag = options.flag ?? 'actionLoading';
  builder
    .addCase(operation.pending, (state) => {
      setFlag(state, flag, true);
      state.error = null;
    })
    .addCase(operation.fulfilled, (state, action: PayloadAction<Result>) => {
      setFlag(state, flag, false);
      apply?.(state, action.payload);
    })
    .addCase(operation.rejected, (state) => {
      setFlag(state, flag, false);
    });
}

function setFlag<S>(state: Draft<S>, flag: string, value: boolean): void {
  (state as Record<string, unknown>)[flag] = value;
}

/** Puts a list load's result into the state: a plain list or a page with its counts. */
export function applyList<T>(state: Draft<ListState<T>>, result: T[] | PagedList<T>): void {
  if (Array.isArray(result)) {
    state.items = result as Draft<T>[];
    state.total = result.length;
    state.totalCapped = false;
    return;
  }
  state.items = result.items as Draft<T>[];
  state.total = result.total;
  state.totalCapped = result.totalCapped === true;
  if (result.page !== undefined) state.page = result.page;
}

function sameId(a: unknown, b: RecordId): boolean {
  return typeof a === 'object' && a !== null && String((a as { id?: unknown }).id) === String(b);
}

export interface ListStoreConfig<T, Extra extends object, CR extends SliceCaseReducers<ListState<T> & Extra>> {
  /** Store name, such as "admin/categories". */
  name: string;
  /** Fields beside the standard list state. */
  extra?: Extra;
  /** Default rejection text of loads. */
  defaultError?: string;
  /** Loads whose result (list or page) replaces the list. */
  loads?: AnyOperation[];
  /** Creates whose returned record is inserted (first, or last with insertAt "end"). */
  creates?: AnyOperation[];
  /** Updates whose returned record replaces the one with its id. */
  updates?: AnyOperation[];
  /** Deletes whose result (the id) removes that record. */
  deletes?: AnyOperation[];
  /** Other actions: only the action flag changes. */
  actions?: AnyOperation[];
  insertAt?: 'start' | 'end';
  reducers?: ValidateSliceCaseReducers<ListState<T> & Extra, CR>;
  /** Further outcome handling for operations of another shape. */
  extraReducers?: (builder: ActionReducerMapBuilder<ListState<T> & Extra>) => void;
}

export function createListStore<
  T,
  Extra extends object = object,
  CR extends SliceCaseReducers<ListState<T> & Extra> = SliceCaseReducers<ListState<T> & Extra>,
>(config: ListStoreConfig<T, Extra, CR>) {
  type S = ListState<T> & Extra;
  const { defaultError = 'Error', insertAt = 'start' } = config;
  const initialState = { ...listState<T>(), ...(config.extra ?? {}) } as S;

  return createSlice({
    name: config.name,
    initialState,
    reducers: (config.reducers ?? {}) as ValidateSliceCaseReducers<S, CR>,
    extraReducers: (builder) => {
      for (const load of config.loads ?? []) {
        addLoad<S, T[] | PagedList<T>>(builder, load, (state, result) => applyList<T>(state as Draft<ListState<T>>, result), {
          defaultError,
        });
      }
      for (const create of config.creates ?? []) {
        addAction<S, T>(builder, create, (state, record) => {
          const list = state as Draft<ListState<T>>;
          if (record === undefined || record === null) return;
          if (insertAt === 'end') list.items.push(record as Draft<T>);
          else list.items.unshift(record as Draft<T>);
          list.total += 1;
        });
      }
      for (const update of config.updates ?? []) {
        addAction<S, T>(builder, update, (state, record) => {
          const list = state as Draft<ListState<T>>;
          const id = (record as { id?: RecordId } | undefined)?.id;
          if (id === undefined) return;
          const index = list.items.findIndex((item) => sameId(item, id));
          if (index >= 0) list.items[index] = record as Draft<T>;
        });
      }
      for (const remove of config.deletes ?? []) {
        addAction<S, RecordId>(builder, remove, (state, id) => {
          const list = state as Draft<ListState<T>>;
          const before = list.items.length;
          list.items = list.items.filter((item) => !sameId(item, id));
          list.total = Math.max(0, list.total - (before - list.items.length));
        });
      }
      for (const action of config.actions ?? []) addAction<S, unknown>(builder, action);
      config.extraReducers?.(builder);
    },
  });
}
