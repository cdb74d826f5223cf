// The AR Aging and Tax Summary tabs of the finance reports. Both reports
// come from the service in the business currency; the tabs narrow the ageing
// rows to the chosen range, sum the buckets and convert for display.

import { useEffect, useMemo, useState } from 'react';
import { Bar, BarChart, CartesianGrid, Cell, Pie, PieChart, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DataTable, type DataTableColumn } from '../../core/widgets/DataTable';
import { exportElementAsPdf } from '../../core/widgets/exportElementAsPdf';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { fetchTaxSummary } from '../reports/reports-store';
import { DisplayIn, PdfButton, RangeBar, type RangeState } from './parts';
import { Card } from './TeamOverviewTab';
import {
  AgingColors,
  TaxColors,
  TaxPeriods,
  agingRows,
  bucketTotals,
  businessText,
  exportDate,
  narrowAging,
  numberOf as n,
  reportRange,
  type ArAgingRow,
  type TaxSummary,
} from './types';

const bucketGradients = ['from-green-400 to-green-600', 'from-yellow-400 to-yellow-600', 'from-orange-400 to-orange-600', 'from-red-500 to-red-700', 'from-rose-700 to-rose-900'];

function useDisplay() {
  const { currency, rates, fmt } = useCurrency();
  const [display, setDisplay] = useState(currency);
  useEffect(() => setDisplay(currency), [currency]);
  const money = (amount: unknown) => businessText(n(amount), currency, display, rates, fmt);
  return { display, setDisplay, money };
}

/** The ageing report is loaded once by the reports view; `failed` is its outcome. */
export function AgingTab({ failed }: { failed: boolean }) {
  const { arAgingData, arAgingLoading } = useAppSelector((s) => s.admin.reports);
  const { display, setDisplay, money } = useDisplay();
  const [range, setRange] = useState<RangeState>({ range: 'all', customStart: '', customEnd: '' });
  const [pdfBusy, setPdfBusy] = useState(false);
  const dates = useMemo(() => reportRange(range.range, new Date(), range.customStart, range.customEnd), [range]);

  const all = agingRows(arAgingData);
  const rows = narrowAging(all, dates);
  const { buckets, total } = bucketTotals(rows);
  const ranged = Boolean(dates.startDate || dates.endDate);
  const columns: DataTableColumn<ArAgingRow>[] = [
    { header: 'Project', cell: (r) => r.projectName },
    { header: 'Title', cell: (r) => r.title },
    { header: 'Income Date', nowrap: true, cell: (r) => String(r.incomeDate).slice(0, 10) },
    { header: 'Days Old', cell: (r) => (r.daysOld === 0 ? <span className="text-green-600">Today</span> : <span className="text-red-600">{r.daysOld}d</span>) },
    { header: 'Bucket', nowrap: true, cell: (r) => r.bucket },
    { header: 'Amount', nowrap: true, cell: (r) => money(r.amount) },
    { header: 'Received', nowrap: true, cell: (r) => money(r.receivedAmount) },
    { header: 'Outstanding', nowrap: true, cell: (r) => <span className="text-red-600">{money(r.outstanding)}</span> },
  ];

  return (
    <div id="report-ar-aging" className="space-y-4">
      <div className="flex flex-wrap items-center gap-3">
        <RangeBar value={range} onChange={setRange} />
        <div className="pdf-hide">
          <DisplayIn value={display} onChange={setDisplay} />
        </div>
        {arAgingData !== null && <PdfButton busy={pdfBusy} onClick={() => void exportElementAsPdf('report-ar-aging', `ar-aging-${exportDate()}`, setPdfBusy)} />}
      </div>
      {failed ? (
        <p className="text-sm text-red-600">Failed to load AR aging data.</p>
      ) : arAgingLoading && arAgingData === null ? (
        <div aria-busy="true" className="h-40 animate-pulse rounded-xl bg-gray-100 dark:bg-gray-800" />
      ) : (
        <>
          <div className="grid grid-cols-2 gap-3 md:grid-cols-5">
            {buckets.map((b, i) => (
              <div key={b.bucket} className={`rounded-xl bg-gradient-to-br p-4 text-white ${bucketGradients[i]}`}>
                <div className="text-sm opacity-90">{b.bucket}</div>
                <div className="mt-1 text-xl font-semibold">{money(b.amount)}</div>
                <div className="text-xs opacity-90">
                  {b.count} {b.count === 1 ? 'entry' : 'entries'}
                </div>
              </div>
            ))}
          </div>
          {buckets.some((b) => b.amount > 0) && (
            <section className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
              <h2 className="mb-2 font-semibold">Outstanding by Aging Bucket</h2>
              <div className="h-56">
                <ResponsiveContainer width="100%" height="100%">
                  <BarChart data={buckets}>
                    <CartesianGrid strokeDasharray="3 3" />
                    <XAxis dataKey="bucket" />
                    <YAxis tickFormatter={(v) => money(v)} width={80} />
                    <Tooltip formatter={(v) => money(v)} />
                    <Bar isAnimationActive={false} dataKey="amount" name="Outstanding">
                      {buckets.map((b, i) => (
                        <Cell key={b.bucket} fill={AgingColors[i]} />
                      ))}
                    </Bar>
                  </BarChart>
                </ResponsiveContainer>
              </div>
            </section>
          )}
          <div className="flex items-center justify-between rounded-lg bg-red-50 px-4 py-3 text-red-700 dark:bg-red-900/20">
            <span className="font-medium">Total Outstanding</span>
            <span className="text-lg font-semibold">{money(total)}</span>
          </div>
          <DataTable
            columns={columns}
            rows={rows}
            rowKey={(r) => r.id}
            emptyText={`No outstanding entries${ranged ? ' for the selected period' : ''}.`}
          />
        </>
      )}
    </div>
  );
}

export function TaxTab() {
  const dispatch = useAppDispatch();
  const { taxSummaryData, taxSummaryLoading } = useAppSelector((s) => s.admin.reports);
  const { display, setDisplay, money } = useDisplay();
  const [period, setPeriod] = useState('30d');
  const [failed, setFailed] = useState(false);
  const [pdfBusy, setPdfBusy] = useState(false);

  useEffect(() => {
    void dispatch(fetchTaxSummary(period)).then((action) => setFailed(fetchTaxSummary.rejected.match(action)));
  }, [dispatch, period]);

  const data = taxSummaryData as TaxSummary | null;
  const names = data?.byTaxName ?? [];
  const months = (data?.byMonth ?? []).map((m) => ({ month: m.month, total: n(m.total) }));
  const taxTotal = names.reduce((s, t) => s + n(t.total), 0);
  const columns: DataTableColumn<TaxSummary['byTaxName'][number]>[] = [
    { header: 'Tax Name', cell: (t) => t.name },
    { header: 'Times Applied', cell: (t) => t.count },
    { header: 'Total Collected', nowrap: true, cell: (t) => money(t.total) },
  ];

  return (
    <div id="report-tax-summary" className="space-y-4">
      <div className="flex flex-wrap items-center gap-3">
        <div role="group" aria-label="Tax period" className="pdf-hide flex flex-wrap gap-1">
          {TaxPeriods.map((p) => (
            <button
              key={p.code}
              type="button"
              aria-pressed={period === p.code}
              onClick={() => setPeriod(p.code)}
              className={`rounded-md px-3 py-1.5 text-sm font-medium ${period === p.code ? 'bg-blue-600 text-white' : 'bg-gray-100 text-gray-700 hover:bg-gray-200 dark:bg-gray-800 dark:text-gray-300'}`}
            >
              {p.label}
            </button>
          ))}
        </div>
        <div className="pdf-hide">
          <DisplayIn value={display} onChange={setDisplay} />
        </div>
        {data && <PdfButton busy={pdfBusy} onClick={() => void exportElementAsPdf('report-tax-summary', `tax-summary-${exportDate()}`, setPdfBusy)} />}
      </div>
      {failed ? (
        <p className="text-sm text-red-600">Failed to load tax summary data.</p>
      ) : !data ? (
        taxSummaryLoading && <div aria-busy="true" className="h-40 animate-pulse rounded-xl bg-gray-100 dark:bg-gray-800" />
      ) : (
        <>
          <div className="grid gap-3 md:grid-cols-3">
            <Card label="Total Tax Collected" value={money(data.totalTaxCollected)} />
            <Card label="Taxable Revenue" value={money(data.taxableRevenue)} />
            <Card label="Effective Tax Rate" value={`${n(data.effectiveRate).toFixed(2)}%`} />
          </div>
          {names.length === 0 && months.length === 0 ? (
            <p className="py-6 text-center text-sm text-gray-500">No tax data for this period.</p>
          ) : (
            <>
              <div className="grid gap-3 md:grid-cols-2">
                {names.length > 1 && (
                  <section className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
                    <h2 className="mb-2 font-semibold">Tax Collected by Type</h2>
                    <div className="h-56">
                      <ResponsiveContainer width="100%" height="100%">
                        <PieChart>
                          <Pie
                            isAnimationActive={false}
                            data={names.map((t) => ({ name: t.name, value: n(t.total) }))}
                            dataKey="value"
                            nameKey="name"
                            outerRadius={60}
                            label={({ name, value }) => `${name} ${taxTotal ? Math.round((Number(value) / taxTotal) * 100) : 0}%`}
                          >
                            {names.map((t, i) => (
                              <Cell key={t.name} fill={TaxColors[i % TaxColors.length]} />
                            ))}
                          </Pie>
                          <Tooltip formatter={(v) => money(v)} />
                        </PieChart>
                      </ResponsiveContainer>
                    </div>
                  </section>
                )}
                <section className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
                  <h2 className="mb-2 font-semibold">By Tax Type</h2>
                  <DataTable columns={columns} rows={names} rowKey={(t) => t.name} />
                </section>
              </div>
              <section className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
                <h2 className="mb-2 font-semibold">Monthly Tax Collected</h2>
                <div className="h-56">
                  <ResponsiveContainer width="100%" height="100%">
                    <BarChart data={months}>
                      <CartesianGrid strokeDasharray="3 3" />
                      <XAxis dataKey="month" />
                      <YAxis tickFormatter={(v) => money(v)} width={80} />
                      <Tooltip formatter={(v) => money(v)} />
                      <Bar isAnimationActive={false} dataKey="total" name="Tax Collected" fill="#6366f1" />
                    </BarChart>
                  </ResponsiveContainer>
                </div>
              </section>
            </>
          )}
        </>
      )}
    </div>
  );
}

