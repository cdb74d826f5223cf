// MultiBranchView ("/admin/multi-branch-view"): revenue, orders, staff and
// products of every branch from GET "/admin/branches/consolidated", with the
// totals, each branch's share of the revenue, and a CSV export of the table.

import { useEffect, useState } from 'react';
import { Building2, Download, Loader2, ShoppingCart, Users, Wallet } from 'lucide-react';
import { ApiTransport } from '../api/transport';
import { readList, toNumber } from '../api/envelope';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { CsvExport } from '../widgets/CsvExport';
import type { BranchStats } from './types';
import { PermissionGuard } from '../portals/guards';

export interface BranchFigures {
  id: string;
  name: string;
  email?: string | null;
  status?: string | null;
  revenue: number;
  orders: number;
  staff: number;
  products: number;
  /** Revenue ÷ total revenue × 100, one decimal: "12.5". */
  share: string;
}

export interface BranchSummary {
  branches: BranchFigures[];
  revenue: number;
  orders: number;
  staff: number;
}

/** The figures of each branch as numbers, their totals and each branch's revenue share. */
export function summarise(list: readonly BranchStats[]): BranchSummary {
  const figures = list.map((stats) => ({
    id: String(stats.id),
    name: stats.name,
    email: stats.email,
    status: stats.status,
    revenue: toNumber(stats.revenue) ?? 0,
    orders: toNumber(stats.orders) ?? 0,
    staff: toNumber(stats.staff) ?? 0,
    products: toNumber(stats.products) ?? 0,
  }));
  const sum = (pick: (entry: (typeof figures)[number]) => number) => figures.reduce((total, entry) => total + pick(entry), 0);
  const revenue = sum((entry) => entry.revenue);
  return {
    branches: figures.map((entry) => ({ ...entry, share: (revenue > 0 ? (entry.revenue / revenue) * 100 : 0).toFixed(1) })),
    revenue,
    orders: sum((entry) => entry.orders),
    staff: sum((entry) => entry.staff),
  };
}

/** The rows of the "branches" CSV. */
export function branchesCsvRows(summary: BranchSummary): (string | number)[][] {
  return summary.branches.map((entry) => [
    entry.name,
    entry.email ?? '',
    entry.status ?? '',
    entry.revenue,
    `${entry.share}%`,
    entry.orders,
    entry.staff,
    entry.products,
  ]);
}

export const BranchesCsvHeader = ['Name', 'Email', 'Status', 'Revenue', 'Share', 'Orders', 'Staff', 'Products'] as const;

const grouped = (value: number) => value.toLocaleString('en-US');

function Tile({ label, value, icon: Icon }: { label: string; value: string; icon: typeof Wallet }) {
  return (
    <div className="flex items-center gap-4 rounded-xl border border-gray-200 bg-white p-5 shadow-sm dark:border-gray-700 dark:bg-gray-900">
      <span className="flex h-10 w-10 items-center justify-center rounded-lg bg-blue-50 text-blue-600 dark:bg-blue-900/40 dark:text-blue-300">
        <Icon aria-hidden="true" className="h-5 w-5" />
      </span>
      <div>
        <p className="text-sm text-gray-500 dark:text-gray-400">{label}</p>
        <p className="text-xl font-semibold text-gray-900 dark:text-gray-100">{value}</p>
      </div>
    </div>
  );
}

function Figure({ label, value }: { label: string; value: string }) {
  return (
    <div>
      <dt className="text-xs text-gray-500 dark:text-gray-400">{label}</dt>
      <dd className="font-medium text-gray-900 dark:text-gray-100">{value}</dd>
    </div>
  );
}

function MultiBranch() {
  const { symbol } = useCurrency();
  const [list, setList] = useState<BranchStats[] | null>(null);

  useEffect(() => {
    let open = true;
    const load = async () => {
      try {
        const response = await ApiTransport('/admin/branches/consolidated');
        return response.ok ? readList<BranchStats>(await response.json()) : [];
      } catch {
        return [];
      }
    };
    void load().then((loaded) => {
      if (open) setList(loaded);
    });
    return () => {
      open = false;
    };
  }, []);

  const summary = summarise(list ?? []);

  return (
    <div className="space-y-6 p-6">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold text-gray-900 dark:text-gray-100">Multi-Branch View</h1>
          <p className="text-sm text-gray-500 dark:text-gray-400">Performance breakdown by branch</p>
        </div>
        <button
          type="button"
          disabled={summary.branches.length === 0}
          onClick={() => CsvExport('branches', BranchesCsvHeader, branchesCsvRows(summary))}
          className="inline-flex items-center gap-2 rounded-lg border border-gray-300 px-3 py-1.5 text-sm font-medium text-gray-700 hover:bg-gray-50 disabled:opacity-50 dark:border-gray-600 dark:text-gray-200 dark:hover:bg-gray-800"
        >
          <Download aria-hidden="true" className="h-4 w-4" />
          Export
        </button>
      </div>

      {list === null ? (
        <div className="flex justify-center py-16" role="status" aria-label="Loading">
          <Loader2 aria-hidden="true" className="h-8 w-8 animate-spin text-blue-600" />
        </div>
      ) : (
        <>
          <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-4">
            <Tile label="Total Branches" value={String(summary.branches.length)} icon={Building2} />
            <Tile label="Total Revenue" value={`${symbol}${grouped(summary.revenue)}`} icon={Wallet} />
            <Tile label="Total Orders" value={grouped(summary.orders)} icon={ShoppingCart} />
            <Tile label="Total Staff" value={grouped(summary.staff)} icon={Users} />
          </div>
          {summary.branches.length === 0 ? (
            <p className="py-10 text-center text-sm text-gray-500 dark:text-gray-400">No branches found.</p>
          ) : (
            <div className="grid gap-4 md:grid-cols-2 xl:grid-cols-3">
              {summary.branches.map((entry) => (
                <article
                  key={entry.id}
                  aria-label={entry.name}
                  className="space-y-3 rounded-xl border border-gray-200 bg-white p-5 shadow-sm dark:border-gray-700 dark:bg-gray-900"
                >
                  <div className="flex items-start justify-between gap-2">
                    <div className="min-w-0">
                      <h3 className="truncate font-semibold text-gray-900 dark:text-gray-100">{entry.name}</h3>
                      {entry.email && <p className="truncate text-sm text-gray-500 dark:text-gray-400">{entry.email}</p>}
                    </div>
                    {entry.status && (
                      <span
                        className={`rounded-full px-2 py-0.5 text-xs font-medium ${
                          entry.status === 'Active'
                            ? 'bg-green-100 text-green-700 dark:bg-green-900/40 dark:text-green-300'
                            : 'bg-gray-100 text-gray-600 dark:bg-gray-800 dark:text-gray-300'
                        }`}
                      >
                        {entry.status}
                      </span>
                    )}
                  </div>
                  <dl className="grid grid-cols-2 gap-3 text-sm">
                    <Figure label="Revenue" value={`${symbol}${grouped(entry.revenue)}`} />
                    <Figure label="Share" value={`${entry.share}%`} />
                  </dl>
                  <div
                    role="progressbar"
                    aria-label={`${entry.name} revenue share`}
                    aria-valuenow={Number(entry.share)}
                    aria-valuemin={0}
                    aria-valuemax={100}
                    className="h-2 overflow-hidden rounded-full bg-gray-100 dark:bg-gray-800"
                  >
                    <div className="h-full rounded-full bg-blue-600" style={{ width: `${entry.share}%` }} />
                  </div>
                  <dl className="grid grid-cols-3 gap-3 text-sm">
                    <Figure label="Orders" value={grouped(entry.orders)} />
                    <Figure label="Staff" value={grouped(entry.staff)} />
                    <Figure label="Products" value={grouped(entry.products)} />
                  </dl>
                </article>
              ))}
            </div>
          )}
        </>
      )}
    </div>
  );
}

export default function MultiBranchView() {
  return (
    <PermissionGuard codes="access_multi_branch_view">
      <MultiBranch />
    </PermissionGuard>
  );
}
