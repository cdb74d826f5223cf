// FinanceDashboardView ("/admin/finance/dashboard"): budgets, projects,
// expenses, payroll and supplier bills at a glance. The service computes
// every figure in US dollars over the chosen period; the view converts them
// into the display currency and shows each card to the holders of its code.

import { useCallback, useEffect, useMemo, useState } from 'react';
import { Link } from 'react-router-dom';
import { ArrowRight } from 'lucide-react';
import { Bar, BarChart, CartesianGrid, Cell, Legend, Pie, PieChart, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';
import { AccessDeniedPanel } from '../../core/portals/guards';
import { permits } from '../../core/portals/permission-codes';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { filterClass } from '../../core/widgets/ListPage';
import { outlineButton } from '../../core/widgets/Modal';
import { PERIOD_OPTIONS, PeriodFilter, type PeriodRange } from '../../core/widgets/PeriodFilter';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { fetchBudgets } from '../expenses/expenses-store';
import { fetchFinanceStats, fetchInvoiceSummary, fetchSalaryTrend } from './dashboard-store';
import { DisplayIn, Section, Tile } from './parts';
import { DashboardCodes, invoiceTotalText, numberOf as n, usdText, type InvoiceSummary } from './types';

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
const STATUS_COLORS: Record<string, string> = { Planning: '#3b82f6', Active: '#22c55e', 'On Hold': '#eab308', Completed: '#6b7280', Cancelled: '#ef4444' };
const PHRASES: Record<string, string> = { today: 'today', week: 'this week', month: 'this month', year: 'this year', all: 'of all time', custom: 'in the chosen range' };

function TileButton({ to, children }: { to: string; children: string }) {
  return (
    <Link to={to} className={`${outlineButton} mt-3 inline-flex`}>
      {children}
      <ArrowRight className="h-4 w-4" />
    </Link>
  );
}

export default function FinanceDashboardView() {
  const dispatch = useAppDispatch();
  const codes = useAppSelector((s) => s.auth.user?.permissionCodes ?? []);
  const { stats, loading, salaryTrend } = useAppSelector((s) => s.admin.financeDashboard);
  const budgets = useAppSelector((s) => s.admin.budgets.aggregate);
  const { currency, rates } = useCurrency();
  const [display, setDisplay] = useState(currency);
  useEffect(() => setDisplay(currency), [currency]);
  const [period, setPeriod] = useState<PeriodRange | null>(null);
  const [year, setYear] = useState('');
  const [summary, setSummary] = useState<InvoiceSummary | null>(null);

  const can = useMemo(
    () => ({
      open: permits(codes, DashboardCodes),
      milestones: permits(codes, 'manage_milestones'),
      projects: permits(codes, 'manage_projects'),
      payroll: permits(codes, 'manage_payroll'),
      transport: permits(codes, 'manage_transport'),
      invoices: permits(codes, 'client_invoice'),
      bills: permits(codes, 'manage_supplier_bills'),
      suppliers: permits(codes, 'manage_suppliers'),
    }),
    [codes],
  );

  const onPeriod = useCallback((range: PeriodRange) => setPeriod(range), []);
  useEffect(() => {
    if (!can.open || !period) return;
    void dispatch(fetchFinanceStats({ startDate: period.startDate, endDate: period.endDate }));
  }, [dispatch, can.open, period]);
  useEffect(() => {
    if (can.open) void dispatch(fetchBudgets());
  }, [dispatch, can.open]);
  useEffect(() => {
    if (!can.open || !can.invoices) return;
    void dispatch(fetchInvoiceSummary()).then((action) => {
      if (fetchInvoiceSummary.fulfilled.match(action)) setSummary(action.payload);
    });
  }, [dispatch, can.open, can.invoices]);
  useEffect(() => {
    if (can.open) void dispatch(fetchSalaryTrend(year));
  }, [dispatch, can.open, year]);

  if (!can.open) return <AccessDeniedPanel />;

  const money = (usd: unknown) => usdText(n(usd), display, rates);
  const label = PERIOD_OPTIONS.find((o) => o.value === period?.period)?.label ?? 'This Month';
  const phrase = PHRASES[period?.period ?? 'month'];
  const thisYear = new Date().getFullYear();

  const header = (
    <div className="flex flex-wrap items-start justify-between gap-3">
      <div>
        <h1 className="text-2xl font-semibold text-gray-900 dark:text-gray-100">Finance &amp; Projects Dashboard</h1>
        <p className="text-sm text-gray-500">Overview of budgets, projects, expenses and supplier bills</p>
      </div>
      <div className="flex flex-wrap items-center gap-3">
        <PeriodFilter initialPeriod="month" onChange={onPeriod} />
        <DisplayIn value={display} onChange={setDisplay} />
      </div>
    </div>
  );

  if (!stats) {
    return (
      <div className="space-y-4 p-6">
        {header}
        <div aria-busy={loading} className="grid gap-3" style={{ gridTemplateColumns: 'repeat(auto-fill, minmax(220px, 1fr))' }}>
          {Array.from({ length: 8 }, (_, i) => (
            <div key={i} className="h-28 animate-pulse rounded-xl bg-gray-100 dark:bg-gray-800" />
          ))}
        </div>
        <div className="h-64 animate-pulse rounded-xl bg-gray-100 dark:bg-gray-800" />
      </div>
    );
  }

  const milestoneIncome = can.milestones ? n(stats.milestones?.totalCompletedUSD) : 0;
  const netPL = n(stats.revenue?.netPL);
  const remaining = n(stats.netAvailable?.remaining);
  const top = stats.topProjects.map((p) => {
    const extra = can.milestones ? n(p.milestoneIncome) : 0;
    return { ...p, income: n(p.income) + extra, expense: n(p.expense), profit: n(p.profit) + extra };
  });
  const trend = salaryTrend?.data ?? [];
  const bars = trend.map((d) => ({ label: year ? MONTHS[d.month - 1] : `${MONTHS[d.month - 1]} ${d.year}`, paid: n(d.totalPaid) }));
  const statusTotal = stats.projectStatusBreakdown.reduce((s, b) => s + b.count, 0);
  const bills = stats.supplierBills ?? { pending: 0, overdue: 0 };

  return (
    <div className="space-y-4 p-6">
      {header}

      <div className="grid gap-3" style={{ gridTemplateColumns: 'repeat(auto-fill, minmax(220px, 1fr))' }}>
        <Tile
          label="Budget Remaining"
          gradient="from-indigo-500 to-indigo-700"
          value={money(budgets.totalRemainingUSD)}
          sub={`${money(budgets.totalSpentAllUSD)} spent of ${money(budgets.totalBudgetUSD)}`}
        />
        <Tile
          label="Active Projects"
          gradient="from-blue-500 to-blue-700"
          value={stats.projects.active}
          sub={`${stats.projects.total} total • ${money(n(stats.projects.totalProfit) + milestoneIncome)} profit`}
        />
        <Tile label={`Revenue (${label})`} gradient="from-emerald-500 to-emerald-700" value={money(stats.revenue.thisMonth)} sub="From project income" />
        <Tile
          label={`Net P&L (${label})`}
          gradient={netPL >= 0 ? 'from-green-500 to-green-700' : 'from-red-500 to-red-700'}
          value={money(Math.abs(netPL))}
          sub={netPL >= 0 ? 'Profit' : 'Loss'}
        />
        {can.projects && <Tile label="Company Earning" gradient="from-purple-500 to-purple-700" value={money(stats.totalCompanyEarnings)} sub="Service charge on all projects" />}
        {can.payroll && stats.netAvailable && (
          <Tile
            label="Earnings (After Salaries)"
            gradient={remaining >= 0 ? 'from-teal-500 to-teal-700' : 'from-rose-500 to-rose-700'}
            value={money(remaining)}
            sub={`${money(stats.netAvailable.salariesPaid)} salaries deducted from ${money(stats.netAvailable.total)}`}
          />
        )}
        {can.transport && stats.transport?.included && (
          <Tile label="Transportation Deductions" gradient="from-orange-500 to-orange-700" value={money(stats.transport.totalDeductionsUSD)} sub="Total across all employees" />
        )}
        {can.invoices && (
          <>
            <Tile label="Client Invoice Paid" gradient="from-cyan-500 to-cyan-700" value={invoiceTotalText(summary, 'paid', display, currency, rates)} sub="Total paid client invoices" />
            <Tile label="Client Invoice Pending" gradient="from-amber-500 to-amber-700" value={invoiceTotalText(summary, 'pending', display, currency, rates)} sub="Unpaid client invoices" />
          </>
        )}
      </div>

      {salaryTrend?.included && (
        <Section
          title="Salary Trend"
          subtitle="Total salaries paid per month"
          actions={
            <select aria-label="Salary trend year" className={filterClass} value={year} onChange={(e) => setYear(e.target.value)}>
              <option value="">All Time</option>
              {Array.from({ length: 5 }, (_, i) => String(thisYear - i)).map((y) => (
                <option key={y} value={y}>
                  {y}
                </option>
              ))}
            </select>
          }
        >
          {bars.length === 0 ? (
            <p className="py-8 text-center text-sm text-gray-500">No payroll runs {year ? `for ${year}` : 'yet'}.</p>
          ) : (
            <div className="h-64">
              <ResponsiveContainer width="100%" height="100%">
                <BarChart data={bars}>
                  <CartesianGrid strokeDasharray="3 3" />
                  <XAxis dataKey="label" angle={bars.length > 8 ? -35 : 0} textAnchor={bars.length > 8 ? 'end' : 'middle'} height={bars.length > 8 ? 60 : 30} />
                  <YAxis tickFormatter={(v) => money(Number(v))} width={70} />
                  <Tooltip formatter={(v) => money(Number(v))} />
                  <Bar isAnimationActive={false} dataKey="paid" name="Salaries Paid" fill="#8b5cf6" />
                </BarChart>
              </ResponsiveContainer>
            </div>
          )}
        </Section>
      )}

      <div className="grid gap-3 md:grid-cols-3">
        <Section title="Pending Expenses">
          <div className="text-2xl font-semibold">{stats.expenses.pendingCount} waiting</div>
          <div className="mt-1 text-sm text-gray-600 dark:text-gray-400">
            {money(stats.expenses.monthTotal)} <span className="text-gray-500">Approved expenses {phrase}</span>
          </div>
          <TileButton to="/admin/expenses">Review Expenses </TileButton>
        </Section>
        {can.bills && (
          <Section title="Supplier Bills (AP)">
            <div className="text-2xl font-semibold">{bills.pending + bills.overdue}</div>
            {bills.overdue > 0 && <div className="text-sm font-medium text-red-600">{bills.overdue} overdue</div>}
            <div className="mt-1 text-sm text-gray-500">
              {bills.pending} pending · {bills.overdue} overdue
            </div>
            <TileButton to="/admin/supplier-bills">View Bills </TileButton>
          </Section>
        )}
        <Section title="Project Status">
          {stats.projectStatusBreakdown.length === 0 ? (
            <p className="text-sm text-gray-500">No projects yet</p>
          ) : (
            <ul className="space-y-1 text-sm">
              {stats.projectStatusBreakdown.map((b) => (
                <li key={b.status} className="flex justify-between">
                  <span>{b.status}</span>
                  <span className="font-medium">{b.count}</span>
                </li>
              ))}
            </ul>
          )}
          <TileButton to="/admin/projects">All Projects </TileButton>
        </Section>
      </div>

      <div className="grid gap-3 md:grid-cols-2">
        <Section title="Top Projects by Profit" actions={<Link className="text-sm text-blue-600" to="/admin/projects">View All</Link>}>
          {top.length === 0 ? (
            <p className="text-sm text-gray-500">No projects with income yet</p>
          ) : (
            <ul className="divide-y divide-gray-100 text-sm dark:divide-gray-800">
              {top.map((p) => (
                <li key={p.id} className="flex items-center justify-between py-2">
                  <div>
                    <Link className="font-medium text-blue-700 hover:underline dark:text-blue-400" to={`/admin/projects/${encodeURIComponent(p.id)}`}>
                      {p.name}
                    </Link>
                    <div className="text-xs text-gray-500">
                      {money(p.income)} income · {money(p.expense)} expense
                    </div>
                  </div>
                  <span className={p.profit >= 0 ? 'font-semibold text-green-600' : 'font-semibold text-red-600'}>
                    {p.profit >= 0 ? '+' : ''}
                    {money(p.profit)}
                  </span>
                </li>
              ))}
            </ul>
          )}
        </Section>
        <Section title="Pending Expense Approvals" actions={<Link className="text-sm text-blue-600" to="/admin/expenses">View All</Link>}>
          {stats.expenses.pendingList.length === 0 ? (
            <p className="text-sm text-gray-500">No pending expenses</p>
          ) : (
            <ul className="divide-y divide-gray-100 text-sm dark:divide-gray-800">
              {stats.expenses.pendingList.map((e) => (
                <li key={e.id} className="flex items-center justify-between py-2">
                  <div>
                    <div className="font-medium">{e.title}</div>
                    <div className="text-xs text-gray-500">
                      {e.categoryName || 'Uncategorised'} · {e.expenseDate}
                    </div>
                  </div>
                  <span className="font-medium">{money(e.amount)}</span>
                </li>
              ))}
            </ul>
          )}
        </Section>
      </div>

      {stats.projects.total > 0 && (
        <div className="grid gap-3 md:grid-cols-2">
          <Section title="Income vs Expense — Top Projects">
            <div className="h-64">
              <ResponsiveContainer width="100%" height="100%">
                <BarChart data={top.slice(0, 6).map((p) => ({ name: p.name.length > 10 ? `${p.name.slice(0, 10)}…` : p.name, income: p.income, expense: p.expense }))}>
                  <CartesianGrid strokeDasharray="3 3" />
                  <XAxis dataKey="name" />
                  <YAxis />
                  <Tooltip formatter={(v) => money(Number(v))} />
                  <Legend />
                  <Bar isAnimationActive={false} dataKey="income" name="Income" fill="#22c55e" />
                  <Bar isAnimationActive={false} dataKey="expense" name="Expense" fill="#ef4444" />
                </BarChart>
              </ResponsiveContainer>
            </div>
          </Section>
          <Section title="Project Status Distribution">
            <div className="h-64">
              <ResponsiveContainer width="100%" height="100%">
                <PieChart>
                  <Pie
                    isAnimationActive={false}
                    data={stats.projectStatusBreakdown}
                    dataKey="count"
                    nameKey="status"
                    outerRadius={80}
                    label={({ name, value }) => `${name} ${statusTotal ? Math.round((Number(value) / statusTotal) * 100) : 0}%`}
                  >
                    {stats.projectStatusBreakdown.map((b) => (
                      <Cell key={b.status} fill={STATUS_COLORS[b.status] ?? '#a855f7'} />
                    ))}
                  </Pie>
                  <Tooltip formatter={(v) => `${v} projects`} />
                </PieChart>
              </ResponsiveContainer>
            </div>
          </Section>
        </div>
      )}

      <Section title="Quick Links">
        <div className="flex flex-wrap gap-2">
          <Link className={outlineButton} to="/admin/projects">Projects</Link>
          <Link className={outlineButton} to="/admin/budgets">Budgets</Link>
          <Link className={outlineButton} to="/admin/expenses">Expenses</Link>
          <Link className={outlineButton} to="/admin/expense-categories">Categories</Link>
          {can.bills && <Link className={outlineButton} to="/admin/supplier-bills">Supplier Bills</Link>}
          {can.suppliers && <Link className={outlineButton} to="/admin/suppliers">Suppliers</Link>}
        </div>
      </Section>
    </div>
  );
}
