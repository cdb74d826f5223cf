// The Team Overview tab of the finance reports: each project's sales, costs,
// profit, ROI and rate of plan over the chosen range, in the display currency,
// with its CSV and PDF exports.

import { useEffect, useMemo, useState, type ReactNode } from 'react';
import { ArrowDownRight, ArrowUpRight, Download, X } from 'lucide-react';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { CsvExport } from '../../core/widgets/CsvExport';
import { exportElementAsPdf } from '../../core/widgets/exportElementAsPdf';
import { outlineButton } from '../../core/widgets/Modal';
import { Pill } from '../../core/widgets/page-parts';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { fetchProjects } from '../projects/projects-store';
import { ProjectStatusTones } from '../projects/types';
import { DisplayIn, PdfButton, RangeBar, type RangeState } from './parts';
import { TeamCsvHeaders, exportDate, rangeChip, rateBar, reportRange, teamCsvRows, teamRow, teamTotals, usdText, type TeamOverviewRow } from './types';

const barTone = { green: 'bg-green-500', yellow: 'bg-yellow-400', red: 'bg-red-500' } as const;

function RateOfPlan({ rate }: { rate: number | null }) {
  if (rate === null) return <span className="text-gray-400">—</span>;
  const bar = rateBar(rate);
  return (
    <div className="flex min-w-[110px] items-center gap-2">
      <div className="h-2 flex-1 rounded bg-gray-200 dark:bg-gray-700">
        <div className={`h-2 rounded ${barTone[bar.tone]}`} style={{ width: `${bar.width}%` }} />
      </div>
      <span className="text-xs">{rate.toFixed(1)}%</span>
    </div>
  );
}

function Signed({ value, text }: { value: number; text: string }) {
  const up = value >= 0;
  const Arrow = up ? ArrowUpRight : ArrowDownRight;
  return (
    <span className={`inline-flex items-center gap-0.5 ${up ? 'text-green-600' : 'text-red-600'}`}>
      <Arrow aria-hidden className="h-3.5 w-3.5" />
      {up ? '+' : ''}
      {text}
    </span>
  );
}

export function TeamOverviewTab({ milestones }: { milestones: boolean }) {
  const dispatch = useAppDispatch();
  const { items, loading } = useAppSelector((s) => s.admin.projects);
  const { currency, rates } = useCurrency();
  const [display, setDisplay] = useState(currency);
  useEffect(() => setDisplay(currency), [currency]);
  const [range, setRange] = useState<RangeState>({ range: 'all', customStart: '', customEnd: '' });
  const [picked, setPicked] = useState<string[]>([]);
  const [pickerOpen, setPickerOpen] = useState(false);
  const [pdfBusy, setPdfBusy] = useState(false);
  const dates = useMemo(() => reportRange(range.range, new Date(), range.customStart, range.customEnd), [range]);

  useEffect(() => {
    void dispatch(fetchProjects(dates.startDate || dates.endDate ? { startDate: dates.startDate, endDate: dates.endDate } : undefined));
  }, [dispatch, dates.startDate, dates.endDate]);

  const businessRate = currency === 'USD' ? 1 : (rates?.[currency] ?? 1);
  const shown = picked.length ? items.filter((p) => picked.includes(p.id)) : items;
  const rows: TeamOverviewRow[] = shown.map((p) => teamRow(p, milestones, businessRate));
  const totals = teamTotals(rows);
  const money = (usd: number | null) => usdText(usd, display, rates);
  const pct = (rate: number | null) => (rate === null ? '' : `${rate.toFixed(1)}% of plan`);
  const planText = (value: number, entered: boolean) =>
    entered ? (
      money(value)
    ) : (
      <span className="italic text-gray-400" title="Auto-calculated monthly average">
        ~{money(value)}
      </span>
    );

  const exportCsv = () => {
    if (rows.length === 0) return;
    CsvExport(`team-overview-${exportDate()}`, TeamCsvHeaders, teamCsvRows(rows, dates));
  };

  return (
    <div id="report-overview" className="space-y-4">
      <div className="flex flex-wrap items-center gap-3">
        <RangeBar value={range} onChange={setRange} />
        <div className="pdf-hide relative">
          <button type="button" className={outlineButton} aria-expanded={pickerOpen} onClick={() => setPickerOpen((o) => !o)}>
            {picked.length === 0 ? 'All Projects' : `${picked.length}${picked.length === 1 ? ' project' : ' projects'} selected`}
          </button>
          {pickerOpen && (
            <div role="dialog" aria-label="Filter by project" className="absolute z-20 mt-1 w-64 rounded-lg border border-gray-200 bg-white p-3 shadow-lg dark:border-gray-700 dark:bg-gray-900">
              <div className="mb-2 flex items-center justify-between text-sm font-medium">
                Filter by project
                <button type="button" className="text-xs text-blue-600" onClick={() => setPicked([])}>
                  Clear
                </button>
              </div>
              <div className="max-h-60 space-y-1 overflow-y-auto">
                {items.map((p) => (
                  <label key={p.id} className="flex items-center gap-2 text-sm">
                    <input
                      type="checkbox"
                      checked={picked.includes(p.id)}
                      onChange={(e) => setPicked((now) => (e.target.checked ? [...now, p.id] : now.filter((id) => id !== p.id)))}
                    />
                    {p.name}
                  </label>
                ))}
              </div>
            </div>
          )}
        </div>
        <div className="pdf-hide">
          <DisplayIn value={display} onChange={setDisplay} />
        </div>
        {range.range !== 'all' && (
          <span className="inline-flex items-center gap-1 rounded-full bg-blue-50 px-3 py-1 text-xs text-blue-700 dark:bg-blue-900/30 dark:text-blue-300">
            {rangeChip(dates)}
            {range.range !== 'custom' && (
              <button type="button" aria-label="Show all" className="pdf-hide" onClick={() => setRange({ ...range, range: 'all' })}>
                <X className="h-3 w-3" />
              </button>
            )}
          </span>
        )}
      </div>

      <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
        <Card label="Monthly Sales Plan" value={money(totals.revPlan)} />
        <Card label="Monthly Profit Plan" value={money(totals.profPlan)} />
        <Card
          label="Total Real Sales"
          value={money(totals.sales)}
          sub={totals.anyRevPlan && totals.rateRev !== null ? <span className={totals.rateRev >= 100 ? 'text-green-600' : 'text-orange-500'}>{pct(totals.rateRev)}</span> : undefined}
        />
        <Card
          label="Total Real Profit"
          value={<Signed value={totals.profit} text={money(totals.profit)} />}
          sub={totals.anyProfPlan && totals.rateProf !== null ? <span className={totals.rateProf >= 100 ? 'text-green-600' : 'text-orange-500'}>{pct(totals.rateProf)}</span> : undefined}
        />
      </div>
      {(totals.anyRevPlan || totals.anyProfPlan) && (
        <div className="grid gap-3 md:grid-cols-2">
          {(
            [
              ['Sales Difference', totals.sales - totals.revPlan],
              ['Profit Difference', totals.profit - totals.profPlan],
            ] as const
          ).map(([label, diff]) => (
            <div key={label} className={`flex items-center justify-between rounded-lg px-4 py-2 text-sm ${diff >= 0 ? 'bg-green-50 text-green-700' : 'bg-red-50 text-red-700'}`}>
              <span>{label}</span>
              <span className="font-semibold">
                {diff >= 0 ? '+' : ''}
                {money(diff)}
              </span>
            </div>
          ))}
        </div>
      )}

      <section className="rounded-xl border border-gray-200 bg-white dark:border-gray-700 dark:bg-gray-900">
        <div className="flex flex-wrap items-center justify-between gap-2 border-b border-gray-200 p-3 dark:border-gray-700">
          <h2 className="font-semibold">Per Store / Project Breakdown</h2>
          <div className="flex gap-2">
            <PdfButton busy={pdfBusy} onClick={() => void exportElementAsPdf('report-overview', `team-overview-${exportDate()}`, setPdfBusy)} />
            <button type="button" className={`${outlineButton} pdf-hide`} onClick={exportCsv}>
              <Download className="h-4 w-4" />
              Export CSV
            </button>
          </div>
        </div>
        <div className="overflow-x-auto">
          <table className="min-w-full text-sm">
            <thead className="bg-gray-50 text-left text-xs uppercase text-gray-500 dark:bg-gray-800">
              <tr>
                {['Acc Code', 'Store / Project', 'Marketplace', 'Status', 'Monthly Sales Plan', 'Monthly Profit Plan', 'Total GOGS', 'Total Revenue', 'Total Profit', 'ROI%', 'Rate of Plan'].map((h) => (
                  <th key={h} className="whitespace-nowrap px-3 py-2">
                    {h}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody className="divide-y divide-gray-100 dark:divide-gray-800">
              {loading && items.length === 0 ? (
                Array.from({ length: 4 }, (_, i) => (
                  <tr key={i} aria-busy="true">
                    <td colSpan={11} className="px-3 py-2">
                      <div className="h-4 animate-pulse rounded bg-gray-100 dark:bg-gray-800" />
                    </td>
                  </tr>
                ))
              ) : rows.length === 0 ? (
                <tr>
                  <td colSpan={11} className="px-3 py-6 text-center text-gray-500">
                    No projects match the current filters.
                  </td>
                </tr>
              ) : (
                rows.map((r) => (
                  <tr key={r.project.id}>
                    <td className="px-3 py-2 font-mono text-xs">{r.project.accountCode || '—'}</td>
                    <td className="px-3 py-2 font-medium">{r.project.name}</td>
                    <td className="px-3 py-2">{r.project.marketplace ? <Pill tone="purple">{r.project.marketplace}</Pill> : '—'}</td>
                    <td className="px-3 py-2">
                      <Pill tone={ProjectStatusTones[r.project.status] ?? 'gray'}>{r.project.status}</Pill>
                    </td>
                    <td className="whitespace-nowrap px-3 py-2">{planText(r.revPlan, r.revPlanEntered)}</td>
                    <td className="whitespace-nowrap px-3 py-2">{planText(r.profPlan, r.profPlanEntered)}</td>
                    <td className="whitespace-nowrap px-3 py-2 text-red-600">{money(r.totalGOGS)}</td>
                    <td className="whitespace-nowrap px-3 py-2 text-green-600">{money(r.totalSales)}</td>
                    <td className="whitespace-nowrap px-3 py-2">
                      <Signed value={r.totalProfit} text={money(r.totalProfit)} />
                    </td>
                    <td className={`px-3 py-2 ${r.roi === null ? 'text-gray-400' : r.roi >= 0 ? 'text-blue-600' : 'text-red-600'}`}>{r.roi === null ? '—' : `${r.roi.toFixed(1)}%`}</td>
                    <td className="px-3 py-2">
                      <RateOfPlan rate={r.rateRev} />
                    </td>
                  </tr>
                ))
              )}
            </tbody>
            {rows.length > 0 && (
              <tfoot className="bg-gray-50 font-semibold dark:bg-gray-800">
                <tr>
                  <td className="px-3 py-2" colSpan={4}>
                    TOTAL
                  </td>
                  <td className="whitespace-nowrap px-3 py-2">{money(totals.revPlan)}</td>
                  <td className="whitespace-nowrap px-3 py-2">{money(totals.profPlan)}</td>
                  <td className="whitespace-nowrap px-3 py-2 text-red-600">{money(totals.gogs)}</td>
                  <td className="whitespace-nowrap px-3 py-2 text-green-600">{money(totals.sales)}</td>
                  <td className="whitespace-nowrap px-3 py-2">
                    <Signed value={totals.profit} text={money(totals.profit)} />
                  </td>
                  <td className="px-3 py-2">{totals.roi === null ? '—' : `${totals.roi.toFixed(1)}%`}</td>
                  <td className="px-3 py-2">
                    <RateOfPlan rate={totals.rateRev} />
                  </td>
                </tr>
              </tfoot>
            )}
          </table>
        </div>
      </section>
    </div>
  );
}

export function Card({ label, value, sub }: { label: string; value: ReactNode; sub?: ReactNode }) {
  return (
    <div className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
      <div className="text-sm text-gray-500">{label}</div>
      <div className="mt-1 text-xl font-semibold">{value}</div>
      {sub && <div className="mt-1 text-xs">{sub}</div>}
    </div>
  );
}
