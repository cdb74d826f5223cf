// ActivityLogView ("/admin/activity-logs" and "/super-admin/activity-logs"):
// the audit trail of the business, or of every business for operators, with
// search, action, entity, business and date filters, a performer column and
// server paging. Every filter change returns to page 1.

import { useEffect, useId, useMemo, useState } from 'react';
import { ShieldCheck } from 'lucide-react';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DataTable, type DataTableColumn } from '../../core/widgets/DataTable';
import { SearchInput } from '../../core/widgets/SearchInput';
import { PageSizeChoices, TablePagination } from '../../core/widgets/TablePagination';
import { fetchActivityLogs, fetchBusinesses } from './activity-store';
import type { ActivityLogEntry } from './types';

const selectClass =
  'rounded-md border border-gray-300 bg-white px-3 py-2 text-sm text-gray-900 dark:border-gray-600 dark:bg-gray-800 dark:text-gray-100';

const actionBadge: Record<string, string> = {
  CREATE: 'bg-green-100 text-green-800 dark:bg-green-900/40 dark:text-green-300',
  UPDATE: 'bg-blue-100 text-blue-800 dark:bg-blue-900/40 dark:text-blue-300',
  DELETE: 'bg-red-100 text-red-800 dark:bg-red-900/40 dark:text-red-300',
};
const otherBadge = 'bg-gray-100 text-gray-700 dark:bg-gray-800 dark:text-gray-300';

/** The entry's name: its details' name, title, fullName or email; else "Unknown". */
export function entryName(entry: ActivityLogEntry): string {
  const details = entry.details ?? {};
  for (const field of ['name', 'title', 'fullName', 'email'] as const) {
    const value = details[field];
    if (value !== undefined && value !== null && String(value) !== '') return String(value);
  }
  return 'Unknown';
}

/** One "<field>: <value>" chip per changed field of an update. */
export function updateChips(entry: ActivityLogEntry): string[] {
  const updates = entry.details?.updates;
  if (entry.action !== 'UPDATE' || !updates || typeof updates !== 'object') return [];
  return Object.entries(updates).map(([field, value]) => `${field}: ${typeof value === 'object' && value !== null ? JSON.stringify(value) : String(value)}`);
}

const distinctSorted = (values: (string | undefined | null)[]) =>
  [...new Set(values.filter((v): v is string => typeof v === 'string' && v !== ''))].sort((a, b) => a.localeCompare(b));

function Performer({ entry }: { entry: ActivityLogEntry }) {
  if (entry.impersonatedBy) {
    return (
      <div className="text-sm">
        <div className="flex items-center gap-1">
          <ShieldCheck aria-hidden className="h-4 w-4 text-amber-500" />
          <span className="font-medium">{entry.impersonatedBy.fullName}</span>
          <span className="text-xs font-semibold text-amber-600">Super Admin</span>
        </div>
        {entry.user ? <div className="text-xs text-gray-500">on behalf of {entry.user.fullName}</div> : null}
      </div>
    );
  }
  if (entry.user) {
    return (
      <div className="text-sm">
        <div className="font-medium">{entry.user.fullName}</div>
        <div className="text-xs text-gray-500">
          {entry.user.role || 'User'} • ID: {String(entry.user.id ?? '').slice(0, 8)}
        </div>
      </div>
    );
  }
  return <span className="text-sm italic text-gray-500">System</span>;
}

const columns: DataTableColumn<ActivityLogEntry>[] = [
  { key: 'time', header: 'Timestamp', cell: (e) => new Date(e.createdAt).toLocaleString() },
  {
    key: 'action',
    header: 'Action',
    cell: (e) => <span className={`rounded-full px-2 py-0.5 text-xs font-semibold ${actionBadge[e.action] ?? otherBadge}`}>{e.action}</span>,
  },
  {
    key: 'entity',
    header: 'Entity',
    cell: (e) => (
      <div className="space-y-1">
        <div className="font-medium">{e.entityType}</div>
        <div className="text-sm">{entryName(e)}</div>
        {updateChips(e).length > 0 ? (
          <div className="flex flex-wrap gap-1">
            {updateChips(e).map((chip) => (
              <span key={chip} data-testid="update-chip" className="rounded bg-gray-100 px-1.5 py-0.5 text-xs text-gray-700 dark:bg-gray-800 dark:text-gray-300">
                {chip}
              </span>
            ))}
          </div>
        ) : null}
        <div className="text-xs text-gray-500">ID: {e.entityId ? e.entityId.slice(0, 8) : 'N/A'}</div>
      </div>
    ),
  },
  { key: 'performer', header: 'Performed By', cell: (e) => <Performer entry={e} /> },
  { key: 'business', header: 'Business', cell: (e) => e.business?.name ?? 'System' },
];

export default function ActivityLogView() {
  const dispatch = useAppDispatch();
  const role = useAppSelector((state) => state.auth.user?.role);
  const { logs, total, totalPages, loading } = useAppSelector((state) => state.superAdmin.activity);
  const isOperator = role === 'super-admin' || role === 'support-staff';
  const [businessNames, setBusinessNames] = useState<string[]>([]);
  const [page, setPage] = useState(1);
  const [limit, setLimit] = useState(5);
  const [search, setSearch] = useState('');
  const [searchReset, setSearchReset] = useState(0);
  const [action, setAction] = useState('all');
  const [entityType, setEntityType] = useState('all');
  const [businessName, setBusinessName] = useState('all');
  const [from, setFrom] = useState('');
  const [to, setTo] = useState('');
  const ids = { action: useId(), entity: useId(), business: useId(), from: useId(), to: useId() };

  useEffect(() => {
    void dispatch(fetchActivityLogs({ page, limit, search, action, entityType, businessName, from, to }));
  }, [dispatch, page, limit, search, action, entityType, businessName, from, to]);

  useEffect(() => {
    if (!isOperator) return;
    void dispatch(fetchBusinesses()).then((result) => {
      if (fetchBusinesses.fulfilled.match(result)) setBusinessNames(result.payload);
    });
  }, [dispatch, isOperator]);

  const actions = useMemo(() => distinctSorted(logs.map((e) => e.action)), [logs]);
  const entityTypes = useMemo(() => distinctSorted(logs.map((e) => e.entityType)), [logs]);
  const filtered = search !== '' || action !== 'all' || entityType !== 'all' || businessName !== 'all' || from !== '' || to !== '';

  /** Sets a filter and returns to page 1. */
  const change = <T,>(set: (value: T) => void) => (value: T) => {
    set(value);
    setPage(1);
  };
  const clearFilters = () => {
    setSearch('');
    setSearchReset((n) => n + 1);
    setAction('all');
    setEntityType('all');
    setBusinessName('all');
    setFrom('');
    setTo('');
    setPage(1);
  };

  return (
    <div className="space-y-5 p-6">
      <header>
        <h1 className="text-2xl font-semibold">Activity Logs</h1>
        <p className="text-sm text-gray-500 dark:text-gray-400">
          {role === 'super-admin' ? 'Audit trail of all critical actions across tenants' : 'Audit trail of all actions in your business'}
        </p>
      </header>

      <div className="flex flex-wrap items-end gap-3">
        <SearchInput
          className="min-w-64 flex-1"
          placeholder="Search by action, user, or entity..."
          onSearch={change(setSearch)}
          clearTrigger={searchReset}
          aria-label="Search activity logs"
        />
        <label htmlFor={ids.action} className="sr-only">
          Action
        </label>
        <select id={ids.action} className={selectClass} value={action} onChange={(e) => change(setAction)(e.target.value)}>
          <option value="all">All Actions</option>
          {(action !== 'all' && !actions.includes(action) ? [...actions, action] : actions).map((a) => (
            <option key={a} value={a}>
              {a}
            </option>
          ))}
        </select>
        <label htmlFor={ids.entity} className="sr-only">
          Entity
        </label>
        <select id={ids.entity} className={selectClass} value={entityType} onChange={(e) => change(setEntityType)(e.target.value)}>
          <option value="all">All Entities</option>
          {(entityType !== 'all' && !entityTypes.includes(entityType) ? [...entityTypes, entityType] : entityTypes).map((t) => (
            <option key={t} value={t}>
              {t}
            </option>
          ))}
        </select>
        {isOperator && businessNames.length > 0 ? (
          <>
            <label htmlFor={ids.business} className="sr-only">
              Business
            </label>
            <select id={ids.business} className={selectClass} value={businessName} onChange={(e) => change(setBusinessName)(e.target.value)}>
              <option value="all">All Businesses</option>
              {businessNames.map((name) => (
                <option key={name} value={name}>
                  {name}
                </option>
              ))}
            </select>
          </>
        ) : null}
        <div className="flex items-center gap-2 text-sm">
          <input id={ids.from} type="date" aria-label="From date" className={selectClass} value={from} onChange={(e) => change(setFrom)(e.target.value)} />
          <span>to</span>
          <input id={ids.to} type="date" aria-label="To date" className={selectClass} value={to} onChange={(e) => change(setTo)(e.target.value)} />
        </div>
        {filtered ? (
          <button type="button" onClick={clearFilters} className="rounded-lg border border-gray-300 px-3 py-2 text-sm hover:bg-gray-50 dark:border-gray-600 dark:hover:bg-gray-800">
            Clear Filters
          </button>
        ) : null}
      </div>

      {filtered && !loading ? (
        <p className="text-sm text-gray-600 dark:text-gray-300">
          Showing {total} of {total} records
        </p>
      ) : null}

      <DataTable columns={columns} rows={logs} rowKey={(e) => e.id} loading={loading && logs.length === 0} emptyText="No activity logs found." />

      {!loading && totalPages >= 1 ? (
        <TablePagination
          page={page}
          totalPages={totalPages}
          onPageChange={setPage}
          pageSize={limit}
          onPageSizeChange={change(setLimit)}
          pageSizeOptions={PageSizeChoices}
        />
      ) : null}
    </div>
  );
}
