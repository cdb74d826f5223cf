// The sales report's entries a page at a time from the service, narrowed
// there by type, customer or tax: the pages the Invoices and Taxes tabs
// show, the customer names their filters offer, and every entry for the
// CSV export.

import { useEffect, useState } from 'react';
import { ApiTransport } from '../../core/api/transport';
import { withQuery } from '../../core/api/query';
import { isRecord } from '../../core/storage/keys';
import type { EntriesPage, EntryFigures, ReportInvoice } from './types';

export interface EntryQuery {
  period: string;
  type?: string;
  customer?: string;
  taxable?: boolean;
}

/** The most entries one request asks for (the service's page limit). */
export const ExportPage = 2000;

async function body(path: string): Promise<unknown> {
  const response = await ApiTransport(path);
  if (!response.ok) throw new Error(`${response.status}`);
  const json: unknown = await response.json();
  return isRecord(json) && 'data' in json ? json.data : json;
}

/** One page of entries after `after` (from the start without it). */
export async function fetchEntries(query: EntryQuery, limit: number, after?: string): Promise<EntriesPage> {
  const data = await body(
    withQuery('/admin/reports/sales/entries', {
      period: query.period,
      type: query.type,
      customer: query.customer,
      taxable: query.taxable ? 1 : undefined,
      limit,
      after,
    }),
  );
  const page = isRecord(data) ? data : {};
  return {
    entries: Array.isArray(page.entries) ? (page.entries as ReportInvoice[]) : [],
    next: typeof page.next === 'string' ? page.next : null,
    figures: isRecord(page.figures) ? (page.figures as unknown as EntryFigures) : undefined,
  };
}

/** The names of the customers with entries in the period (taxable ones only when asked), sorted. */
export async function fetchCustomerNames(period: string, taxable = false): Promise<string[]> {
  const data = await body(withQuery('/admin/reports/sales/customers', { period, taxable: taxable ? 1 : undefined }));
  return Array.isArray(data) ? data.filter((n): n is string => typeof n === 'string') : [];
}

/** Every entry the query keeps, page after page. */
export async function allEntries(query: EntryQuery): Promise<ReportInvoice[]> {
  const out: ReportInvoice[] = [];
  let after: string | undefined;
  for (;;) {
    const page = await fetchEntries(query, ExportPage, after);
    out.push(...page.entries);
    if (!page.next) return out;
    after = page.next;
  }
}

/** Customer names for a filter, reloaded when the period changes. */
export function useCustomerNames(period: string, taxable = false): string[] {
  const [names, setNames] = useState<string[]>([]);
  useEffect(() => {
    let live = true;
    fetchCustomerNames(period, taxable)
      .then((n) => live && setNames(n))
      .catch(() => live && setNames([]));
    return () => {
      live = false;
    };
  }, [period, taxable]);
  return names;
}

export interface EntryPages {
  entries: ReportInvoice[];
  /** What the whole filtered list adds up to, once its first page arrived. */
  figures: EntryFigures | null;
  loading: boolean;
  error: string | null;
  /** 0 for the newest page. */
  index: number;
  older: (() => void) | null;
  newer: (() => void) | null;
}

/**
 * Pages of `limit` entries of `query`, newest first; `first`, when given,
 * is the first page already in hand (the report's own entries). A new
 * query starts again at its first page.
 */
export function useEntryPages(query: EntryQuery, limit: number, first?: { entries: ReportInvoice[]; next: string | null }): EntryPages {
  const key = JSON.stringify(query);
  const [starts, setStarts] = useState<(string | undefined)[]>([undefined]);
  const [index, setIndex] = useState(0);
  const [page, setPage] = useState<EntriesPage | null>(null);
  const [figures, setFigures] = useState<EntryFigures | null>(null);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    setStarts([undefined]);
    setIndex(0);
    setFigures(null);
  }, [key]);

  const start = starts[index];
  const useFirst = index === 0 && first !== undefined;
  useEffect(() => {
    if (useFirst) {
      setPage({ entries: first.entries, next: first.next });
      setError(null);
      return;
    }
    let live = true;
    setLoading(true);
    fetchEntries(JSON.parse(key) as EntryQuery, limit, start)
      .then((p) => {
        if (!live) return;
        setPage(p);
        if (p.figures) setFigures(p.figures);
        setError(null);
      })
      .catch(() => live && setError('Failed to load entries'))
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
    // `first` stands for the report it came with, which `key` and `useFirst` follow.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key, limit, start, useFirst, first?.entries]);

  const next = page?.next ?? null;
  return {
    entries: page?.entries ?? [],
    figures,
    loading,
    error,
    index,
    older: next
      ? () => {
          setStarts((s) => [...s.slice(0, index + 1), next]);
          setIndex(index + 1);
        }
      : null,
    newer: index > 0 ? () => setIndex(index - 1) : null,
  };
}
