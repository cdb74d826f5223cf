// One payslip as a card: who, status, net pay, download, and the owner's
// edit of status, dates, transport deduction and notes.

import { useState } from 'react';
import { Download, Pencil } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { permits } from '../../core/portals/permission-codes';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { fieldClass, labelClass, outlineButton, primaryButton } from '../../core/widgets/Modal';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { updateSlip } from './payroll-store';
import type { Payslip } from './types';
import { usePayslipDocument } from './usePayslipPrint';

const StatusTone: Record<string, string> = { Cleared: 'bg-emerald-100 text-emerald-700', Paid: 'bg-blue-100 text-blue-700' };

export function PayslipCard({ slip, period }: { slip: Payslip; period: string }) {
  const dispatch = useAppDispatch();
  const { fmt } = useCurrency();
  const codes = useAppSelector((state) => state.auth.user?.permissionCodes) ?? [];
  const transport = permits(codes, 'manage_transport');
  const { print, template } = usePayslipDocument();
  const [editing, setEditing] = useState(false);
  const [form, setForm] = useState({ status: slip.status, salaryDate: '', clearanceDate: '', transport: '', notes: '' });
  const [busy, setBusy] = useState(false);
  const open = () => {
    setForm({
      status: slip.status,
      salaryDate: slip.salaryDate?.slice(0, 10) ?? '',
      clearanceDate: slip.clearanceDate?.slice(0, 10) ?? '',
      transport: slip.transportDeduction ? String(slip.transportDeduction) : '',
      notes: slip.notes ?? '',
    });
    setEditing(true);
  };
  const save = async () => {
    setBusy(true);
    const body = {
      status: form.status,
      salaryDate: form.salaryDate || null,
      clearanceDate: form.clearanceDate || null,
      notes: form.notes.trim() || null,
      ...(transport ? { transportDeduction: Number(form.transport) || 0 } : {}),
    };
    const result = await dispatch(updateSlip({ id: slip.id, body }));
    setBusy(false);
    if (updateSlip.fulfilled.match(result)) {
      toast.success('Payslip updated');
      setEditing(false);
    } else toast.error(result.payload ?? 'Failed to update payslip');
  };
  return (
    <article aria-label={`Payslip ${slip.employee.name} ${period}`} className="rounded-xl border border-gray-200 border-l-4 bg-white p-4 dark:border-gray-700 dark:bg-gray-900" style={{ borderLeftColor: template.primaryColor }}>
      <div className="flex flex-wrap items-start justify-between gap-2">
        <div>
          <p className="font-semibold">{slip.employee.name}</p>
          {slip.employee.employeeId ? <p className="font-mono text-xs text-blue-600">{slip.employee.employeeId}</p> : null}
          <p className="text-xs text-gray-500">{slip.employee.email}</p>
          <p className="text-xs text-gray-500">{period}</p>
        </div>
        <div className="flex items-center gap-2">
          <span className={`rounded-full px-2 py-0.5 text-xs font-medium ${StatusTone[slip.status] ?? 'bg-amber-100 text-amber-700'}`}>{slip.status}</span>
          <span className="text-lg font-semibold text-green-600">{fmt(slip.netPay)}</span>
          <button type="button" className={outlineButton} onClick={() => print(slip, period)}>
            <Download className="h-4 w-4" />
            {' Download'}
          </button>
          <button type="button" aria-label="Edit payslip" className="rounded p-1 text-gray-500 hover:bg-gray-100" onClick={open}>
            <Pencil className="h-4 w-4" />
          </button>
        </div>
      </div>
      {slip.advancePendingBalance > 0 ? (
        <p className="mt-2 text-sm">
          {'Pending Salary Amount (advance still owed): '}
          <span className="text-amber-600">{fmt(slip.advancePendingBalance)}</span>
        </p>
      ) : null}
      {editing ? (
        <div className="mt-3 grid gap-3 sm:grid-cols-2">
          <div>
            <label className={labelClass} htmlFor={`slip-status-${slip.id}`}>
              Status
            </label>
            <select id={`slip-status-${slip.id}`} className={fieldClass} value={form.status} onChange={(e) => setForm({ ...form, status: e.target.value })}>
              {['Pending', 'Paid', 'Cleared'].map((s) => (
                <option key={s}>{s}</option>
              ))}
            </select>
          </div>
          <div>
            <label className={labelClass} htmlFor={`slip-salary-${slip.id}`}>
              Salary Date
            </label>
            <input id={`slip-salary-${slip.id}`} type="date" className={fieldClass} value={form.salaryDate} onChange={(e) => setForm({ ...form, salaryDate: e.target.value })} />
          </div>
          <div>
            <label className={labelClass} htmlFor={`slip-clearance-${slip.id}`}>
              Clearance Date
            </label>
            <input id={`slip-clearance-${slip.id}`} type="date" className={fieldClass} value={form.clearanceDate} onChange={(e) => setForm({ ...form, clearanceDate: e.target.value })} />
          </div>
          {transport ? (
            <div>
              <label className={labelClass} htmlFor={`slip-transport-${slip.id}`}>
                Transportation Deduction
              </label>
              <input id={`slip-transport-${slip.id}`} type="number" min={0} step={0.01} className={fieldClass} value={form.transport} onChange={(e) => setForm({ ...form, transport: e.target.value })} />
            </div>
          ) : null}
          <div className="sm:col-span-2">
            <label className={labelClass} htmlFor={`slip-notes-${slip.id}`}>
              Notes
            </label>
            <textarea id={`slip-notes-${slip.id}`} rows={2} className={fieldClass} value={form.notes} onChange={(e) => setForm({ ...form, notes: e.target.value })} />
          </div>
          <div className="flex justify-end gap-2 sm:col-span-2">
            <button type="button" className={outlineButton} onClick={() => setEditing(false)}>
              Cancel
            </button>
            <button type="button" className={primaryButton} disabled={busy} onClick={() => void save()}>
              {busy ? 'Saving...' : 'Save'}
            </button>
          </div>
        </div>
      ) : (
        <div className="mt-2 space-y-0.5 text-xs text-gray-500">
          {slip.salaryDate ? <p>{`Salary Date: ${slip.salaryDate.slice(0, 10)}`}</p> : null}
          {slip.clearanceDate ? <p>{`Clearance Date: ${slip.clearanceDate.slice(0, 10)}`}</p> : null}
          {slip.notes ? <p>{`Notes: ${slip.notes}`}</p> : null}
        </div>
      )}
    </article>
  );
}
