// ClientProjectsView ("/client/projects") and ClientDashboardView
// ("/client/dashboard"): a project client's own projects and their figures,
// in US dollars from the service, shown in the display currency.

import { useEffect } from 'react';
import { useNavigate } from 'react-router-dom';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { fetchClientDashboard, fetchClientProjects, projectRoi, type ClientState } from './client-store';

export const ProjectStatusChip: Readonly<Record<string, string>> = {
  Active: 'bg-green-100 text-green-700',
  Planning: 'bg-blue-100 text-blue-700',
  'On Hold': 'bg-yellow-100 text-yellow-700',
  Completed: 'bg-gray-100 text-gray-700',
  Cancelled: 'bg-red-100 text-red-700',
};

const chip = (status: string) => <span className={`rounded-full px-2 py-0.5 text-xs font-medium ${ProjectStatusChip[status] ?? 'bg-gray-100 text-gray-700'}`}>{status}</span>;
const useClient = () => useAppSelector((s) => s.client as unknown as ClientState);

function Placeholders() {
  return (
    <div className="space-y-3">
      {[0, 1, 2, 3].map((i) => (
        <div key={i} className="h-20 animate-pulse rounded-xl bg-gray-100" />
      ))}
    </div>
  );
}

export default function ClientProjectsView() {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const { projects, loading } = useClient();
  const { fmtFromUSD } = useCurrency();
  useEffect(() => void dispatch(fetchClientProjects()), [dispatch]);
  return (
    <div className="space-y-4 p-4">
      <header>
        <h1 className="text-2xl font-semibold">My Projects</h1>
        <p className="text-sm text-gray-500">All projects assigned to you</p>
      </header>
      {loading && projects.length === 0 ? (
        <Placeholders />
      ) : projects.length === 0 ? (
        <p className="rounded-xl border border-dashed p-8 text-center text-sm text-gray-500">No projects assigned to you yet.</p>
      ) : (
        <div className="grid gap-3 md:grid-cols-2">
          {projects.map((p) => {
            const roi = projectRoi(p.profit, p.totalExpense);
            return (
              <button key={p.id} type="button" className="rounded-xl border border-gray-200 bg-white p-4 text-left dark:border-gray-700 dark:bg-gray-900" onClick={() => navigate(`/client/projects/${p.id}`)}>
                <div className="flex items-center justify-between gap-2">
                  <h2 className="font-semibold">{p.name}</h2>
                  {chip(p.status)}
                </div>
                {p.description && <p className="mt-1 text-sm text-gray-500">{p.description}</p>}
                <dl className="mt-3 grid grid-cols-3 gap-2 text-sm">
                  <div>
                    <dt className="text-gray-500">Revenue</dt>
                    <dd>{fmtFromUSD(p.totalIncome)}</dd>
                  </div>
                  <div>
                    <dt className="text-gray-500">Expenses</dt>
                    <dd>{fmtFromUSD(p.totalExpense)}</dd>
                  </div>
                  <div>
                    <dt className="text-gray-500">Net Profit</dt>
                    <dd className={p.profit >= 0 ? 'text-green-600' : 'text-red-600'}>
                      {p.profit >= 0 ? '+' : ''}
                      {fmtFromUSD(p.profit)}
                      {roi !== null && ` (${roi}% ROI)`}
                    </dd>
                  </div>
                </dl>
              </button>
            );
          })}
        </div>
      )}
    </div>
  );
}

export function ClientDashboardView() {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const { dashboard, loading } = useClient();
  const { fmtFromUSD } = useCurrency();
  useEffect(() => void dispatch(fetchClientDashboard()), [dispatch]);
  const card = (label: string, value: string, note?: string, tone = '') => (
    <div className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
      <p className="text-sm text-gray-500">{label}</p>
      <p className={`mt-1 text-2xl font-semibold ${tone}`}>{value}</p>
      {note && <p className="text-xs text-gray-500">{note}</p>}
    </div>
  );
  return (
    <div className="space-y-4 p-4">
      <header>
        <h1 className="text-2xl font-semibold">Dashboard</h1>
        <p className="text-sm text-gray-500">Overview of your projects and financials</p>
      </header>
      {loading && !dashboard ? (
        <Placeholders />
      ) : !dashboard || dashboard.totalProjects === 0 ? (
        <div className="rounded-xl border border-dashed p-8 text-center text-sm text-gray-500">
          <p>No projects assigned to you yet.</p>
          <p>Contact your business to get started.</p>
        </div>
      ) : (
        <>
          <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-4">
            {card('Total Projects', String(dashboard.totalProjects), `${dashboard.activeProjects} active`)}
            {card('Total Revenue', fmtFromUSD(dashboard.totalIncomeUSD))}
            {card('Total Expenses', fmtFromUSD(dashboard.totalExpenseUSD))}
            {card('Net Profit', fmtFromUSD(dashboard.netProfitUSD), undefined, dashboard.netProfitUSD >= 0 ? 'text-teal-600' : 'text-red-600')}
          </div>
          <section className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
            <div className="mb-2 flex items-center justify-between">
              <h2 className="font-semibold">Top Projects by Profit</h2>
              <button type="button" className="text-sm text-blue-600" onClick={() => navigate('/client/projects')}>
                View All →
              </button>
            </div>
            <ul className="divide-y">
              {dashboard.projects.map((p) => (
                <li key={p.id}>
                  <button type="button" className="flex w-full items-center justify-between gap-2 py-2 text-left" onClick={() => navigate(`/client/projects/${p.id}`)}>
                    <span>
                      <span className="font-medium">{p.name}</span> {chip(p.status)}
                    </span>
                    <span className="text-right text-sm">
                      <span className={p.profit >= 0 ? 'text-green-600' : 'text-red-600'}>
                        {p.profit >= 0 ? '+' : ''}
                        {fmtFromUSD(p.profit)}
                      </span>
                      <span className="block text-xs text-gray-500">Revenue: {fmtFromUSD(p.income)}</span>
                    </span>
                  </button>
                </li>
              ))}
            </ul>
          </section>
        </>
      )}
    </div>
  );
}
