// The operations and state every reference list shares: fetch (optionally
// with a search) and create, update and delete against "/admin/<path>", and
// a DomainStore with `items`, `loading`, `actionLoading` and `error`.

import { createSlice, type ActionReducerMapBuilder, type Draft, type SliceCaseReducers, type ValidateSliceCaseReducers } from '@reduxjs/toolkit';
import { withQuery } from '../../core/api/query';
import { isRecord } from '../../core/storage/keys';
import { addAction, addLoad, type AnyOperation } from '../../core/store/list-store';
import { asList, createOperation, type Operation } from '../../core/store/operation';

export interface ReferenceState<T> {
  items: T[];
  loading: boolean;
  actionLoading: boolean;
  error: string | null;
}

export function referenceState<T>(): ReferenceState<T> {
  return { items: [], loading: false, actionLoading: false, error: null };
}

/** The reply's `error`, else its `message`, else the fixed text. */
export function serviceText(body: unknown, fallback: string): string {
  if (!isRecord(body)) return fallback;
  for (const key of ['error', 'message'] as const) {
    const value = body[key];
    if (typeof value === 'string' && value.trim()) return value.trim();
  }
  return fallback;
}

export interface CrudFailures {
  fetch: string;
  create: string;
  update: string;
  delete: string;
}

export interface CrudOperations<T, Body> {
  fetch: Operation<T[], string | undefined | void>;
  create: Operation<unknown, Body>;
  update: Operation<unknown, { id: string; body: Partial<Body> }>;
  remove: Operation<string, string>;
}

/**
 * The four operations of a list under "/admin/<path>", named
 * "admin/<area>/fetch" etc. `preferServiceText` rejects the changes with the
 * service's text when it sends one.
 */
export function crudOperations<T, Body>(
  area: string,
  path: string,
  failures: CrudFailures,
  preferServiceText = false,
): CrudOperations<T, Body> {
  const base = `/admin/${path}`;
  const bodyMessage = preferServiceText ? serviceText : undefined;
  return {
    fetch: createOperation<T[], string | undefined | void>({
      name: `admin/${area}/fetch`,
      path: (search) => withQuery(base, { search: typeof search === 'string' ? search : undefined }),
      failure: failures.fetch,
      result: asList<T>(),
    }),
    create: createOperation<unknown, Body>({
      name: `admin/${area}/create`,
      method: 'POST',
      path: base,
      body: (body) => body,
      failure: failures.create,
      bodyMessage,
      result: (body) => body,
    }),
    update: createOperation<unknown, { id: string; body: Partial<Body> }>({
      name: `admin/${area}/update`,
      method: 'PATCH',
      path: ({ id }) => `${base}/${id}`,
      body: ({ body }) => body,
      failure: failures.update,
      bodyMessage,
      result: (body) => body,
    }),
    remove: createOperation<string, string>({
      name: `admin/${area}/delete`,
      method: 'DELETE',
      path: (id) => `${base}/${id}`,
      failure: failures.delete,
      bodyMessage,
      result: (_body, id) => id,
    }),
  };
}

/**
 * A reference DomainStore: `fetch` fills `items`; the `actions` only move
 * `actionLoading` (the view reloads after a change) unless `extraReducers`
 * handles them otherwise.
 */
export function referenceStore<T, Extra extends object = object, CR extends SliceCaseReducers<ReferenceState<T> & Extra> = SliceCaseReducers<ReferenceState<T> & Extra>>(config: {
  name: string;
  fetch: AnyOperation;
  actions?: AnyOperation[];
  extra?: Extra;
  reducers?: CR;
  extraReducers?: (builder: ActionReducerMapBuilder<ReferenceState<T> & Extra>) => void;
}) {
  type S = ReferenceState<T> & Extra;
  return createSlice({
    name: config.name,
    initialState: { ...referenceState<T>(), ...(config.extra ?? {}) } as S,
    reducers: (config.reducers ?? {}) as ValidateSliceCaseReducers<S, CR>,
    extraReducers: (builder) => {
      addLoad<S, T[]>(builder, config.fetch, (state, items) => {
        (state as Draft<ReferenceState<T>>).items = items as Draft<T>[];
      });
      for (const action of config.actions ?? []) addAction<S, unknown>(builder, action);
      config.extraReducers?.(builder);
    },
  });
}
