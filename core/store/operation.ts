// createOperation: the standard AsyncOperation. It calls ApiTransport with the
// operation's method, path and JSON body; a non-ok answer rejects with the
// fixed failure text (or the body's text where configured); an ok answer
// fulfils with the part of the body the store needs; anything thrown (no
// network, a body that is not JSON) rejects with the failure text.

import { createAsyncThunk, type AsyncThunk } from '@reduxjs/toolkit';
import { ApiTransport } from '../api/transport';
import { ApiErrorText } from '../api/error-text';
import { readList, readPaged, readRecord, type PagedList } from '../api/envelope';

/** Picks the fulfilled value from the parsed body (undefined for an empty body). */
export type ResultPicker<Result, Arg> = (body: unknown, arg: Arg) => Result;

export interface OperationConfig<Result, Arg> {
  /** Store area, "/", verb: "admin/categories/fetch". */
  name: string;
  /** HTTP method; GET when absent. */
  method?: string;
  path: string | ((arg: Arg) => string);
  /** The record sent as JSON; no body when absent. */
  body?: (arg: Arg) => unknown;
  headers?: (arg: Arg) => HeadersInit | undefined;
  /** Fixed rejection text, such as "Failed to load categories". */
  failure: string;
  /**
   * Read the error body and reject with its text: true uses ApiErrorText with
   * the failure as fallback; a function chooses the text itself.
   */
  bodyMessage?: boolean | ((body: unknown, failure: string) => string);
  /** Reject with the thrown error's own message instead of the failure text. */
  thrownMessage?: boolean;
  /** The rejection when the request itself fails (no answer at all), such as "Network error"; the failure text otherwise. */
  networkFailure?: string;
  result: ResultPicker<Result, NoInfer<Arg>>;
}

export type Operation<Result, Arg> = AsyncThunk<Result, Arg, { rejectValue: string }>;

/** `data` as a list; the empty list when absent. */
export const asList =
  <T>(): ResultPicker<T[], unknown> =>
  (body) =>
    readList<T>(body);

/** The page's records and counts from paging form (a), (b) or (c). */
export const asPage =
  <T>(): ResultPicker<PagedList<T>, unknown> =>
  (body) =>
    readPaged<T>(body);

/** The returned record in `data`. */
export const asRecord =
  <T>(): ResultPicker<T, unknown> =>
  (body) =>
    readRecord<T>(body);

/** The id that was deleted (the operation's argument). */
export const asDeletedId =
  <Id extends string | number>(): ResultPicker<Id, Id> =>
  (_body, id) =>
    id;

async function readBody(response: Response): Promise<unknown> {
  const text = await response.text();
  return text.trim() === '' ? undefined : (JSON.parse(text) as unknown);
}

async function readErrorBody(response: Response): Promise<unknown> {
  try {
    return await readBody(response);
  } catch {
    return undefined;
  }
}

export function createOperation<Result, Arg = void>(config: OperationConfig<Result, Arg>): Operation<Result, Arg> {
  const { name, method, path, body, headers, failure, bodyMessage, thrownMessage, networkFailure, result } = config;
  return createAsyncThunk<Result, Arg, { rejectValue: string }>(name, async (arg, { rejectWithValue }) => {
    try {
      let response: Response;
      try {
        response = await ApiTransport(typeof path === 'function' ? path(arg) : path, {
          method: method ?? 'GET',
          ...(body ? { body: JSON.stringify(body(arg)) } : {}),
          ...(headers ? { headers: headers(arg) } : {}),
        });
      } catch (error) {
        if (networkFailure) return rejectWithValue(networkFailure);
        throw error;
      }
      if (!response.ok) {
        if (!bodyMessage) return rejectWithValue(failure);
        const errorBody = await readErrorBody(response);
        const text = bodyMessage === true ? ApiErrorText(errorBody, failure) : bodyMessage(errorBody, failure);
        return rejectWithValue(text || failure);
      }
      return result(await readBody(response), arg);
    } catch (error) {
      if (thrownMessage && error instanceof Error && error.message) return rejectWithValue(error.message);
      return rejectWithValue(failure);
    }
  });
}
