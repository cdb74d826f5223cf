// ClientProjectDetailView ("/client/projects/:id"): one of the client's own
// projects with its sales, expenses and milestones, read only.

import { useEffect, useState } from 'react';
import { Link, useParams } from 'react-router-dom';
import { ApiTransport } from '../../core/api/transport';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { incomeCost } from '../projects/types';
import { ProjectStatusChip } from './ClientProjectsView';

type Entry = Record<string, unknown>;
interface Detail {
  project: Entry;
  incomes: Entry[];
  expenses: Entry[];
  milestones: Entry[];
}

const num = (v: unknown) => (Number.isFinite(Number(v)) ? Number(v) : 0);
/** The dollar value of an entry: amountInUSD when present, else its amount. */
export const usdOf = (e: Entry) => (e.amountInUSD !== null && e.amountInUSD !== undefined ? num(e.amountInUSD) : num(e.amount));

/** Revenue, costs (expenses plus sale costs), profit and ROI (one decimal, null without costs). */
export function clientFigures(d: Pick<Detail, 'incomes' | 'expenses'>) {
  const revenue = d.incomes.reduce((s, e) => s + usdOf(e), 0);
  const costs = d.expenses.reduce((s, e) => s + usdOf(e), 0) + d.incomes.reduce((s, e) => s + incomeCost(e as Parameters<typeof incomeCost>[0]), 0);
  const profit = revenue - costs;
  return { revenue, costs, profit, roi: costs > 0 ? Math.round((profit / costs) * 1000) / 10 : null };
}

const text = (v: unknown) => (typeof v === 'string' && v ? v : '');

export default function ClientProjectDetailView() {
  const { id = '' } = useParams();
  const { fmtFromUSD } = useCurrency();
  const [detail, setDetail] = useState<Detail | null>(null);
  const [loading, setLoading] = useState(true);
  const [tab, setTab] = useState('overview');
  useEffect(() => {
    setLoading(true);
    void ApiTransport(`/client/projects/${encodeURIComponent(id)}`)
      .then(async (r) => (r.ok ? (((await r.json()) as { data: Detail }).data ?? null) : null))
      .catch(() => null)
      .then((d) => {
        setDetail(d);
        setLoading(false);
      });
  }, [id]);
  if (loading) return <div className="m-4 h-40 animate-pulse rounded-xl bg-gray-100" />;
  if (!detail) return <p className="p-4 text-sm text-gray-500">Project not found.</p>;
  const p = detail.project;
  const f = clientFigures(detail);
  const status = text(p.status);
  const tabs: [string, string][] = [
    ['overview', 'Overview'],
    ['sales', `Sales (${detail.incomes.length})`],
    ['expenses', `Expenses (${detail.expenses.length})`],
  ];
  if (p.isMilestone) tabs.push(['milestones', `Milestones (${detail.milestones.length})`]);
  const table = (rows: Entry[], dateKey: string, empty: string) =>
    rows.length === 0 ? (
      <p className="text-sm text-gray-500">{empty}</p>
    ) : (
      <table className="w-full text-sm">
        <thead>
          <tr className="text-left text-gray-500">
            <th>Description</th>
            <th>Amount</th>
            <th>Date</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((e, i) => (
            <tr key={text(e.id) || i} className="border-t">
              <td>{text(e.description) || text(e.title) || text(e.category) || '—'}</td>
              <td>{fmtFromUSD(usdOf(e))}</td>
              <td>{text(e[dateKey]).slice(0, 10) || '—'}</td>
            </tr>
          ))}
        </tbody>
      </table>
    );
  const card = (label: string, value: string, tone = '') => (
    <div className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
      <p className="text-sm text-gray-500">{label}</p>
      <p className={`mt-1 text-xl font-semibold ${tone}`}>{value}</p>
    </div>
  );
  return (
    <div className="space-y-4 p-4">
      <Link to="/client/projects" className="text-sm text-blue-600">
        ← Back
      </Link>
      <header>
        <div className="flex items-center gap-2">
          <h1 className="text-2xl font-semibold">{text(p.name)}</h1>
          <span className={`rounded-full px-2 py-0.5 text-xs font-medium ${ProjectStatusChip[status] ?? 'bg-gray-100 text-gray-700'}`}>{status}</span>
        </div>
        {text(p.description) && <p className="text-sm text-gray-500">{text(p.description)}</p>}
        <p className="text-xs text-gray-500">
          {text(p.startDate)}
          {text(p.endDate) && ` → ${text(p.endDate)}`}
          {text(p.marketplace) && ` · Marketplace: ${text(p.marketplace)}`}
        </p>
      </header>
      <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-4">
        {card('Total Revenue', fmtFromUSD(f.revenue))}
        {card('COGS + Expenses', fmtFromUSD(f.costs))}
        {card('Net Profit', f.profit >= 0 ? `+${fmtFromUSD(f.profit)}` : fmtFromUSD(-f.profit), f.profit >= 0 ? 'text-blue-600' : 'text-red-600')}
        {f.roi !== null && card('ROI', `${f.roi.toFixed(1)}%`)}
      </div>
      <div role="tablist" className="flex gap-2 border-b">
        {tabs.map(([key, label]) => (
          <button key={key} type="button" role="tab" aria-selected={tab === key} className={`px-3 py-2 text-sm ${tab === key ? 'border-b-2 border-blue-600 font-medium' : 'text-gray-500'}`} onClick={() => setTab(key)}>
            {label}
          </button>
        ))}
      </div>
      {tab === 'overview' && (
        <section className="rounded-xl border p-4 text-sm">
          <h2 className="mb-2 font-semibold">Project Details</h2>
          <dl className="grid grid-cols-2 gap-2">
            {num(p.estimatedBudget) > 0 && (
              <>
                <dt className="text-gray-500">Budget</dt>
                <dd>{fmtFromUSD(num(p.estimatedBudget))}</dd>
              </>
            )}
            {num(p.monthlyRevenuePlan) > 0 && (
              <>
                <dt className="text-gray-500">Monthly Revenue Plan</dt>
                <dd>{fmtFromUSD(num(p.monthlyRevenuePlan))}</dd>
              </>
            )}
            {text(p.marketplace) && (
              <>
                <dt className="text-gray-500">Marketplace</dt>
                <dd>{text(p.marketplace)}</dd>
              </>
            )}
            {text(p.accountCode) && (
              <>
                <dt className="text-gray-500">Account Code</dt>
                <dd>{text(p.accountCode)}</dd>
              </>
            )}
          </dl>
        </section>
      )}
      {tab === 'sales' && table(detail.incomes, 'incomeDate', 'No sales recorded yet.')}
      {tab === 'expenses' && table(detail.expenses, 'expenseDate', 'No expenses recorded yet.')}
      {tab === 'milestones' &&
        (detail.milestones.length === 0 ? (
          <p className="text-sm text-gray-500">No milestones yet.</p>
        ) : (
          <ul className="space-y-2 text-sm">
            {detail.milestones.map((m, i) => (
              <li key={text(m.id) || i} className="flex items-center justify-between rounded-lg border p-3">
                <span>
                  <span className="font-medium">{text(m.title)}</span>
                  {text(m.dueDate) && <span className="block text-xs text-gray-500">Due: {text(m.dueDate).slice(0, 10)}</span>}
                </span>
                <span className="flex items-center gap-2">
                  {m.amount !== null && m.amount !== undefined && fmtFromUSD(usdOf(m))}
                  <span className={`rounded-full px-2 py-0.5 text-xs ${text(m.status) === 'Completed' ? 'bg-green-100 text-green-700' : 'bg-gray-100 text-gray-700'}`}>{text(m.status)}</span>
                </span>
              </li>
            ))}
          </ul>
        ))}
    </div>
  );
}
