// Readers of the service's success envelopes: the list in `data`, the record
// in `data`, and the three paging forms, normalised to one PagedList:
//   (a) { data: [...], total, ...aggregates }
//   (b) { data: { data: [...], total, ...aggregates } }
//   (c) { data: [...], pagination: { page, limit, total, totalPages } }

import { isRecord } from '../storage/keys';

export interface PagedList<T> {
  items: T[];
  total: number;
  page?: number;
  limit?: number;
  totalPages?: number;
  /** The service stopped counting at `total` (its count bound); more rows match. */
  totalCapped?: boolean;
  /** Further fields beside the records (aggregates such as sums and counts). */
  extra: Record<string, unknown>;
}

const ENVELOPE_FIELDS = new Set(['data', 'total', 'page', 'limit', 'totalPages', 'pagination', 'message', 'success', 'totalCapped']);

/** A number from a number or a decimal text; undefined otherwise. */
export function toNumber(value: unknown): number | undefined {
  if (typeof value === 'number') return Number.isFinite(value) ? value : undefined;
  if (typeof value === 'string' && value.trim() !== '') {
    const parsed = Number(value);
    return Number.isFinite(parsed) ? parsed : undefined;
  }
  return undefined;
}

/** `data` when it is a list, else the empty list. */
export function readList<T>(body: unknown): T[] {
  return isRecord(body) && Array.isArray(body.data) ? (body.data as T[]) : [];
}

/** `data` of the body (the created, updated or loaded record). */
export function readRecord<T>(body: unknown): T {
  return (isRecord(body) ? body.data : undefined) as T;
}

function extraFields(source: Record<string, unknown>): Record<string, unknown> {
  return Object.fromEntries(Object.entries(source).filter(([name]) => !ENVELOPE_FIELDS.has(name)));
}

function paging<T>(items: T[], source: Record<string, unknown>, extra: Record<string, unknown>): PagedList<T> {
  const list: PagedList<T> = { items, total: toNumber(source.total) ?? items.length, extra };
  const page = toNumber(source.page);
  const limit = toNumber(source.limit);
  const totalPages = toNumber(source.totalPages);
  if (page !== undefined) list.page = page;
  if (limit !== undefined) list.limit = limit;
  if (totalPages !== undefined) list.totalPages = totalPages;
  if (source.totalCapped === true || extra.totalCapped === true) list.totalCapped = true;
  return list;
}

/** The page of records and its counts from whichever paging form the body uses. */
export function readPaged<T>(body: unknown): PagedList<T> {
  if (!isRecord(body)) return { items: [], total: 0, extra: {} };
  const { data } = body;
  if (Array.isArray(data)) {
    if (isRecord(body.pagination)) return paging(data as T[], body.pagination, extraFields(body));
    return paging(data as T[], body, extraFields(body));
  }
  if (isRecord(data) && Array.isArray(data.data)) {
    return paging(data.data as T[], data, extraFields(data));
  }
  return { items: [], total: 0, extra: extraFields(body) };
}
