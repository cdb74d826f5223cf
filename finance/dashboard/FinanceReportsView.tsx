// FinanceReportsView ("/admin/finance/reports"): the team overview, the
// receivables ageing and the tax summary, each as a tab for the holders of
// its code. The service checks the same codes on every report.

import { useEffect, useMemo, useState } from 'react';
import { permits } from '../../core/portals/permission-codes';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { fetchARAging } from '../reports/reports-store';
import { AgingTab, TaxTab } from './AgingTaxTabs';
import { TeamOverviewTab } from './TeamOverviewTab';
import { FinanceTabs, financeAccess, type FinanceTab } from './types';

export default function FinanceReportsView() {
  const codes = useAppSelector((s) => s.auth.user?.permissionCodes ?? []);
  const access = useMemo(() => financeAccess((wanted) => permits(codes, wanted)), [codes]);
  const milestones = permits(codes, 'manage_milestones');
  const tabs = FinanceTabs.filter((t) => access[t.key]);
  const [tab, setTab] = useState<FinanceTab | undefined>(tabs[0]?.key);
  const dispatch = useAppDispatch();
  const [agingFailed, setAgingFailed] = useState(false);
  useEffect(() => {
    if (!access.aging) return;
    void dispatch(fetchARAging()).then((action) => setAgingFailed(fetchARAging.rejected.match(action)));
  }, [dispatch, access.aging]);

  return (
    <div className="space-y-4 p-6">
      <div>
        <h1 className="text-2xl font-semibold text-gray-900 dark:text-gray-100">Finance Reports</h1>
        <p className="text-sm text-gray-500">{tabs.map((t) => t.subtitle).join(', ')}</p>
      </div>
      {tabs.length === 0 ? (
        <p className="rounded-xl border border-gray-200 p-6 text-center text-sm text-gray-500 dark:border-gray-700">
          You don&apos;t have permission to view any finance reports.
        </p>
      ) : (
        <>
          <div role="tablist" className="flex gap-1 border-b border-gray-200 dark:border-gray-700">
            {tabs.map((t) => (
              <button
                key={t.key}
                type="button"
                role="tab"
                aria-selected={tab === t.key}
                onClick={() => setTab(t.key)}
                className={`px-4 py-2 text-sm font-medium ${tab === t.key ? 'border-b-2 border-blue-600 text-blue-600' : 'text-gray-500 hover:text-gray-800'}`}
              >
                {t.label}
              </button>
            ))}
          </div>
          {tab === 'overview' && <TeamOverviewTab milestones={milestones} />}
          {tab === 'aging' && <AgingTab failed={agingFailed} />}
          {tab === 'tax' && <TaxTab />}
        </>
      )}
    </div>
  );
}
