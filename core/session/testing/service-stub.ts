// Test double of the REST service at the fetch boundary: answers by
// "METHOD /path" (query left out) and records every request sent.

import { vi } from 'vitest';
import { ApiBaseUrl } from '../../api/base-url';

export type StubAnswer = { status?: number; statusText?: string; body?: unknown } | Error;
/** A fixed answer, or one made from the request. */
export type StubReply = StubAnswer | ((request: SentRequest) => StubAnswer);

export interface SentRequest {
  method: string;
  path: string;
  query: URLSearchParams;
  headers: Headers;
  /** Parsed JSON body, the FormData of an upload, or undefined. */
  body: unknown;
}

function respond(answer: StubAnswer): Promise<Response> {
  if (answer instanceof Error) return Promise.reject(answer);
  const { status = 200, statusText = '', body } = answer;
  const text = body === undefined ? '' : typeof body === 'string' ? body : JSON.stringify(body);
  return Promise.resolve(new Response(text, { status, statusText }));
}

/**
 * Stubs fetch. An answer list is used in order, its last entry repeating; a
 * request without an answer gets 404.
 */
export function stubService(answers: Record<string, StubReply | StubReply[]> = {}) {
  const table = new Map(Object.entries(answers).map(([key, value]) => [key, Array.isArray(value) ? [...value] : [value]]));
  const calls: SentRequest[] = [];
  const fetchStub = vi.fn(async (input: RequestInfo | URL, init: RequestInit = {}) => {
    const address = new URL(String(input));
    const path = address.href.startsWith(ApiBaseUrl) ? address.pathname.slice(new URL(ApiBaseUrl).pathname.length) : address.pathname;
    const method = (init.method ?? 'GET').toUpperCase();
    const raw = init.body;
    const body = typeof raw === 'string' ? (JSON.parse(raw) as unknown) : (raw ?? undefined);
    const request: SentRequest = { method, path, query: address.searchParams, headers: new Headers(init.headers), body };
    calls.push(request);
    const queue = table.get(`${method} ${path}`);
    if (!queue) return respond({ status: 404, body: { message: `No answer for ${method} ${path}` } });
    const reply = queue.length > 1 ? queue.shift()! : queue[0];
    return respond(typeof reply === 'function' ? reply(request) : reply);
  });
  vi.stubGlobal('fetch', fetchStub);
  return {
    calls,
    /** The requests sent to "METHOD /path". */
    sent: (key: string) => calls.filter((call) => `${call.method} ${call.path}` === key),
    /** Sets or replaces the answers of "METHOD /path". */
    answer: (key: string, value: StubReply | StubReply[]) => table.set(key, Array.isArray(value) ? [...value] : [value]),
  };
}
