// ApiTransport and ApiUpload: the only way to the REST service. They add the
// bearer token and, for ApiTransport, the active branch header; a 401 answer
// to ApiTransport clears local storage and reloads the interface at "/login".
// A 403 "Branch not accessible" to the stored branch's header (the branch was
// removed) drops that branch and tells the onBranchRefused listeners.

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

/** The service's answer to a branch header it does not accept. */
export const BranchRefusedMessage = 'Branch not accessible';

type BranchRefusedListener = (branchId: string) => void;
const branchRefusedListeners = new Set<BranchRefusedListener>();

/** Calls `listener` with the id of each stored branch the service refused; returns the unsubscribe. */
export function onBranchRefused(listener: BranchRefusedListener): () => void {
  branchRefusedListeners.add(listener);
  return () => branchRefusedListeners.delete(listener);
}

async function refusedMessage(response: Response): Promise<unknown> {
  try {
    const body: unknown = await response.clone().json();
    return isRecord(body) ? body.message : undefined;
  } catch {
    return undefined;
  }
}

/** Forgets the stored branch `branchId` when `response` refuses it. */
async function forgetRefusedBranch(response: Response, branchId: string): Promise<void> {
  if ((await refusedMessage(response)) !== BranchRefusedMessage) return;
  if (activeBranchId() !== branchId) return;
  localStorage.removeItem(StorageKeys.activeBranch);
  for (const listener of branchRefusedListeners) listener(branchId);
}

function storedToken(): string | null {
  return localStorage.getItem(StorageKeys.accessToken);
}

let sessionEnded: () => void = () => undefined;

/** What runs when an answer is 401, before the sign-in page opens (the AppStore's reset). */
export function setSessionEndHandler(handler: () => void): void {
  sessionEnded = handler;
}

/** Sends one request; the response is returned whatever its status. */
export async function ApiTransport(path: string, options: ApiRequestOptions = {}): Promise<Response> {
  const { headers: callerHeaders, skipContentType, ...init } = options;
  const headers = new Headers();
  if (!skipContentType) headers.set('Content-Type', 'application/json');
  new Headers(callerHeaders).forEach((value, name) => headers.set(name, value));

  const token = storedToken();
  if (token) headers.set('Authorization', `Bearer ${token}`);

  const stored = headers.has('X-Branch-Id') ? null : activeBranchId();
  if (stored !== null) headers.set('X-Branch-Id', stored);

  const response = await fetch(apiAddress(path), { ...init, headers });
  if (response.status === 401) {
    localStorage.clear();
    sessionEnded();
    window.location.assign('/login');
  } else if (response.status === 403 && stored !== null) {
    await forgetRefusedBranch(response, stored);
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
