// MyPayslipsView ("/staff/payslips"): the staff member's own slips by month
// and year, each with its own printout.

import { useEffect, useState } from 'react';
import { Download } from 'lucide-react';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { fieldClass, outlineButton } from '../../core/widgets/Modal';
import { escapeHtml as esc } from '../../sales/documents';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { fetchMySlips } from './payroll-store';
import { moneyText, printPayslip } from './payslip-document';
import { MonthNames, type Payslip } from './types';

const thisYear = new Date().getFullYear();

/** The staff portal's own payslip page. */
export function myPayslipHtml(slip: Payslip, businessName: string, user: { name?: string; email?: string }, symbol: string): string {
  const period = `${MonthNames[slip.month - 1]} ${slip.year}`;
  const m = (n: number) => esc(moneyText(symbol, n));
  return `<!DOCTYPE html><html><head><meta charset="utf-8"><title>${esc(`Payslip – ${period}`)}</title>
<style>body{font-family:Arial,Helvetica,sans-serif;padding:48px;color:#111827}.page{max-width:680px;margin:0 auto}td{padding:6px 0}@media print{body{padding:24px}}</style></head>
<body><div class="page"><div style="display:flex;justify-content:space-between;border-bottom:2px solid #16a34a;padding-bottom:12px">
<div><div style="font-size:22px;font-weight:bold">${esc(businessName)}</div><div style="color:#6b7280">Salary Slip</div></div>
<span style="background:#dcfce7;color:#15803d;border-radius:999px;padding:4px 12px;height:fit-content">${esc(period)}</span></div>
<h3>Employee Details</h3><p>Name: ${esc(user.name ?? '')}<br>Email: ${esc(user.email ?? '')}</p>
<h3>Salary Breakdown</h3><table style="width:100%"><tr><td>Base Salary</td><td style="text-align:right">${m(slip.baseSalary)}</td></tr>
<tr><td>Claims Added</td><td style="text-align:right">+${m(slip.claimsTotal)}</td></tr>
<tr><td>Deductions</td><td style="text-align:right">-${m(slip.deductions)}</td></tr></table>
<div style="margin-top:20px;padding:16px;border:2px solid #16a34a;border-radius:12px;display:flex;justify-content:space-between"><b>Net Pay</b><b style="font-size:28px;color:#16a34a">${m(slip.netPay)}</b></div>
<p style="margin-top:32px;font-size:12px;color:#6b7280;text-align:center">This is a computer-generated payslip and does not require a signature.<br>Generated on ${esc(new Date().toLocaleDateString())}</p>
</div></body></html>`;
}

export default function MyPayslipsView() {
  const dispatch = useAppDispatch();
  const { fmt, symbol } = useCurrency();
  const user = useAppSelector((state) => state.auth.user);
  const { slips, loading } = useAppSelector((state) => state.employee.payslips);
  const [month, setMonth] = useState('all');
  const [year, setYear] = useState('all');
  const [loaded, setLoaded] = useState(false);
  useEffect(() => {
    void dispatch(fetchMySlips({ month, year })).then(() => setLoaded(true));
  }, [dispatch, month, year]);
  const filtered = month !== 'all' || year !== 'all';
  return (
    <div className="space-y-6 p-6">
      <div>
        <h1 className="text-2xl font-bold">My Payslips</h1>
        <p className="text-sm text-gray-500">Your monthly salary breakdown</p>
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <select aria-label="Month" className={`${fieldClass} w-40`} value={month} onChange={(e) => setMonth(e.target.value)}>
          <option value="all">All Months</option>
          {MonthNames.map((m, i) => (
            <option key={m} value={String(i + 1)}>
              {m}
            </option>
          ))}
        </select>
        <select aria-label="Year" className={`${fieldClass} w-32`} value={year} onChange={(e) => setYear(e.target.value)}>
          <option value="all">All Years</option>
          {[0, 1, 2, 3, 4].map((n) => (
            <option key={n} value={String(thisYear - n)}>
              {thisYear - n}
            </option>
          ))}
        </select>
        {filtered ? (
          <button
            type="button"
            className="text-sm text-blue-600 hover:underline"
            onClick={() => {
              setMonth('all');
              setYear('all');
            }}
          >
            Clear
          </button>
        ) : null}
      </div>
      {!loaded ? (
        <div className="grid gap-4 md:grid-cols-2">
          {[0, 1].map((n) => (
            <div key={n} className="h-40 animate-pulse rounded-xl bg-gray-100 dark:bg-gray-800" />
          ))}
        </div>
      ) : loading ? (
        <p className="text-sm text-gray-500">Loading...</p>
      ) : slips.length === 0 ? (
        <p className="text-sm text-gray-500">{filtered ? 'No payslips for selected period.' : 'No payslips yet.'}</p>
      ) : (
        <div className="grid gap-4 md:grid-cols-2">
          {slips.map((s) => (
            <article key={s.id} aria-label={`Payslip ${MonthNames[s.month - 1]} ${s.year}`} className="space-y-3 rounded-xl border border-gray-200 bg-white p-5 dark:border-gray-700 dark:bg-gray-900">
              <div className="flex items-start justify-between">
                <div>
                  <p className="font-semibold">{`${MonthNames[s.month - 1]} ${s.year}`}</p>
                  <p className="text-xs text-gray-500">Salary slip</p>
                </div>
                <button type="button" className={outlineButton} onClick={() => printPayslip(myPayslipHtml(s, user?.businessName || 'Business', { name: user?.name, email: user?.email }, symbol))}>
                  <Download className="h-4 w-4" />
                  {' Download'}
                </button>
              </div>
              <div>
                <p className="text-xs text-gray-500">Net Pay</p>
                <p className="text-2xl font-bold text-green-600">{fmt(s.netPay)}</p>
              </div>
              <div className="grid grid-cols-3 gap-2 text-center text-sm">
                <div className="rounded-lg bg-gray-50 p-2 dark:bg-gray-800">
                  <p className="text-xs text-gray-500">Base Salary</p>
                  <p>{fmt(s.baseSalary)}</p>
                </div>
                <div className="rounded-lg bg-gray-50 p-2 dark:bg-gray-800">
                  <p className="text-xs text-gray-500">Claims Added</p>
                  <p>{`+${fmt(s.claimsTotal)}`}</p>
                </div>
                <div className="rounded-lg bg-gray-50 p-2 dark:bg-gray-800">
                  <p className="text-xs text-gray-500">Deductions</p>
                  <p>{`-${fmt(s.deductions)}`}</p>
                </div>
              </div>
            </article>
          ))}
        </div>
      )}
    </div>
  );
}
