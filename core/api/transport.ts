// ApiTransport and ApiUpload: the only way to the REST service. They add the
// bearer token and, for ApiTransport, the active branch header; a 401 answer
// to ApiTransport clears local storage and reloads the interface at "/login".

import { StorageKeys, isRecord, readStoredJson } from '../storage/keys';
import { ApiBaseUrl } from './base-url';

export interface ApiRequestOptions extends Omit<RequestInit, 'method' | 'headers'> {
  method?: string;
  headers?: HeadersInit;
  /** Leave out the JSON content type (multipart bodies). */
  skipContentType?: boolean;
}

/** ApiBaseUrl followed by path, with one "/" between them. */
export function apiAddress(path: string): string {
  return path.startsWith('/') ? `${ApiBaseUrl}${path}` : `${ApiBaseUrl}/${path}`;
}

/** The id to send as "X-Branch-Id": none for no record, invalid JSON or the main location. */
export function activeBranchId(): string | null {
  const branch = readStoredJson(StorageKeys.activeBranch);
  if (!isRecord(branch) || branch.isMain === true) return null;
  const id = branch.id;
  if (id === undefined || id === null || id === '') return null;
  return String(id);
}

function storedToken(): string | null {
  return localStorage.getItem(StorageKeys.accessToken);
}

/** Sends one request; the response is returned whatever its status. */
export async function ApiTransport(path: string, options: ApiRequestOptions = {}): Promise<Response> {
  const { headers: callerHeaders, skipContentType, ...init } = options;
  const headers = new Headers();
  if (!skipContentType) headers.set('Content-Type', 'application/json');
  new Headers(callerHeaders).forEach((value, name) => headers.set(name, value));

  const token = storedToken();
  if (token) headers.set('Authorization', `Bearer ${token}`);

  const branchId = activeBranchId();
  if (branchId !== null && !headers.has('X-Branch-Id')) headers.set('X-Branch-Id', branchId);

  const response = await fetch(apiAddress(path), { ...init, headers });
  if (response.status === 401) {
    localStorage.clear();
    window.location.assign('/login');
  }
  return response;
}

/**
 * Posts one file as multipart/form-data under "file". Only "Authorization" is
 * set: the browser adds the content type with its boundary, and uploads carry
 * no branch header. The status is left to the caller.
 */
export async function ApiUpload(path: string, file: Blob): Promise<Response> {
  const body = new FormData();
  body.append('file', file);
  const headers = new Headers();
  const token = storedToken();
  if (token) headers.set('Authorization', `Bearer ${token}`);
  return fetch(apiAddress(path), { method: 'POST', body, headers });
}
