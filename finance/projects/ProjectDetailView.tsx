// ProjectDetailView ("/admin/projects/:id"): a project's money. It loads the
// whole P&L once and derives the period's figures itself (in US dollars from
// the figures the service stored, so "all time" equals the service's
// totals), and records sale lines, call-center days, category entries,
// expenses and milestones; the board is a tab.

import { useCallback, useEffect, useMemo, useRef, useState, type ChangeEvent } from 'react';
import { Link, useParams, useSearchParams } from 'react-router-dom';
import { Bar, BarChart, CartesianGrid, Legend, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';
import { loadJson } from '../../core/api/calls';
import { readList, readRecord } from '../../core/api/envelope';
import { withQuery } from '../../core/api/query';
import { toast } from '../../core/feedback/toast';
import { PermissionGuard } from '../../core/portals/guards';
import { permits } from '../../core/portals/permission-codes';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { CompactMoney } from '../../core/widgets/CompactMoney';
import { CsvExport } from '../../core/widgets/CsvExport';
import { CustomerNameField, type PickableCustomer } from '../../core/widgets/CustomerPicker';
import { DataTable, type DataTableColumn } from '../../core/widgets/DataTable';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { filterClass, iconButton } from '../../core/widgets/ListPage';
import { dangerButton, outlineButton, primaryButton } from '../../core/widgets/Modal';
import { Pill } from '../../core/widgets/page-parts';
import { SearchInput } from '../../core/widgets/SearchInput';
import { TablePagination } from '../../core/widgets/TablePagination';
import { exportElementAsPdf } from '../../core/widgets/exportElementAsPdf';
import { ImportHistoryDropdown } from '../../catalog/imports/ImportHistoryDropdown';
import { fetchImportBatches } from '../../catalog/imports/import-batches-store';
import { selectGoogleSheets } from '../../catalog/imports/google-sheets-store';
import { SheetConnectionWizard, type SheetLinkSpec } from '../../catalog/imports/SheetConnectionWizard';
import { downloadWorkbook, readSpreadsheet } from '../../catalog/imports/spreadsheet';
import { currencySymbol, useCurrency } from '../../sales/settings/CurrencyContext';
import { categoryOperations } from '../expenses/expenses-store';
import { CurrencyCodes, amountText, dollarHint, localToday, plural, symbolAmount } from '../expenses/types';
import { EntryFormDialog, type FormField, type FormValues } from './EntryFormDialog';
import { TaskBoard } from './TaskBoard';
import { headerAutoMap, mappingBody, projectDefaultMapping, projectSheetFields, projectSheetTemplate } from './sheet-fields';
import { callCenterRows, callCenterTemplate, categoryRows, categoryTemplate, hasTaxColumn, rowsByHeader, saleRows, salesTemplate } from './entry-import';
import {
  bulkImportCallCenterEntries,
  bulkImportCategoryEntries,
  bulkImportIncomes,
  deleteIncomes,
  entryOps,
  fetchMilestones,
  fetchPL,
  type EntryKind,
  type ImportAnswer,
} from './projects-store';
import {
  ProjectStatusTones,
  categoryOf,
  chartRows,
  periodBounds,
  sameScope,
  seriesScope,
  type Period,
  clockText,
  effectiveMode,
  entryCents,
  numberOf,
  projectFigures,
  saleFigures,
  type CallCenterEntry,
  type CategoryEntry,
  type Milestone,
  type ProjectExpense,
  type ProjectPL,
  type SaleEntry,
} from './types';

type Outcome = { meta: { requestStatus: string }; payload?: unknown };
const PaymentStatuses = ['Paid', 'Partially Received', 'Pending'];
const SaleStatuses = [...PaymentStatuses, 'Dispatched', 'Delivered', 'Return', 'Refund'];
const PaymentMethods = ['Cash', 'Bank Transfer', 'Card', 'Cheque', 'Online', 'Other'];
const StatusTones: Readonly<Record<string, 'green' | 'blue' | 'yellow' | 'orange' | 'amber' | 'red' | 'gray'>> = {
  Paid: 'green', Received: 'green', Delivered: 'green', Dispatched: 'blue', 'Partially Received': 'yellow', Pending: 'orange', Return: 'amber', Refund: 'red',
};

const inPeriod = (date: string | null | undefined, b: { from?: string; to?: string }) => {
  const d = (date ?? '').slice(0, 10);
  return (!b.from || d >= b.from) && (!b.to || d <= b.to);
};

/** A sale line's body from the form (algorithm of payment statuses and received amounts). */
export function saleBody(v: FormValues, rates: Readonly<Record<string, number>> | null): Record<string, unknown> {
  const amount = Number(v.amount) || 0;
  const typed = Number(v.receivedAmount) || 0;
  let status = v.status || 'Paid';
  let received: number;
  if (PaymentStatuses.includes(status)) {
    received = typed > 0 ? typed : status === 'Paid' ? amount : 0;
    status = received >= amount ? 'Paid' : received > 0 ? 'Partially Received' : 'Pending';
  } else {
    received = typed !== 0 ? typed : amount;
  }
  const body: Record<string, unknown> = {
    title: v.title.trim(),
    incomeDate: v.incomeDate,
    quantity: Math.max(1, Math.round(Number(v.quantity) || 1)),
    amount,
    receivedAmount: received,
    status,
    currency: v.currency,
    itemCost: Number(v.itemCost) || 0,
    itemCostType: 'total',
    taxAmount: Number(v.taxAmount) || 0,
    taxAmountType: 'total',
  };
  const rate = v.currency === 'USD' ? 1 : rates?.[v.currency];
  if (rate) body.amountInUSD = amount / rate;
  for (const key of ['paymentMethod', 'customerName', 'orderNumber', 'customerOrderNumber', 'cardUsed', 'trackingNumber', 'deliveryDate', 'notes']) if (v[key]?.trim()) body[key] = v[key].trim();
  return body;
}

function Kpi({ label, value, note, tone = '' }: { label: string; value: string; note?: string; tone?: string }) {
  return (
    <div className="rounded-xl border border-gray-200 bg-white p-3 dark:border-gray-700 dark:bg-gray-900">
      <p className="text-xs text-gray-500">{label}</p>
      <p className={`mt-1 text-xl font-semibold ${tone}`}>{value}</p>
      {note && <p className="text-xs text-gray-500">{note}</p>}
    </div>
  );
}

function DetailPage() {
  const { id = '' } = useParams();
  const [search] = useSearchParams();
  const dispatch = useAppDispatch();
  const { currency: business, rates } = useCurrency();
  const { pl, plLoading, milestones, actionLoading } = useAppSelector((s) => s.admin.projects);
  const expenseCategories = useAppSelector((s) => s.admin.expenseCategories.items);
  const codes = useAppSelector((s) => s.auth.user?.permissionCodes ?? []);
  const can = (code: string) => permits(codes, code);
  const [period, setPeriod] = useState<Period>('all');
  const [customFrom, setCustomFrom] = useState('');
  const [customTo, setCustomTo] = useState('');
  const [display, setDisplay] = useState(business);
  const [compact, setCompact] = useState(true);
  const [tab, setTab] = useState(search.get('tab') || 'overview');
  const [pdfBusy, setPdfBusy] = useState(false);

  const b = periodBounds(period, customFrom, customTo);
  const scope = seriesScope(period, b);
  const { groupBy, startDate, endDate } = scope;
  // The P&L again with the chart series of the current period and grouping.
  const loadPL = useCallback(() => void dispatch(fetchPL({ id, groupBy, startDate, endDate })), [dispatch, id, groupBy, startDate, endDate]);
  const reload = useCallback(() => {
    loadPL();
    void dispatch(fetchMilestones(id));
  }, [dispatch, id, loadPL]);
  useEffect(() => loadPL(), [loadPL]);
  useEffect(() => {
    void dispatch(fetchMilestones(id));
    void dispatch(categoryOperations.fetch());
  }, [dispatch, id]);

  const current: ProjectPL | null = pl && pl.project.id === id ? pl : null;
  // Answers arrive in any order: when the last one holds the series of an
  // earlier period, the current one is asked again (once per period).
  const seriesCurrent = current !== null && sameScope(current.seriesScope, scope);
  const askedAgain = useRef('');
  useEffect(() => {
    const key = `${groupBy}|${startDate ?? ''}|${endDate ?? ''}`;
    if (!current || plLoading || seriesCurrent || askedAgain.current === key) return;
    askedAgain.current = key;
    loadPL();
  }, [current, plLoading, seriesCurrent, loadPL, groupBy, startDate, endDate]);
  const project = current?.project;
  const category = categoryOf(project?.category);
  const milestoneProject = Boolean(project?.isMilestone) || (project ? effectiveMode(project) === 'milestone' : false);

  // A sheet link keeps the P&L fresh: every minute while one is active, and
  // once shortly after connecting (the first sync runs on the service).
  const linked = useAppSelector(selectGoogleSheets).connections.length > 0;
  useEffect(() => {
    if (!linked) return;
    const timer = window.setInterval(loadPL, 60_000);
    return () => window.clearInterval(timer);
  }, [linked, loadPL]);
  const afterConnect = useRef<number | undefined>(undefined);
  useEffect(() => () => window.clearTimeout(afterConnect.current), []);
  const sheetLink = useMemo((): SheetLinkSpec | null => {
    if (!project || category.table === 'none') return null;
    const fields = projectSheetFields(category.key);
    const defaults = projectDefaultMapping(fields, category.table);
    return {
      module: 'projects',
      title: project.name,
      noun: category.table === 'ecommerce' ? 'sales' : 'entries',
      singular: category.table === 'ecommerce' ? 'sale' : 'entry',
      returnTo: `/admin/projects/${project.id}`,
      fields,
      defaults,
      template: () => projectSheetTemplate(fields, category.table),
      tip: ' Row 1 should be headers. Data starts from row 2. Choose every tab that holds rows; they all use one mapping.',
      statusNote: category.table === 'ecommerce' ? ' Use "Received", "Partial" or "Pending". Anything else counts as "Received".' : null,
      project: {
        id: project.id,
        autoMap: (rows) => headerAutoMap(rows, fields, defaults),
        body: (mapping) => mappingBody(mapping, fields),
        taxField: 'taxAmount',
        onConnected: () => {
          window.clearTimeout(afterConnect.current);
          afterConnect.current = window.setTimeout(loadPL, 3500);
        },
        onSynced: loadPL,
      },
    };
  }, [project?.id, project?.name, category.key, category.table, loadPL]);
  const f = current ? projectFigures(current, rates, business, b, can('manage_milestones')) : null;
  const rate = display === 'USD' ? 1 : (rates?.[display] ?? 1);
  const symbol = currencySymbol(display);
  const show = (usd: number) => (compact ? CompactMoney(symbol, usd * rate) : symbolAmount(display, usd * rate));
  const closed = project?.status === 'Completed' || project?.status === 'Cancelled';
  const homeRate = business === 'USD' ? 1 : (rates?.[business] ?? 1);

  const outcome = async (result: Outcome, success: string, failure: string) => {
    if (result.meta.requestStatus === 'rejected') {
      toast.error((result.payload as string) || failure);
      return false;
    }
    toast.success(success);
    reload();
    return true;
  };

  const series = useMemo(() => (current && seriesCurrent ? chartRows(current.series ?? [], rate) : []), [current, seriesCurrent, rate]);

  const byCategory = useMemo(() => {
    if (!current) return [];
    const map = new Map<string, number>();
    for (const e of current.expenses) if (inPeriod(e.expenseDate, b)) map.set(e.category?.name ?? 'Uncategorised', (map.get(e.category?.name ?? 'Uncategorised') ?? 0) + entryCents(e, rates, business));
    const total = [...map.values()].reduce((t, v) => t + v, 0) || 1;
    return [...map.entries()].map(([name, v]) => ({ name, Share: Math.round((v / total) * 1000) / 10 }));
  }, [current, b.from, b.to, rates, business]);

  if (!current || !project || !f) return <p className="p-6 text-sm text-gray-500">{plLoading ? 'Loading…' : 'Project not found'}</p>;

  const today = new Date().toISOString().slice(0, 10);
  const exportCsv = () =>
    CsvExport(`pl-${project.name}-${today}.csv`, ['Line', `Amount (${display})`], [
      ['Total Revenue', (f.revenue * rate).toFixed(2)],
      ['Received', (f.receivedCard * rate).toFixed(2)],
      ['Outstanding AR', (f.outstanding * rate).toFixed(2)],
      ['Sales Cost', (f.salesCost * rate).toFixed(2)],
      ['Expenses', (f.expenses * rate).toFixed(2)],
      ['Total COGS', (f.totalCogs * rate).toFixed(2)],
      [f.net < 0 ? 'Net Loss' : 'Net Profit', (f.net * rate).toFixed(2)],
      ['ROI %', f.roi === null ? '' : f.roi.toFixed(1)],
      ['Company Earning', (f.companyEarning * rate).toFixed(2)],
      ...series.map((s) => [`Period ${s.period}`, `${s.Sales.toFixed(2)} / ${s.Expense.toFixed(2)}`]),
    ]);

  const tabs: [string, string][] = [['overview', 'Overview']];
  if (can('manage_project_sales') && category.mode === 'recurring') {
    if (category.table === 'ecommerce') tabs.push(['sales', 'Sales Entries']);
    else if (category.table === 'call_center') tabs.push(['call-center', 'Call Center Entries']);
    else if (category.table === 'universal') tabs.push(['entries', 'Entries']);
  }
  tabs.push(['expenses', 'Expenses']);
  if (can('manage_milestones') && milestoneProject) tabs.push(['milestones', 'Milestones']);
  tabs.push(['board', 'Board']);
  const activeTab = tabs.some(([k]) => k === tab) ? tab : 'overview';
  const plan = (value: unknown, actual: number) => {
    const usd = numberOf(value) / homeRate;
    if (!usd) return undefined;
    return `Plan: ${show(usd)} · ${Math.round((actual / usd) * 100)}%`;
  };

  return (
    <div className="space-y-4 p-6">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <Link to="/admin/projects" className="text-sm text-gray-500 hover:text-gray-800">
            ← All Projects
          </Link>
          <h1 className="text-2xl font-semibold">{project.name}</h1>
          <p className="mt-1 flex flex-wrap gap-2 text-xs text-gray-600">
            <Pill tone="purple">{category.label}</Pill>
            {project.accountCode && <span>#{project.accountCode}</span>}
            {project.marketplace && <span>{project.marketplace}</span>}
            <span>{project.projectClient?.name ?? project.customer?.name ?? 'No client'}</span>
            <span>
              · {project.startDate ?? '—'} → {project.endDate ?? 'ongoing'}
            </span>
          </p>
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <Pill tone={ProjectStatusTones[project.status] ?? 'gray'}>{project.status}</Pill>
          {sheetLink && <SheetConnectionWizard link={sheetLink} canManage={can('manage_google_sheet_connections')} />}
        </div>
      </div>

      <div className="flex flex-wrap items-center gap-2">
        {(['daily', 'weekly', 'monthly', 'all', 'custom'] as const).map((p) => (
          <button key={p} type="button" aria-pressed={period === p} className={period === p ? primaryButton : outlineButton} onClick={() => setPeriod(p)}>
            {p}
          </button>
        ))}
        {period === 'custom' && (
          <span className="flex items-center gap-1 text-sm">
            <input type="date" aria-label="From" className={filterClass} value={customFrom} onChange={(e) => setCustomFrom(e.target.value)} /> to{' '}
            <input type="date" aria-label="To" className={filterClass} value={customTo} onChange={(e) => setCustomTo(e.target.value)} />
          </span>
        )}
        <label className="ml-auto flex items-center gap-2 text-sm">
          Display in
          <select className={filterClass} value={display} onChange={(e) => setDisplay(e.target.value)}>
            {CurrencyCodes.map((c) => (
              <option key={c}>{c}</option>
            ))}
          </select>
        </label>
        <button type="button" className={outlineButton} title={compact ? 'Show exact amounts' : 'Show compact amounts (e.g. $15.5k)'} onClick={() => setCompact(!compact)}>
          {compact ? '1.5k' : '1,500.00'}
        </button>
      </div>

      <div className="grid grid-cols-2 gap-3 md:grid-cols-4 xl:grid-cols-7" data-testid="project-kpis">
        <Kpi label="Total Revenue" value={show(f.revenue)} note={plan(project.monthlyRevenuePlan, f.revenue)} tone="text-green-700" />
        <Kpi label="Received" value={show(f.receivedCard)} note={`${f.collectedPct}% collected`} />
        {can('view_ar_aging') && <Kpi label="Outstanding AR" value={show(f.outstanding)} note={`${f.pendingEntries} pending entries`} tone="text-orange-600" />}
        <Kpi label="Total COGS" value={show(f.totalCogs)} tone="text-red-600" />
        <Kpi label={f.net < 0 ? 'Net Loss' : 'Net Profit'} value={show(f.net)} note={plan(project.monthlyProfitPlan, f.net)} tone={f.net < 0 ? 'text-red-600' : 'text-blue-700'} />
        <Kpi label="ROI %" value={f.roi === null ? '—' : `${f.roi > 0 ? '+' : ''}${f.roi.toFixed(1)}%`} note="Net profit / COGS" />
        {can('manage_projects') && numberOf(project.serviceCharge) > 0 && (
          <Kpi label="Company Earning" value={show(f.companyEarning)} note={`${numberOf(project.serviceCharge)}% of net profit`} tone="text-purple-700" />
        )}
      </div>

      <div role="tablist" className="flex gap-1 border-b border-gray-200">
        {tabs.map(([key, label]) => (
          <button key={key} role="tab" type="button" aria-selected={activeTab === key}
            className={`px-3 py-2 text-sm ${activeTab === key ? 'border-b-2 border-blue-600 font-medium text-blue-700' : 'text-gray-600'}`} onClick={() => setTab(key)}>
            {label}
          </button>
        ))}
      </div>

      {activeTab === 'overview' && (
        <section id="report-project-pl" className="space-y-4">
          <div className="pdf-hide flex justify-end gap-2">
            <button type="button" className={outlineButton} onClick={exportCsv}>
              CSV
            </button>
            <button type="button" className={outlineButton} disabled={pdfBusy} onClick={() => void exportElementAsPdf('report-project-pl', `pl-${project.name}-${today}`, setPdfBusy)}>
              PDF
            </button>
          </div>
          {!seriesCurrent ? (
            <p className="rounded-xl border border-dashed p-8 text-center text-sm text-gray-500">Loading…</p>
          ) : series.length === 0 ? (
            <p className="rounded-xl border border-dashed p-8 text-center text-sm text-gray-500">No chart data yet — add income or expense entries.</p>
          ) : (
            <div className="grid gap-4 lg:grid-cols-2">
              <figure className="h-64 rounded-xl border p-3">
                <figcaption className="text-sm font-medium">Income vs Expenses</figcaption>
                <ResponsiveContainer width="100%" height="90%">
                  <BarChart data={series}>
                    <CartesianGrid strokeDasharray="3 3" />
                    <XAxis dataKey="period" />
                    <YAxis tickFormatter={(v: number) => `${symbol}${Math.round(v / 1000)}k`} />
                    <Tooltip />
                    <Legend />
                    <Bar dataKey="Sales" fill="#16a34a" />
                    <Bar dataKey="Expense" fill="#dc2626" />
                  </BarChart>
                </ResponsiveContainer>
              </figure>
              <figure className="h-64 rounded-xl border p-3">
                <figcaption className="text-sm font-medium">Profit / Loss by Period</figcaption>
                <ResponsiveContainer width="100%" height="90%">
                  <BarChart data={series}>
                    <CartesianGrid strokeDasharray="3 3" />
                    <XAxis dataKey="period" />
                    <YAxis tickFormatter={(v: number) => `${symbol}${Math.round(v / 1000)}k`} />
                    <Tooltip />
                    <Bar dataKey="Profit" fill="#7c3aed" />
                  </BarChart>
                </ResponsiveContainer>
              </figure>
              {byCategory.length > 0 && (
                <figure className="h-64 rounded-xl border p-3 lg:col-span-2">
                  <figcaption className="text-sm font-medium">Expenses by Category</figcaption>
                  <ResponsiveContainer width="100%" height="90%">
                    <BarChart data={byCategory}>
                      <XAxis dataKey="name" />
                      <YAxis unit="%" />
                      <Tooltip />
                      <Bar dataKey="Share" fill="#f97316" />
                    </BarChart>
                  </ResponsiveContainer>
                </figure>
              )}
            </div>
          )}
        </section>
      )}
      {activeTab === 'sales' && <SalesTab pl={current} b={b} closed={closed} outcome={outcome} reload={reload} />}
      {activeTab === 'call-center' && (
        <SimpleTab<CallCenterEntry> kind="CallCenterEntry" pl={current} rows={current.callCenterEntries.filter((e) => inPeriod(e.entryDate, b))} closed={closed} outcome={outcome} reload={reload} />
      )}
      {activeTab === 'entries' && (
        <SimpleTab<CategoryEntry> kind="CategoryEntry" pl={current} rows={current.categoryEntries.filter((e) => inPeriod(e.entryDate, b))} closed={closed} outcome={outcome} reload={reload} />
      )}
      {activeTab === 'expenses' && (
        <SimpleTab<ProjectExpense> kind="Expense" pl={current} rows={current.expenses.filter((e) => inPeriod(e.expenseDate, b))} closed={closed} outcome={outcome} reload={reload}
          expenseCategories={expenseCategories} periodNarrowed={period !== 'all'} />
      )}
      {activeTab === 'milestones' && <MilestonesTab pl={current} milestones={milestones} closed={closed} outcome={outcome} saving={actionLoading} />}
      {activeTab === 'board' && <TaskBoard projectId={project.id} />}
    </div>
  );
}

type OutcomeFn = (result: Outcome, success: string, failure: string) => Promise<boolean>;

function useImport(projectId: string, reload: () => void) {
  const dispatch = useAppDispatch();
  const [busy, setBusy] = useState(false);
  const post = async (op: typeof bulkImportIncomes, entries: Record<string, unknown>[], filename: string, success: (n: number) => string, failure: string) => {
    setBusy(true);
    const result = await dispatch(op({ projectId, entries, filename }));
    setBusy(false);
    reload();
    if (op.rejected.match(result)) {
      toast.error(failure);
      return;
    }
    const answer = result.payload as ImportAnswer;
    toast.success(success(answer.imported));
    if (answer.errors.length) toast.warning(`${answer.errors.length} row${plural(answer.errors.length)} skipped`, answer.errors.slice(0, 5).map((e) => `Row ${e.row}: ${e.message}`).join('; '));
  };
  return { busy, post };
}

function SalesTab({ pl, b, closed, outcome, reload }: { pl: ProjectPL; b: { from?: string; to?: string }; closed: boolean; outcome: OutcomeFn; reload: () => void }) {
  const dispatch = useAppDispatch();
  const { currency: business, rates } = useCurrency();
  const codes = useAppSelector((s) => s.auth.user?.permissionCodes ?? []);
  const saving = useAppSelector((s) => s.admin.projects.actionLoading);
  const projectId = pl.project.id;
  const [query, setQuery] = useState('');
  const [status, setStatus] = useState('');
  const [page, setPage] = useState(1);
  const [pageSize, setPageSize] = useState(50);
  const [selected, setSelected] = useState<string[]>([]);
  const [bulkOpen, setBulkOpen] = useState(false);
  const [draft, setDraft] = useState<{ id: string | null; values: FormValues } | null>(null);
  const [removing, setRemoving] = useState<SaleEntry | null>(null);
  const [pdfBusy, setPdfBusy] = useState(false);
  const file = useRef<HTMLInputElement>(null);
  const { busy: importing, post } = useImport(projectId, reload);
  const [customers, setCustomers] = useState<PickableCustomer[]>([]);
  const [duplicates, setDuplicates] = useState<Record<string, string>>({});
  const loadCustomers = useCallback(
    () => loadJson(withQuery('/admin/customers', { page: 1, limit: 200 }), (body) => readList<PickableCustomer>(body)).then((list) => list && setCustomers(list)),
    [],
  );
  useEffect(() => {
    void loadCustomers();
  }, [loadCustomers]);
  const checkDuplicate = (key: 'orderNumber' | 'trackingNumber') => async (value: string) => {
    const text = value.trim();
    if (!text) return setDuplicates((d) => ({ ...d, [key]: '' }));
    const answer = await loadJson(withQuery(`/admin/projects/${encodeURIComponent(projectId)}/incomes/check-duplicate`, { [key]: text }), (body) => readRecord<{ isDuplicate?: boolean; existing?: { id?: string; incomeDate?: string } | null }>(body));
    const existing = answer?.isDuplicate && answer.existing && answer.existing.id !== draft?.id ? answer.existing : null;
    setDuplicates((d) => ({ ...d, [key]: existing ? `⚠ Already exists (added ${existing.incomeDate ?? ''})` : '' }));
  };

  const inPeriodRows = pl.incomes.filter((s) => inPeriod(s.incomeDate, b));
  const statuses = [...new Set(inPeriodRows.map((s) => s.status))];
  const q = query.trim().toLowerCase();
  const rows = inPeriodRows
    .filter((s) => !q || [s.title, s.customerName, s.orderNumber, s.trackingNumber, s.customerOrderNumber].some((v) => (v ?? '').toLowerCase().includes(q)))
    .filter((s) => !status || s.status === status)
    .sort((x, y) => y.incomeDate.localeCompare(x.incomeDate));
  const pages = Math.max(1, Math.ceil(rows.length / pageSize));
  const shown = rows.slice((Math.min(page, pages) - 1) * pageSize, Math.min(page, pages) * pageSize);
  const f = projectFigures(pl, rates, business, b);
  const qty = inPeriodRows.reduce((t, s) => t + (numberOf(s.quantity) || 1), 0);
  const sym = (s: SaleEntry) => currencySymbol(s.currency || business);

  const open = (s: SaleEntry | null) =>
    setDraft({
      id: s?.id ?? null,
      values: s
        ? {
            title: s.title, incomeDate: s.incomeDate, quantity: String(numberOf(s.quantity) || 1), customerName: s.customerName ?? '', orderNumber: s.orderNumber ?? '',
            customerOrderNumber: s.customerOrderNumber ?? '', cardUsed: s.cardUsed ?? '', trackingNumber: s.trackingNumber ?? '', deliveryDate: s.deliveryDate ?? '',
            currency: s.currency || business, amount: amountText(s.amount),
            itemCost: amountText(s.itemCostType === 'total' ? s.itemCost : numberOf(s.itemCost) * (numberOf(s.quantity) || 1)),
            taxAmount: amountText(s.taxAmountType === 'total' ? s.taxAmount : numberOf(s.taxAmount) * (numberOf(s.quantity) || 1)),
            status: s.status, paymentMethod: s.paymentMethod ?? '', receivedAmount: amountText(s.receivedAmount), notes: s.notes ?? '',
          }
        : { title: '', incomeDate: localToday(), quantity: '1', currency: business, amount: '', itemCost: '', taxAmount: '', status: 'Paid', paymentMethod: 'Cash', receivedAmount: '' },
    });

  const save = async () => {
    if (!draft) return;
    const body = saleBody(draft.values, rates);
    const op = entryOps.Income;
    const result = draft.id ? await dispatch(op.update({ projectId, id: draft.id, body })) : await dispatch(op.create({ projectId, body }));
    if (await outcome(result, draft.id ? 'Sale entry updated' : 'Sale entry added', 'Failed to save')) setDraft(null);
  };

  const importFile = async (e: ChangeEvent<HTMLInputElement>) => {
    const chosen = e.target.files?.[0];
    e.target.value = '';
    if (!chosen) return;
    let cells: string[][];
    try {
      cells = await readSpreadsheet(chosen);
    } catch (err) {
      toast.error(err instanceof Error && err.message ? err.message : 'Failed to import. Check the file format.');
      return;
    }
    const rowsRead = rowsByHeader(cells);
    const entries = saleRows(rowsRead, business);
    if (entries.length === 0) {
      toast.error('No valid rows found in the file.');
      return;
    }
    const go = () =>
      void post(bulkImportIncomes, entries, chosen.name, (n) => `Imported ${n} sale${plural(n)}`, 'Failed to import. Check the file format.').then(() =>
        dispatch(fetchImportBatches({ module: 'sales', projectId })),
      );
    if (!hasTaxColumn(rowsRead))
      toast.warningAction("No Tax column found — all imported rows will save with $0 tax, which inflates profit & ROI. Add a 'Tax' column if your sheet has tax.", 'Import without tax', go);
    else go();
  };

  const v = draft?.values;
  const costTotal = v ? (Number(v.itemCost) || 0) + (Number(v.taxAmount) || 0) : 0;
  const profit = v ? (Number(v.amount) || 0) - costTotal : 0;
  const fields: FormField[] = v
    ? [
        { key: 'title', label: 'Title / Description *', placeholder: 'e.g. TikTok sales — June 10', required: true },
        { key: 'incomeDate', label: 'Sale Date *', type: 'date', required: true },
        { key: 'quantity', label: 'QTY', type: 'number' },
        {
          key: 'customerName',
          label: 'Customer',
          render: (id, value, set) => <CustomerNameField id={id} value={value} onChange={set} customers={customers} reload={loadCustomers} placeholder="Search customer by name" />,
        },
        { key: 'orderNumber', label: 'Order Number', placeholder: 'Marketplace order #', onBlur: (x) => void checkDuplicate('orderNumber')(x), hint: duplicates.orderNumber },
        { key: 'customerOrderNumber', label: 'Customer Order Number', placeholder: "Customer's own order #" },
        { key: 'cardUsed', label: 'Card Used', placeholder: 'Last 4 digits or card name' },
        { key: 'trackingNumber', label: 'Tracking Number', placeholder: 'Shipment tracking #', onBlur: (x) => void checkDuplicate('trackingNumber')(x), hint: duplicates.trackingNumber },
        { key: 'deliveryDate', label: 'Delivery Date', type: 'date' },
        { key: 'currency', label: 'Currency', type: 'select', options: CurrencyCodes },
        { key: 'amount', label: 'Total Payout (Sale Amount) *', type: 'decimal', placeholder: '0.00 (use a negative value for a refund/reversal)', required: true, hint: dollarHint(v.amount, v.currency, rates) },
        { key: 'itemCost', label: 'Item Cost (total for this line)', type: 'decimal', hint: Number(v.quantity) > 1 ? `≈ ${((Number(v.itemCost) || 0) / Number(v.quantity)).toFixed(2)} per unit` : null },
        {
          key: 'taxAmount',
          label: 'Tax Amount (total for this line)',
          type: 'decimal',
          hint: `Leave as 0 if this sale has no tax. Added to Item Cost for the total cost.${
            costTotal > 0 ? ` Total Cost: ${costTotal.toFixed(2)} · Profit: ${profit.toFixed(2)}${Number(v.amount) > 0 ? ` (${((profit / Number(v.amount)) * 100).toFixed(1)}%)` : ''}` : ''
          }`,
        },
        { key: 'status', label: 'Status', type: 'select', options: SaleStatuses },
        { key: 'paymentMethod', label: 'Payment Method', type: 'select', options: PaymentMethods },
        ...(v.status === 'Paid' ? [] : [{ key: 'receivedAmount', label: 'Amount Already Received', type: 'decimal' as const, placeholder: 'How much has been received so far?' }]),
        { key: 'notes', label: 'Notes', type: 'textarea' },
      ]
    : [];

  const columns: DataTableColumn<SaleEntry>[] = [
    { header: 'Date', nowrap: true, cell: (s) => s.incomeDate },
    {
      header: 'Title / Customer',
      cell: (s) => (
        <div>
          <p className="font-medium">{s.customerName || '—'}</p>
          <p className="text-xs text-gray-500">
            {s.title}
            {s.customerOrderNumber ? ` · #${s.customerOrderNumber}` : ''}
          </p>
          <p className="text-xs text-gray-400">By {s.employee?.fullName || 'N/A'}</p>
        </div>
      ),
    },
    { header: 'Order / Tracking #', cell: (s) => <span className="text-xs">{[s.orderNumber, s.trackingNumber].filter(Boolean).join(' / ') || '—'}</span> },
    { header: 'Status', cell: (s) => <Pill tone={StatusTones[s.status] ?? 'gray'}>{s.status}</Pill> },
    { header: 'Qty', cell: (s) => numberOf(s.quantity) || 1 },
    { header: 'Total Cost', nowrap: true, cell: (s) => `${sym(s)}${saleFigures(s).cost.toFixed(2)}` },
    { header: 'Per Unit Cost', nowrap: true, cell: (s) => `${sym(s)}${saleFigures(s).perUnit.toFixed(2)}` },
    {
      header: 'Profit',
      nowrap: true,
      cell: (s) => {
        const x = saleFigures(s);
        return (
          <span className={x.profit < 0 ? 'text-red-600' : 'text-green-700'}>
            {sym(s)}
            {x.profit.toFixed(2)}
            {x.margin !== null && <span className="block text-xs">{`${x.margin > 0 ? '+' : ''}${x.margin.toFixed(1)}%`}</span>}
          </span>
        );
      },
    },
    { header: 'ROI%', nowrap: true, cell: (s) => { const r = saleFigures(s).roi; return r === null ? '—' : `${r > 0 ? '+' : ''}${r.toFixed(1)}%`; } },
    { header: 'Received', nowrap: true, cell: (s) => `${sym(s)}${(numberOf(s.receivedAmount) || (s.status === 'Pending' || s.status === 'Partially Received' ? 0 : numberOf(s.amount))).toFixed(2)}` },
    {
      header: 'Action',
      pinned: true,
      cell: (s) => (
        <span className="flex gap-1">
          <button type="button" className={iconButton} disabled={closed} onClick={() => open(s)}>Edit</button>
          <button type="button" className={`${iconButton} text-red-600`} disabled={closed} onClick={() => setRemoving(s)}>Delete</button>
        </span>
      ),
    },
  ];

  return (
    <section id="report-project-sales" className="space-y-3">
      <p className="text-sm text-gray-600">
        {rows.length}
        {rows.length !== inPeriodRows.length ? ` of ${inPeriodRows.length}` : ''} entries · Total: {CompactMoney('$', f.sales)} · Total Qty: {qty}
        {f.outstanding > 0 ? ` · Outstanding: ${CompactMoney('$', f.outstanding)}` : ''}
      </p>
      <div className="pdf-hide flex flex-wrap items-center gap-2">
        <SearchInput className="min-w-64 flex-1" placeholder="Search title, customer, order, tracking…" onSearch={(text) => { setQuery(text); setPage(1); }} />
        {statuses.length > 1 && (
          <select aria-label="Status" className={filterClass} value={status} onChange={(e) => { setStatus(e.target.value); setPage(1); }}>
            <option value="">All statuses</option>
            {statuses.map((s) => (
              <option key={s}>{s}</option>
            ))}
          </select>
        )}
        {permits(codes, 'access_bulk_operations') && (
          <>
            <button type="button" className={outlineButton} onClick={() => void downloadWorkbook(salesTemplate())}>Template</button>
            <button type="button" className={outlineButton} disabled={importing || closed} onClick={() => file.current?.click()}>
              {importing ? 'Importing…' : 'Import Excel'}
            </button>
            <input ref={file} type="file" accept=".xlsx,.xls,.csv" className="hidden" aria-label="Sales file" onChange={(e) => void importFile(e)} />
            <ImportHistoryDropdown module="sales" projectId={projectId} onDeleted={reload} />
          </>
        )}
        <button type="button" className={outlineButton} disabled={pdfBusy} onClick={() => void exportElementAsPdf('report-project-sales', `sales-${pl.project.name}-${new Date().toISOString().slice(0, 10)}`, setPdfBusy)}>
          PDF
        </button>
        <button type="button" className={primaryButton} disabled={closed} title={closed ? 'Project is closed' : undefined} onClick={() => open(null)}>
          Add Sale
        </button>
      </div>
      <DataTable
        columns={columns}
        rows={shown}
        rowKey={(s) => s.id}
        emptyText={q ? `No sales match "${query}"` : `No sales entries${inPeriodRows.length !== pl.incomes.length || b.from ? ' for the selected period' : ' yet'}.`}
        selection={{
          selectedKeys: selected,
          onChange: setSelected,
          renderBulkActions: (keys) => (
            <button type="button" className={dangerButton} disabled={saving || closed} onClick={() => setBulkOpen(true)}>
              {saving ? 'Deleting...' : `Delete ${keys.length}`}
            </button>
          ),
        }}
      />
      <TablePagination page={Math.min(page, pages)} totalPages={pages} onPageChange={setPage} pageSize={pageSize} onPageSizeChange={(s) => { setPageSize(s); setPage(1); }} total={rows.length} />
      {draft && v && (
        <EntryFormDialog
          title={draft.id ? 'Edit Sale Entry' : 'Add Sale Entry'}
          fields={fields}
          values={v}
          onChange={(values) => {
            const next = { ...values };
            if (values.status !== v.status) {
              if (values.status === 'Paid') next.receivedAmount = '';
              if (values.status === 'Pending') next.receivedAmount = '0';
            } else if (PaymentStatuses.includes(values.status) && values.status !== 'Paid' && (values.amount !== v.amount || values.receivedAmount !== v.receivedAmount)) {
              const a = Number(values.amount) || 0;
              const r = Number(values.receivedAmount) || 0;
              next.status = r <= 0 || a <= 0 ? 'Pending' : r >= a ? 'Paid' : 'Partially Received';
            }
            setDraft({ ...draft, values: next });
          }}
          onSave={() => void save()}
          onClose={() => {
            setDraft(null);
            setDuplicates({});
          }}
          saving={saving}
          saveLabel={draft.id ? 'Save' : 'Add'}
        />
      )}
      <DeleteDialog open={removing !== null} onOpenChange={(o) => !o && setRemoving(null)} loading={saving} title="Delete Sale Entry" description={`Delete sale entry ${removing?.title ?? ''}?`}
        onConfirm={() => removing && void dispatch(entryOps.Income.remove({ projectId, id: removing.id })).then(async (r) => (await outcome(r, 'Income deleted', 'Failed to delete')) && setRemoving(null))} />
      <DeleteDialog open={bulkOpen} onOpenChange={setBulkOpen} loading={saving} title={`Delete ${selected.length} Sale${plural(selected.length)}`}
        description={`This will permanently delete ${selected.length} sale entr${selected.length === 1 ? 'y' : 'ies'}. This cannot be undone.`}
        onConfirm={() => {
          const count = selected.length;
          void dispatch(deleteIncomes({ projectId, ids: selected })).then(async (r) => {
            if (await outcome(r, `${count} sale${plural(count)} deleted`, 'Bulk delete failed')) {
              setSelected([]);
              setBulkOpen(false);
            }
          });
        }} />
    </section>
  );
}

type SimpleKind = Extract<EntryKind, 'CallCenterEntry' | 'CategoryEntry' | 'Expense'>;
type SimpleRow = CallCenterEntry | CategoryEntry | ProjectExpense;

function SimpleTab<T extends SimpleRow>({ kind, pl, rows, closed, outcome, reload, expenseCategories = [], periodNarrowed = false }: {
  kind: SimpleKind;
  pl: ProjectPL;
  rows: T[];
  closed: boolean;
  outcome: OutcomeFn;
  reload: () => void;
  expenseCategories?: { id: string; name: string }[];
  periodNarrowed?: boolean;
}) {
  const dispatch = useAppDispatch();
  const { currency: business, rates } = useCurrency();
  const codes = useAppSelector((s) => s.auth.user?.permissionCodes ?? []);
  const saving = useAppSelector((s) => s.admin.projects.actionLoading);
  const projectId = pl.project.id;
  const category = categoryOf(pl.project.category);
  const [draft, setDraft] = useState<{ id: string | null; values: FormValues } | null>(null);
  const [removing, setRemoving] = useState<T | null>(null);
  const [page, setPage] = useState(1);
  const [pageSize, setPageSize] = useState(50);
  const file = useRef<HTMLInputElement>(null);
  const { busy: importing, post } = useImport(projectId, reload);
  const currencyOptions = [{ value: business, label: `${business} (default)` }, ...CurrencyCodes.filter((c) => c !== business).map((c) => ({ value: c, label: c }))];
  const money = (e: { amount?: unknown; currency?: string | null }) =>
    e.amount === null || e.amount === undefined || e.amount === '' ? '—' : `${currencySymbol(e.currency || business)}${numberOf(e.amount).toFixed(2)}`;

  const texts = {
    CallCenterEntry: { title: 'Call Center Entries', add: 'Add Call Center Entry', edit: 'Edit Entry', empty: 'No call center entries yet.', ask: 'Delete this call center entry?', noun: 'Entry' },
    CategoryEntry: { title: `${category.label} Entries`, add: `Add ${category.label} Entry`, edit: 'Edit Entry', empty: `No ${category.label.toLowerCase()} entries yet.`, ask: 'Delete this entry?', noun: 'Entry' },
    Expense: { title: 'Expenses', add: 'Add Expense', edit: 'Edit Expense', empty: `No expense entries${periodNarrowed ? ' for the selected period' : ' yet'}.`, ask: '', noun: 'Expense' },
  }[kind];

  const fields: FormField[] =
    kind === 'CallCenterEntry'
      ? [
          { key: 'entryDate', label: 'Date *', type: 'date', required: true },
          { key: 'calls', label: 'Calls', type: 'number' },
          { key: 'sale', label: 'Sale (count)', type: 'number' },
          { key: 'talkMinutes', label: 'Talk (minutes)', type: 'number' },
          { key: 'pauseMinutes', label: 'Pause (minutes)', type: 'number' },
          { key: 'dispoMinutes', label: 'Dispo (minutes)', type: 'number' },
          { key: 'deadMinutes', label: 'Dead (minutes)', type: 'number' },
          { key: 'timeMinutes', label: 'Total Time (minutes)', type: 'number' },
          { key: 'amount', label: 'Amount (optional)', type: 'decimal' },
          { key: 'currency', label: 'Currency', type: 'select', options: currencyOptions },
          { key: 'notes', label: 'Notes', type: 'textarea' },
        ]
      : kind === 'CategoryEntry'
        ? [
            { key: 'title', label: 'Title *', placeholder: 'e.g. Monthly retainer', required: true },
            { key: 'entryDate', label: 'Date *', type: 'date', required: true },
            { key: 'amount', label: 'Amount *', type: 'decimal', required: true },
            { key: 'currency', label: 'Currency', type: 'select', options: currencyOptions },
            { key: 'status', label: 'Status', type: 'select', options: ['Recorded', 'Paid', 'Pending'] },
            ...category.extra.map((x) => ({ key: `extra.${x.key}`, label: x.label, type: x.type === 'text' ? ('text' as const) : x.type })),
            { key: 'notes', label: 'Notes', type: 'textarea' },
          ]
        : [
            { key: 'title', label: 'Title *', placeholder: 'e.g. Designer Fee', required: true },
            { key: 'currency', label: 'Currency', type: 'select', options: CurrencyCodes },
            { key: 'amount', label: 'Amount *', type: 'decimal', required: true, hint: draft ? dollarHint(draft.values.amount ?? '', draft.values.currency ?? business, rates) : null },
            { key: 'expenseDate', label: 'Date *', type: 'date', required: true },
            { key: 'categoryId', label: 'Category', type: 'select', options: [{ value: '', label: 'None' }, ...expenseCategories.map((c) => ({ value: c.id, label: c.name }))] },
            { key: 'notes', label: 'Notes', type: 'textarea' },
          ];

  const valuesOf = (row: T | null): FormValues => {
    const base: FormValues = { currency: business, entryDate: localToday(), expenseDate: localToday(), status: 'Recorded' };
    if (!row) return base;
    const out: FormValues = {};
    for (const [k, val] of Object.entries(row)) if (typeof val === 'string' || typeof val === 'number') out[k] = String(val);
    if ('extraFields' in row && row.extraFields) for (const [k, val] of Object.entries(row.extraFields)) out[`extra.${k}`] = String(val);
    if ('category' in row && row.category) out.categoryId = row.category.id;
    out.currency = row.currency || business;
    return out;
  };

  const bodyOf = (values: FormValues): Record<string, unknown> => {
    const body: Record<string, unknown> = {};
    const extra: Record<string, unknown> = {};
    for (const field of fields) {
      const raw = (values[field.key] ?? '').trim();
      if (field.key.startsWith('extra.')) {
        if (raw) extra[field.key.slice(6)] = field.type === 'text' ? raw : Number(raw);
        continue;
      }
      if (raw === '') {
        if (draft?.id) body[field.key] = null;
        continue;
      }
      body[field.key] = field.type === 'number' ? Math.round(Number(raw)) : field.type === 'decimal' ? Number(raw) : raw;
    }
    if (kind === 'CategoryEntry') body.extraFields = extra;
    return body;
  };

  const save = async () => {
    if (!draft) return;
    const op = entryOps[kind];
    const body = bodyOf(draft.values);
    const result = draft.id ? await dispatch(op.update({ projectId, id: draft.id, body })) : await dispatch(op.create({ projectId, body }));
    const noun = texts.noun;
    if (await outcome(result, `${noun} ${draft.id ? 'updated' : 'added'}`, 'Failed to save')) setDraft(null);
  };

  const importFile = async (e: ChangeEvent<HTMLInputElement>) => {
    const chosen = e.target.files?.[0];
    e.target.value = '';
    if (!chosen) return;
    try {
      const read = rowsByHeader(await readSpreadsheet(chosen));
      const entries = kind === 'CallCenterEntry' ? callCenterRows(read, business) : categoryRows(read, category.key, business);
      if (entries.length === 0) {
        toast.error('No valid rows found in the file.');
        return;
      }
      await post(kind === 'CallCenterEntry' ? bulkImportCallCenterEntries : bulkImportCategoryEntries, entries, chosen.name, (n) => `${n} entries imported`, 'Import failed');
    } catch {
      toast.error('Import failed');
    }
  };

  const dateOf = (r: SimpleRow) => ('expenseDate' in r ? r.expenseDate : r.entryDate);
  const columns: DataTableColumn<T>[] =
    kind === 'CallCenterEntry'
      ? [
          { header: 'Date', nowrap: true, cell: (r) => dateOf(r) },
          { header: 'Employee', cell: (r) => (r as CallCenterEntry).employee?.fullName || '—' },
          { header: 'Calls', cell: (r) => (r as CallCenterEntry).calls ?? 0 },
          { header: 'Sale', cell: (r) => (r as CallCenterEntry).sale ?? 0 },
          ...(['talkMinutes', 'pauseMinutes', 'dispoMinutes', 'deadMinutes'] as const).map((k) => ({ header: k.replace('Minutes', '').replace(/^./, (c) => c.toUpperCase()), nowrap: true, cell: (r: T) => clockText((r as CallCenterEntry)[k]) })),
          { header: 'Amount', nowrap: true, cell: (r) => money(r) },
        ]
      : kind === 'CategoryEntry'
        ? [
            { header: 'Date', nowrap: true, cell: (r) => dateOf(r) },
            { header: 'Title', cell: (r) => (r as CategoryEntry).title },
            { header: 'Employee', cell: (r) => (r as CategoryEntry).employee?.fullName || '—' },
            ...category.extra.map((x) => ({ header: x.label, cell: (r: T) => String((r as CategoryEntry).extraFields?.[x.key] ?? '—') })),
            { header: 'Amount', nowrap: true, cell: (r) => money(r) },
            { header: 'Status', cell: (r) => (r as CategoryEntry).status },
          ]
        : [
            {
              header: 'Expense',
              cell: (r) => (
                <div>
                  <p className="font-medium">{(r as ProjectExpense).title}</p>
                  <p className="text-xs text-gray-500">
                    {dateOf(r)}
                    {(r as ProjectExpense).category ? ` · ${(r as ProjectExpense).category?.name}` : ''}
                  </p>
                  {(r as ProjectExpense).notes && <p className="text-xs text-gray-400">{(r as ProjectExpense).notes}</p>}
                </div>
              ),
            },
            { header: 'Amount', nowrap: true, cell: (r) => money(r) },
          ];
  columns.push({
    header: '',
    pinned: true,
    cell: (r) => (
      <span className="flex gap-1">
        <button type="button" className={iconButton} disabled={closed} onClick={() => setDraft({ id: r.id, values: valuesOf(r) })}>Edit</button>
        <button type="button" className={`${iconButton} text-red-600`} disabled={closed} onClick={() => setRemoving(r)}>Delete</button>
      </span>
    ),
  });

  const total = rows.reduce((t, r) => t + entryCents(r, rates, business), 0) / 100;
  const pages = Math.max(1, Math.ceil(rows.length / pageSize));
  const template = kind === 'CallCenterEntry' ? callCenterTemplate(business) : categoryTemplate(category.key, business);
  return (
    <section className="space-y-3">
      <div className="flex flex-wrap items-center gap-2">
        <h2 className="mr-auto font-medium">
          {kind === 'Expense' ? `${rows.length} entries · Total: ${CompactMoney('$', total)}` : texts.title}
        </h2>
        {kind !== 'Expense' && permits(codes, 'access_bulk_operations') && (
          <>
            <button type="button" className={outlineButton} onClick={() => void downloadWorkbook(template)}>Template</button>
            <button type="button" className={outlineButton} disabled={importing || closed} onClick={() => file.current?.click()}>{importing ? 'Importing...' : 'Import'}</button>
            <input ref={file} type="file" accept=".xlsx,.xls,.csv" className="hidden" aria-label="Entries file" onChange={(e) => void importFile(e)} />
          </>
        )}
        <button type="button" className={primaryButton} disabled={closed} title={closed ? 'Project is closed' : undefined} onClick={() => setDraft({ id: null, values: valuesOf(null) })}>
          {kind === 'Expense' ? 'Add Expense' : 'Add Entry'}
        </button>
      </div>
      <DataTable columns={columns} rows={rows.slice((Math.min(page, pages) - 1) * pageSize, Math.min(page, pages) * pageSize)} rowKey={(r) => r.id} emptyText={texts.empty} />
      <TablePagination page={Math.min(page, pages)} totalPages={pages} onPageChange={setPage} pageSize={pageSize} onPageSizeChange={(s) => { setPageSize(s); setPage(1); }} total={rows.length} />
      {draft && (
        <EntryFormDialog title={draft.id ? texts.edit : texts.add} fields={fields} values={draft.values} onChange={(values) => setDraft({ ...draft, values })}
          onSave={() => void save()} onClose={() => setDraft(null)} saving={saving} saveLabel={draft.id ? 'Save' : 'Add'} />
      )}
      <DeleteDialog
        open={removing !== null}
        onOpenChange={(o) => !o && setRemoving(null)}
        loading={saving}
        title={kind === 'Expense' ? 'Delete Expense' : 'Delete Entry'}
        description={kind === 'Expense' ? `Delete expense entry ${(removing as ProjectExpense | null)?.title ?? ''}?` : texts.ask}
        onConfirm={() =>
          removing &&
          void dispatch(entryOps[kind].remove({ projectId, id: removing.id })).then(async (r) => (await outcome(r, `${texts.noun} deleted`, 'Failed to delete')) && setRemoving(null))
        }
      />
    </section>
  );
}

const NextStatus: Readonly<Record<string, string>> = { Pending: 'In Progress', 'In Progress': 'Completed', Completed: 'Pending' };
const MilestoneTones: Readonly<Record<string, string>> = { Pending: 'bg-gray-200 text-gray-700', 'In Progress': 'bg-blue-100 text-blue-700', Completed: 'bg-green-100 text-green-700' };

function MilestonesTab({ pl, milestones, closed, outcome, saving }: { pl: ProjectPL; milestones: Milestone[] | null; closed: boolean; outcome: OutcomeFn; saving: boolean }) {
  const dispatch = useAppDispatch();
  const { currency: business, rates, fmt } = useCurrency();
  const projectId = pl.project.id;
  const [draft, setDraft] = useState<{ id: string | null; values: FormValues } | null>(null);
  const [removing, setRemoving] = useState<Milestone | null>(null);
  if (milestones === null) return <p className="text-sm text-gray-500">Loading milestones…</p>;
  const done = milestones.filter((m) => m.status === 'Completed');
  const pct = milestones.length ? Math.round((done.length / milestones.length) * 100) : 0;
  const withAmount = milestones.some((m) => numberOf(m.amount) > 0);
  const sum = (list: Milestone[]) => list.reduce((t, m) => t + numberOf(m.amount), 0);
  const fields: FormField[] = [
    { key: 'title', label: 'Title *', placeholder: 'e.g. Design Approval', required: true },
    { key: 'description', label: 'Description', type: 'textarea' },
    { key: 'dueDate', label: 'Due Date', type: 'date' },
    { key: 'status', label: 'Status', type: 'select', options: ['Pending', 'In Progress', 'Completed'] },
    { key: 'currency', label: 'Currency', type: 'select', options: CurrencyCodes },
    { key: 'amount', label: 'Milestone Amount', type: 'decimal', placeholder: '0.00 (optional)', hint: draft ? dollarHint(draft.values.amount ?? '', draft.values.currency ?? business, rates) : null },
  ];
  const save = async () => {
    if (!draft) return;
    const v = draft.values;
    const body: Record<string, unknown> = { title: v.title.trim(), status: v.status || 'Pending', currency: v.currency || business };
    for (const k of ['description', 'dueDate']) body[k] = v[k]?.trim() ? v[k].trim() : draft.id ? null : undefined;
    body.amount = v.amount?.trim() ? Number(v.amount) : draft.id ? null : undefined;
    const op = entryOps.Milestone;
    const result = draft.id ? await dispatch(op.update({ projectId, id: draft.id, body })) : await dispatch(op.create({ projectId, body }));
    if (await outcome(result, draft.id ? 'Milestone updated' : 'Milestone added', 'Failed to save')) setDraft(null);
  };
  return (
    <section className="space-y-3">
      {milestones.length > 0 && (
        <div className="rounded-xl border p-3">
          <p className="text-sm font-medium">Overall Progress</p>
          <p className="text-xs text-gray-500">
            {done.length}/{milestones.length} completed · {pct}%
          </p>
          <div className="mt-2 h-2 rounded bg-gray-100">
            <div className="h-2 rounded bg-green-500" style={{ width: `${pct}%` }} />
          </div>
          {withAmount && (
            <p className="mt-2 text-sm">
              Payment Schedule: {fmt(sum(done))} / {fmt(sum(milestones))} collected
            </p>
          )}
        </div>
      )}
      <button type="button" className={primaryButton} disabled={closed} onClick={() => setDraft({ id: null, values: { status: 'Pending', currency: business } })}>
        + Add Milestone
      </button>
      {milestones.length === 0 && <p className="text-sm text-gray-500">No milestones yet. Add one to start tracking project progress.</p>}
      <ol className="space-y-2">
        {milestones.map((m, i) => (
          <li key={m.id} className={`flex items-start gap-3 rounded-xl border p-3 ${m.status === 'Completed' ? 'opacity-60' : ''}`}>
            <span className="text-sm text-gray-500">{i + 1}</span>
            <button type="button" title="Click to change status" disabled={closed} className={`rounded-full px-2 py-0.5 text-xs ${MilestoneTones[m.status] ?? ''}`}
              onClick={() => void dispatch(entryOps.Milestone.update({ projectId, id: m.id, body: { status: NextStatus[m.status] ?? 'Pending' } })).then((r) => outcome(r, 'Milestone updated', 'Failed to save'))}>
              {m.status}
            </button>
            <div className="flex-1">
              <p className={`font-medium ${m.status === 'Completed' ? 'line-through' : ''}`}>{m.title}</p>
              {m.description && <p className="text-xs text-gray-500">{m.description}</p>}
              <p className="text-xs text-gray-500">
                {m.dueDate ?? ''}
                {m.amount !== null && m.amount !== undefined && ` · ${numberOf(m.amount).toFixed(2)}${m.currency && m.currency !== business ? ` (${m.currency})` : ''}`}
              </p>
            </div>
            <button type="button" className={iconButton} disabled={closed}
              onClick={() => setDraft({ id: m.id, values: { title: m.title, description: m.description ?? '', dueDate: m.dueDate ?? '', status: m.status, currency: m.currency || business, amount: amountText(m.amount) } })}>
              Edit
            </button>
            <button type="button" className={`${iconButton} text-red-600`} disabled={closed} onClick={() => setRemoving(m)}>
              Delete
            </button>
          </li>
        ))}
      </ol>
      {draft && (
        <EntryFormDialog title={draft.id ? 'Edit Milestone' : 'Add Milestone'} fields={fields} values={draft.values} onChange={(values) => setDraft({ ...draft, values })}
          onSave={() => void save()} onClose={() => setDraft(null)} saving={saving} saveLabel={draft.id ? 'Save' : 'Add'} />
      )}
      <DeleteDialog open={removing !== null} onOpenChange={(o) => !o && setRemoving(null)} loading={saving} title="Delete Milestone" description={`Delete milestone ${removing?.title ?? ''}?`}
        onConfirm={() => removing && void dispatch(entryOps.Milestone.remove({ projectId, id: removing.id })).then(async (r) => (await outcome(r, 'Milestone deleted', 'Failed to delete')) && setRemoving(null))} />
    </section>
  );
}

export default function ProjectDetailView() {
  return (
    <PermissionGuard codes="manage_projects">
      <DetailPage />
    </PermissionGuard>
  );
}
