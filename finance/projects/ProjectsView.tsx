// ProjectsView ("/admin/projects"): every project with the service's totals
// over the chosen period in the display currency, ROI, search and category
// choice, and the two-step dialog that creates and edits a project.

import { RowActionsMenu } from '../../core/widgets/RowActionsMenu';
import { useCallback, useEffect, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { ArrowDownRight, ArrowUpRight } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { PermissionGuard } from '../../core/portals/guards';
import { permits } from '../../core/portals/permission-codes';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { CompactMoney } from '../../core/widgets/CompactMoney';
import { DataTable, type DataTableColumn } from '../../core/widgets/DataTable';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { ListPage, filterClass } from '../../core/widgets/ListPage';
import { PeriodFilter, type PeriodRange } from '../../core/widgets/PeriodFilter';
import { Pill } from '../../core/widgets/page-parts';
import { SearchInput } from '../../core/widgets/SearchInput';
import { TablePagination } from '../../core/widgets/TablePagination';
import { currencySymbol, useCurrency } from '../../sales/settings/CurrencyContext';
import { CurrencyCodes, fromUSD } from '../expenses/types';
import { ProjectFormDialog } from './ProjectFormDialog';
import { deleteProject, fetchProjects } from './projects-store';
import { ProjectStatusTones, categoryOf, numberOf, projectMatches, projectRoi, type Project } from './types';

function RowMenu({ name, onOpen, onEdit, onDelete }: { name: string; onOpen: () => void; onEdit: () => void; onDelete: () => void }) {
  return (
    <RowActionsMenu
      name={name}
      width="w-32"
      actions={[
        { label: 'Open', run: onOpen },
        { label: 'Edit', run: onEdit },
        { label: 'Delete', run: onDelete, danger: true },
      ]}
    />
  );
}

function Card({ label, value, tone }: { label: string; value: string; tone: string }) {
  return (
    <div className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
      <p className="text-sm text-gray-500">{label}</p>
      <p className={`mt-1 text-2xl font-semibold ${tone}`}>{value}</p>
    </div>
  );
}

function ProjectsPage() {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const { currency: business, rates } = useCurrency();
  const { items, loading, actionLoading } = useAppSelector((s) => s.admin.projects);
  const codes = useAppSelector((s) => s.auth.user?.permissionCodes ?? []);
  const earning = permits(codes, 'manage_projects');
  const [range, setRange] = useState<PeriodRange | null>(null);
  const [display, setDisplay] = useState(business);
  const [query, setQuery] = useState('');
  const [category, setCategory] = useState('');
  const [page, setPage] = useState(1);
  const [pageSize, setPageSize] = useState(20);
  const [editing, setEditing] = useState<Project | null | undefined>(undefined);
  const [removing, setRemoving] = useState<Project | null>(null);

  const load = useCallback(() => {
    if (!range) return;
    const all = range.period === 'all';
    void dispatch(fetchProjects(all ? undefined : { startDate: range.startDate, endDate: range.endDate }));
  }, [dispatch, range]);
  const onRange = useCallback((r: PeriodRange) => setRange(r), []);
  useEffect(load, [load]);

  const symbol = currencySymbol(display);
  const money = (usd: unknown) => CompactMoney(symbol, fromUSD(usd, display, rates));
  const sum = (key: 'totalIncome' | 'totalExpense' | 'profit' | 'companyEarning') => items.reduce((t, p) => t + Math.round(numberOf(p[key]) * 100), 0) / 100;
  const net = sum('profit');

  const categories = [...new Set(items.map((p) => categoryOf(p.category).key))]
    .map((k) => categoryOf(k))
    .sort((a, b) => a.label.localeCompare(b.label));
  const rows = items.filter((p) => projectMatches(p, query) && (!category || categoryOf(p.category).key === category));
  const pages = Math.max(1, Math.ceil(rows.length / pageSize));
  const shown = rows.slice((Math.min(page, pages) - 1) * pageSize, Math.min(page, pages) * pageSize);

  const columns: DataTableColumn<Project>[] = [
    {
      header: 'Project',
      cell: (p) => (
        <button type="button" className="text-left" onClick={() => navigate(`/admin/projects/${p.id}`)}>
          <span className="font-medium text-blue-700 hover:underline">{p.name}</span>{' '}
          <Pill tone="purple">{categoryOf(p.category).label}</Pill>
          <span className="block text-xs text-gray-500">
            {p.accountCode ? `#${p.accountCode} · ` : ''}
            {p.projectClient?.name ?? 'No client'}
            {p.marketplace ? ` · ${p.marketplace}` : ''}
          </span>
        </button>
      ),
    },
    { header: 'Status', cell: (p) => <Pill tone={ProjectStatusTones[p.status] ?? 'gray'}>{p.status}</Pill> },
    { header: 'Sales (Income)', nowrap: true, cell: (p) => <span className="text-green-700">{money(p.totalIncome)}</span> },
    { header: 'GOGS (Expenses)', nowrap: true, cell: (p) => <span className="text-red-600">{money(p.totalExpense)}</span> },
    {
      header: 'Profit / Loss',
      nowrap: true,
      cell: (p) => {
        const v = numberOf(p.profit);
        const Arrow = v < 0 ? ArrowDownRight : ArrowUpRight;
        return (
          <span className={`inline-flex items-center gap-1 ${v < 0 ? 'text-red-600' : 'text-blue-700'}`}>
            <Arrow aria-hidden className="h-3 w-3" />
            {v > 0 ? '+' : ''}
            {money(v)}
          </span>
        );
      },
    },
    {
      header: 'ROI%',
      nowrap: true,
      cell: (p) => {
        const roi = projectRoi(p);
        return roi === null ? '—' : <span className={roi < 0 ? 'text-red-600' : 'text-blue-700'}>{roi.toFixed(1)}%</span>;
      },
    },
    ...(earning ? [{ header: 'Company Earning', nowrap: true, cell: (p: Project) => <span className="text-purple-700">{money(p.companyEarning)}</span> }] : []),
    {
      header: '',
      pinned: true,
      cell: (p) => <RowMenu name={p.name} onOpen={() => navigate(`/admin/projects/${p.id}`)} onEdit={() => setEditing(p)} onDelete={() => setRemoving(p)} />,
    },
  ];

  return (
    <ListPage
      title="Projects"
      subtitle="Track income and expenses per client project, view P&L"
      addLabel="New Project"
      onAdd={() => setEditing(null)}
      actions={
        <>
          <PeriodFilter initialPeriod="all" hideLabel onChange={onRange} />
          <label className="flex items-center gap-2 text-sm">
            Display in
            <select className={filterClass} value={display} onChange={(e) => setDisplay(e.target.value)}>
              {CurrencyCodes.map((c) => (
                <option key={c}>{c}</option>
              ))}
            </select>
          </label>
        </>
      }
    >
      <div className={`grid grid-cols-1 gap-3 ${earning ? 'md:grid-cols-4' : 'md:grid-cols-3'}`}>
        <Card label="Total Income" value={money(sum('totalIncome'))} tone="text-green-700" />
        <Card label="Total Expenses (COGS)" value={money(sum('totalExpense'))} tone="text-red-600" />
        <Card label={net < 0 ? 'Net Loss' : 'Net Profit'} value={`${net > 0 ? '+' : ''}${money(net)}`} tone={net < 0 ? 'text-red-600' : 'text-blue-700'} />
        {earning && <Card label="Company Earning" value={money(sum('companyEarning'))} tone="text-purple-700" />}
      </div>
      <div className="flex flex-wrap items-center gap-3">
        <SearchInput className="min-w-64 flex-1" placeholder="Search projects by name, client, marketplace..." onSearch={(q) => { setQuery(q); setPage(1); }} />
        {categories.length > 1 && (
          <select aria-label="Category" className={filterClass} value={category} onChange={(e) => { setCategory(e.target.value); setPage(1); }}>
            <option value="">All categories</option>
            {categories.map((c) => (
              <option key={c.key} value={c.key}>
                {c.label}
              </option>
            ))}
          </select>
        )}
      </div>
      <DataTable
        columns={columns}
        rows={shown}
        rowKey={(p) => p.id}
        loading={loading}
        emptyText={query || category ? 'No projects match your filters.' : 'No projects yet. Create one to start tracking.'}
      />
      <TablePagination page={Math.min(page, pages)} totalPages={pages} onPageChange={setPage} pageSize={pageSize} onPageSizeChange={(s) => { setPageSize(s); setPage(1); }} total={rows.length} />
      {editing !== undefined && (
        <ProjectFormDialog
          project={editing}
          onClose={() => setEditing(undefined)}
          onSaved={() => {
            setEditing(undefined);
            load();
          }}
        />
      )}
      <DeleteDialog
        open={removing !== null}
        onOpenChange={(o) => !o && setRemoving(null)}
        loading={actionLoading}
        title="Delete Project"
        description={`Delete ${removing?.name ?? ''} and all its income/expense entries?`}
        onConfirm={() =>
          removing &&
          void dispatch(deleteProject(removing.id)).then((r) => {
            if (r.meta.requestStatus === 'rejected') {
              toast.error((r.payload as string) || 'Failed to delete');
              return;
            }
            toast.success('Project deleted');
            setRemoving(null);
            load();
          })
        }
      />
    </ListPage>
  );
}

export default function ProjectsView() {
  return (
    <PermissionGuard codes="manage_projects">
      <ProjectsPage />
    </PermissionGuard>
  );
}
