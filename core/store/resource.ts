// The store half of the declared-resource kit: the operations of a record
// list (fetch, optionally with a search, and create, update and delete
// against the admin path of the list), a DomainStore with `items`, `loading`,
// `actionLoading` and `error`, and the pieces a change body is built from.

import { createSlice, type ActionReducerMapBuilder, type Draft, type SliceCaseReducers, type ValidateSliceCaseReducers } from '@reduxjs/toolkit';
import { withQuery } from '../api/query';
import { isRecord } from '../storage/keys';
import { addAction, addLoad, type AnyOperation } from './list-store';
import { asList, createOperation, type Operation } from './operation';

export interface ResourceState<T> {
  items: T[];
  loading: boolean;
  actionLoading: boolean;
  error: string | null;
}

export function resourceState<T>(): ResourceState<T> {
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

export interface ResourceFailures {
  fetch: string;
  create: string;
  update: string;
  delete: string;
}

export interface ResourceOperations<T, Body> {
  fetch: Operation<T[], string | undefined | void>;
  create: Operation<unknown, Body>;
  update: Operation<unknown, { id: string; body: Partial<Body> }>;
  remove: Operation<string, string>;
}

/**
 * The four operations of a list under the admin path `path`, named
 * "admin/<area>/fetch" etc. `preferServiceText` rejects the changes with the
 * service's text when it sends one.
 */
export function resourceOperations<T, Body>(
  area: string,
  path: string,
  failures: ResourceFailures,
  preferServiceText = false,
): ResourceOperations<T, Body> {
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
 * A resource DomainStore: `fetch` fills `items`; the `actions` only move
 * `actionLoading` (the view reloads after a change) unless `extraReducers`
 * handles them otherwise.
 */
export function resourceStore<T, Extra extends object = object, CR extends SliceCaseReducers<ResourceState<T> & Extra> = SliceCaseReducers<ResourceState<T> & Extra>>(config: {
  name: string;
  fetch: AnyOperation;
  actions?: AnyOperation[];
  extra?: Extra;
  reducers?: CR;
  extraReducers?: (builder: ActionReducerMapBuilder<ResourceState<T> & Extra>) => void;
}) {
  type S = ResourceState<T> & Extra;
  return createSlice({
    name: config.name,
    initialState: { ...resourceState<T>(), ...(config.extra ?? {}) } as S,
    reducers: (config.reducers ?? {}) as ValidateSliceCaseReducers<S, CR>,
    extraReducers: (builder) => {
      addLoad<S, T[]>(builder, config.fetch, (state, items) => {
        (state as Draft<ResourceState<T>>).items = items as Draft<T>[];
      });
      for (const action of config.actions ?? []) addAction<S, unknown>(builder, action);
      config.extraReducers?.(builder);
    },
  });
}

/** `text` trimmed, or undefined when blank (optional fields are left out). */
export function optional(text: string | null | undefined): string | undefined {
  const trimmed = (text ?? '').trim();
  return trimmed ? trimmed : undefined;
}

/** An object without its undefined fields. */
export function compact<T extends Record<string, unknown>>(record: T): T {
  return Object.fromEntries(Object.entries(record).filter(([, v]) => v !== undefined)) as T;
}

/**
 * The body of a save: a create leaves blank optional fields (undefined) out;
 * an edit sends them as null, which clears them on the service, where a
 * field left out stays as it is.
 */
export function changeBody<T extends Record<string, unknown>>(record: T, editing: boolean): Nullable<T> {
  if (!editing) return compact(record) as Nullable<T>;
  return Object.fromEntries(Object.entries(record).map(([key, value]) => [key, value === undefined ? null : value])) as Nullable<T>;
}

/** `T` with its optional fields also accepting null (cleared). */
export type Nullable<T> = { [K in keyof T]: undefined extends T[K] ? T[K] | null : T[K] };
