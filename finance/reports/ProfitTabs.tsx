// The Profit & Loss and Project Sales tabs of the report desk.

import { Area, AreaChart, Bar, BarChart, CartesianGrid, Legend, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';
import { filterClass } from '../../core/widgets/ListPage';
import { CompactMoney } from '../../core/widgets/CompactMoney';
import { DataTable, type DataTableColumn } from '../../core/widgets/DataTable';
import { CurrencySymbolTable, currencySymbol, useCurrency } from '../../sales/settings/CurrencyContext';
import { MarginPill, Panel, Pill, ReportCard, Ring, localDate } from './parts';
import type { FinanceReport, ProductProfit, ProjectSalesReport } from './types';

const n = (v: unknown) => Number(v) || 0;

export function ProfitTab({ report, display, onDisplay, pos, projects }: {
  report: FinanceReport;
  display: string;
  onDisplay: (code: string) => void;
  pos: boolean;
  projects: boolean;
}) {
  const { fmt, currency, rates } = useCurrency();
  // Business-currency amounts in the display currency.
  const shown = (amount: unknown) => {
    if (!rates || display === currency || !rates[currency] || !rates[display]) return fmt(amount);
    return CompactMoney(currencySymbol(display), (n(amount) / rates[currency]) * rates[display]);
  };
  const fromUSD = (usd: unknown) => CompactMoney(currencySymbol(display), n(usd) * (display === 'USD' ? 1 : (rates?.[display] ?? 1)));
  const gross = n(report.grossRevenue ?? report.totalRevenue);
  const taxes = n(report.totalTaxes);
  const net = report.netRevenue !== undefined ? n(report.netRevenue) : gross - taxes;
  const profit = n(report.grossProfit);
  const margin = n(report.profitMargin);
  const products = report.topProductsByProfit ?? [];
  const top = products.slice(0, 10);
  const projectIncome = n(report.projectIncomeUSD);
  const projectExpense = n(report.projectExpenseUSD);
  const productColumns: DataTableColumn<ProductProfit>[] = [
    { header: 'Product', cell: (p) => p.name },
    { header: 'Units Sold', cell: (p) => p.unitsSold },
    { header: 'Revenue', nowrap: true, cell: (p) => fmt(p.revenue) },
    { header: 'COGS', nowrap: true, cell: (p) => fmt(p.cogs) },
    { header: 'Gross Profit', nowrap: true, cell: (p) => fmt(p.profit) },
    { header: 'Margin', cell: (p) => <MarginPill margin={n(p.margin)} /> },
  ];
  return (
    <div className="space-y-4">
      <label className="flex items-center gap-2 text-sm">
        Display in
        <select className={filterClass} value={display} onChange={(e) => onDisplay(e.target.value)}>
          {Object.keys(CurrencySymbolTable).map((c) => (
            <option key={c}>{c}</option>
          ))}
        </select>
      </label>
      {pos && (
        <>
          <div className="grid grid-cols-2 gap-3 md:grid-cols-5">
            <ReportCard label="Gross Revenue" value={shown(gross)} />
            <ReportCard label="Taxes Collected" value={shown(taxes)} />
            <ReportCard label="Net Revenue" value={shown(net)} />
            <ReportCard label="Gross Profit" value={shown(profit)} trend={report.profitTrend ?? null} />
            <ReportCard label="Profit Margin" value={`${margin}%`} trend={report.marginTrend ?? null} />
          </div>
          <div className="grid grid-cols-1 gap-3 md:grid-cols-2">
            <Panel title="Profit Margin">
              <Ring percent={margin} good={profit >= 0}>
                <p>
                  Calculated as <strong>(Gross Profit ÷ Net Revenue) × 100</strong>. Net Revenue = Gross Revenue minus taxes collected (taxes belong to the government, not the business).
                </p>
              </Ring>
            </Panel>
            <Panel title="POS Financial Summary (P&L)">
              <dl className="space-y-1 text-sm">
                <div className="flex justify-between"><dt>Gross Revenue <small>(incl. tax)</small></dt><dd>{shown(gross)}</dd></div>
                <div className="flex justify-between"><dt>− Taxes Collected</dt><dd>{shown(taxes)}</dd></div>
                <div className="flex justify-between font-medium"><dt>Net Revenue</dt><dd>{shown(net)}</dd></div>
                <div className="flex justify-between"><dt>− COGS <small>(cost of sold items only)</small></dt><dd>{shown(report.totalCOGS)}</dd></div>
                <hr />
                <div className="flex justify-between font-semibold"><dt>Gross Profit</dt><dd>{shown(profit)}</dd></div>
              </dl>
            </Panel>
          </div>
          <Panel title="Revenue Trend">
            <div className="h-56">
              <ResponsiveContainer width="100%" height="100%">
                <AreaChart data={report.revenueByDay ?? []}>
                  <CartesianGrid strokeDasharray="3 3" />
                  <XAxis dataKey="date" />
                  <YAxis />
                  <Tooltip formatter={(v) => fmt(v)} />
                  <Area type="monotone" dataKey="revenue" stroke="#3b82f6" fill="#bfdbfe" />
                </AreaChart>
              </ResponsiveContainer>
            </div>
          </Panel>
          {top.length > 0 && (
            <div className="grid grid-cols-1 gap-3 md:grid-cols-2">
              <Panel title="Top 10 Products by Profit">
                <div className="h-64">
                  <ResponsiveContainer width="100%" height="100%">
                    <BarChart data={top} layout="vertical">
                      <XAxis type="number" />
                      <YAxis type="category" dataKey="name" width={110} />
                      <Tooltip formatter={(v) => fmt(v)} />
                      <Bar dataKey="profit" fill="#16a34a" />
                    </BarChart>
                  </ResponsiveContainer>
                </div>
              </Panel>
              <Panel title="Revenue vs COGS">
                <div className="h-64">
                  <ResponsiveContainer width="100%" height="100%">
                    <BarChart data={top} layout="vertical">
                      <XAxis type="number" />
                      <YAxis type="category" dataKey="name" width={110} />
                      <Tooltip formatter={(v) => fmt(v)} />
                      <Legend />
                      <Bar dataKey="revenue" fill="#3b82f6" />
                      <Bar dataKey="cogs" fill="#dc2626" />
                    </BarChart>
                  </ResponsiveContainer>
                </div>
              </Panel>
            </div>
          )}
        </>
      )}
      {projects && (projectIncome > 0 || projectExpense > 0) && (
        <Panel title="Project Revenue (this period)">
          <div className="grid grid-cols-3 gap-3">
            <ReportCard label="Project Income" value={fromUSD(projectIncome)} />
            <ReportCard label="Project Expenses" value={fromUSD(projectExpense)} />
            <ReportCard label="Project Profit" value={<span className={projectIncome - projectExpense >= 0 ? 'text-green-600' : 'text-red-600'}>{fromUSD(projectIncome - projectExpense)}</span>} />
          </div>
        </Panel>
      )}
      {pos && products.length > 0 && (
        <Panel title="Product Profitability Breakdown" actions={<span className="text-sm text-gray-500">All products ranked by gross profit — period: {report.period}</span>}>
          <DataTable columns={productColumns} rows={products} rowKey={(p) => p.id ?? p.name} />
        </Panel>
      )}
    </div>
  );
}

const statusTone = (s: string) => (s === 'Received' ? 'green' : s === 'Pending' ? 'yellow' : s === 'Partial' ? 'blue' : 'grey');

export function ProjectSalesTab({ report }: { report: ProjectSalesReport }) {
  const { fmt, currency, rates } = useCurrency();
  const usd = (v: unknown) => fmt(n(v) * (currency === 'USD' ? 1 : (rates?.[currency] ?? 1)));
  return (
    <div className="space-y-4">
      <div className="grid grid-cols-2 gap-3 md:grid-cols-5">
        <ReportCard label="Total Entries" value={report.totalEntries} />
        <ReportCard label="Total Revenue" value={usd(report.totalSales)} trend={report.salesTrend} />
        <ReportCard label="Collected" value={usd(report.totalReceived)} trend={report.collectedTrend} />
        <ReportCard label="Outstanding" value={usd(report.totalOutstanding)} />
        <ReportCard label="Gross Profit" value={usd(report.totalProfit)} />
      </div>
      <div className="grid grid-cols-1 gap-3 md:grid-cols-2">
        <Panel title="By Status">
          <ul className="space-y-1 text-sm">
            {report.byStatus.map((s) => (
              <li key={s.status} className="flex justify-between">
                <Pill tone={statusTone(s.status)}>{s.status}</Pill>
                <span>
                  {usd(s.amount)} ({s.count})
                </span>
              </li>
            ))}
          </ul>
        </Panel>
        <Panel title="Profit Margin">
          <Ring percent={n(report.profitMargin)} good={n(report.totalProfit) >= 0}>
            <p>Profit Margin</p>
            <p>
              COGS: {usd(report.totalCOGS)} · Profit: {usd(report.totalProfit)}
            </p>
          </Ring>
        </Panel>
      </div>
      <Panel title="Sales Trend">
        <div className="h-48">
          <ResponsiveContainer width="100%" height="100%">
            <AreaChart data={report.salesByDay}>
              <XAxis dataKey="date" />
              <YAxis />
              <Tooltip />
              <Area type="monotone" dataKey="amount" stroke="#9333ea" fill="#e9d5ff" />
            </AreaChart>
          </ResponsiveContainer>
        </div>
      </Panel>
      <Panel title="Per Project / Store Breakdown">
        <DataTable
          rows={report.byProject}
          rowKey={(p) => p.projectId}
          columns={[
            { header: 'Project', cell: (p) => p.projectName },
            { header: 'Marketplace', cell: (p) => (p.marketplace ? <Pill tone="blue">{p.marketplace}</Pill> : '—') },
            { header: 'Entries', cell: (p) => p.count },
            { header: 'Total Revenue', cell: (p) => usd(p.sales) },
            { header: 'Collected', cell: (p) => usd(p.received) },
            { header: 'Outstanding', cell: (p) => usd(p.outstanding) },
            { header: 'COGS', cell: (p) => usd(p.cogs) },
            { header: 'Profit', cell: (p) => usd(p.profit) },
            { header: 'ROI%', cell: (p) => (p.roi === null ? '—' : <Pill tone={p.roi >= 20 ? 'green' : p.roi >= 0 ? 'amber' : 'red'}>{p.roi}%</Pill>) },
          ]}
        />
      </Panel>
      <Panel title={`All Sales Entries (${report.invoices.length})`}>
        <DataTable
          rows={report.invoices.slice(0, 100)}
          rowKey={(e) => e.id}
          emptyText="No sales entries in this period."
          columns={[
            { header: 'Date', cell: (e) => localDate(e.incomeDate) },
            { header: 'Title', cell: (e) => e.title },
            { header: 'Project', cell: (e) => e.projectName },
            { header: 'Marketplace', cell: (e) => e.marketplace ?? '—' },
            { header: 'Customer', cell: (e) => e.customerName || '—' },
            { header: 'Status', cell: (e) => <Pill tone={e.status === 'Received' ? 'green' : e.status === 'Pending' ? 'yellow' : 'blue'}>{e.status}</Pill> },
            { header: 'Amount', cell: (e) => usd(e.amount) },
            { header: 'Received', cell: (e) => usd(e.receivedAmount) },
          ]}
        />
      </Panel>
    </div>
  );
}
