// PayrollView ("/admin/payroll"): preview and generate a payslip for one
// staff member over any period, every slip with filters, and the bulk
// monthly runs with their slips. The service computes every figure.

import { useEffect, useState } from 'react';
import { format } from 'date-fns';
import { ChevronDown, ChevronRight, Eye, Filter, Play, Trash2 } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { permits } from '../../core/portals/permission-codes';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { useDeleteConfirm } from '../../core/widgets/useDeleteConfirm';
import { fieldClass, FormField, labelClass, Modal, outlineButton, primaryButton, ModalButtons } from '../../core/widgets/Modal';
import {
  clearPreview,
  clearSlips,
  deleteRun,
  fetchAllSlips,
  fetchPayrollStaff,
  fetchPayslipTemplate,
  fetchRuns,
  fetchRunSlips,
  previewPayslip,
  runPayroll,
  type PeriodRequest,
} from './payroll-store';
import { periodLabel } from './payslip-document';
import { PayslipCard } from './PayslipCard';
import { MonthNames, type PayrollRun } from './types';
import { usePayslipDocument } from './usePayslipPrint';

type Kind = 'monthly' | 'weekly' | 'daily' | 'custom';
const thisYear = new Date().getFullYear();
const Years = [0, 1, 2, 3, 4].map((n) => thisYear - n);
const Training = "Payroll can't be run for employees in Training & Nesting status.";

interface Form {
  employeeId: string;
  kind: Kind;
  month: number;
  year: number;
  from: string;
  to: string;
  transport: string;
}

/** The period request of the generate panel. */
export function periodRequest(f: Form): PeriodRequest {
  const base: PeriodRequest =
    f.kind === 'monthly' ? { periodType: 'monthly', month: f.month, year: f.year } : f.kind === 'custom' ? { periodType: 'custom', periodStart: f.from, periodEnd: f.to } : { periodType: f.kind, periodStart: f.from };
  return { ...base, employeeId: f.employeeId, ...(f.transport !== '' ? { transportDeduction: Number(f.transport) } : {}) };
}

export function periodComplete(f: Form): boolean {
  if (f.kind === 'monthly') return Boolean(f.month && f.year);
  if (f.kind === 'custom') return Boolean(f.from && f.to);
  return Boolean(f.from);
}

function RunPayrollDialog({ onClose }: { onClose: () => void }) {
  const dispatch = useAppDispatch();
  const { staff, actionLoading } = useAppSelector((state) => state.admin.payroll);
  const codes = useAppSelector((state) => state.auth.user?.permissionCodes) ?? [];
  const now = new Date();
  const [month, setMonth] = useState(now.getMonth() + 1);
  const [year, setYear] = useState(now.getFullYear());
  const [employeeId, setEmployeeId] = useState('');
  const [transport, setTransport] = useState('');
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    void dispatch(fetchPayrollStaff());
  }, [dispatch]);
  const chosen = staff.find((s) => s.id === employeeId);
  const training = chosen?.employeeType === 'training_nesting';
  const run = async () => {
    setError(null);
    const body: PeriodRequest = { month, year, ...(employeeId ? { employeeId } : {}), ...(employeeId && transport !== '' ? { transportDeduction: Number(transport) } : {}) };
    const result = await dispatch(runPayroll(body));
    if (runPayroll.fulfilled.match(result)) {
      toast.success('Payroll processed successfully');
      void dispatch(fetchRuns());
      onClose();
    } else {
      const message = result.payload ?? 'Failed to run payroll';
      setError(message);
      toast.error(message);
    }
  };
  return (
    <Modal
      title="Run Payroll"
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void run()} disabled={actionLoading || training} confirm={actionLoading ? 'Processing...' : 'Run Payroll'} />}
    >
      <div className="space-y-3">
        <p className="text-sm text-gray-500">Calculate net pay based on base salary and approved claims for the selected period.</p>
        <div className="grid grid-cols-2 gap-3">
          <FormField id="run-month" label="Month">
            <select id="run-month" className={fieldClass} value={month} onChange={(e) => setMonth(Number(e.target.value))}>
              {MonthNames.map((m, i) => (
                <option key={m} value={i + 1}>
                  {m}
                </option>
              ))}
            </select>
          </FormField>
          <FormField id="run-year" label="Year">
            <select id="run-year" className={fieldClass} value={year} onChange={(e) => setYear(Number(e.target.value))}>
              {Years.map((y) => (
                <option key={y}>{y}</option>
              ))}
            </select>
          </FormField>
        </div>
        <FormField id="run-employee" label="Employee">
          <select id="run-employee" className={fieldClass} value={employeeId} onChange={(e) => setEmployeeId(e.target.value)}>
            <option value="">All Employees</option>
            {staff.map((s) => (
              <option key={s.id} value={s.id} disabled={s.employeeType === 'training_nesting'}>
                {s.fullName}
              </option>
            ))}
          </select>
        </FormField>
        {!employeeId ? (
          <p className="text-xs text-gray-500">Generates payslips for all active staff at once. Employees in Training & Nesting status are skipped.</p>
        ) : training ? (
          <p className="text-xs text-red-600">{Training}</p>
        ) : (
          <p className="text-xs text-gray-500">Generates a payslip for this employee only. If a run already exists for this period, the slip is added to it.</p>
        )}
        {employeeId && !training && permits(codes, 'manage_transport') ? (
          <FormField id="run-transport" label="Transportation Deduction (optional)">
            <input id="run-transport" type="number" min={0} step={0.01} placeholder="Leave blank if not applicable" className={fieldClass} value={transport} onChange={(e) => setTransport(e.target.value)} />
            <p className="mt-1 text-xs text-gray-500">The employee's half of the company pick-and-drop transport cost for this period.</p>
          </FormField>
        ) : null}
        {error ? <p className="text-sm text-red-600">{error}</p> : null}
      </div>
    </Modal>
  );
}

function RunSlipsDialog({ run, onClose }: { run: PayrollRun; onClose: () => void }) {
  const dispatch = useAppDispatch();
  const { slips, slipsLoading } = useAppSelector((state) => state.admin.payroll);
  const [search, setSearch] = useState('');
  useEffect(() => {
    void dispatch(fetchRunSlips(run.id));
    return () => {
      dispatch(clearSlips());
    };
  }, [dispatch, run.id]);
  const period = `${MonthNames[run.month - 1]} ${run.year}`;
  const shown = slips.filter((s) => s.employee.name.toLowerCase().includes(search.trim().toLowerCase()));
  return (
    <Modal title={`Salary Slips — ${period}`} onClose={onClose} wide footer={<button type="button" className={outlineButton} onClick={onClose}>Close</button>}>
      {slips.length > 1 ? <input aria-label="Search slips" className={`${fieldClass} mb-3`} placeholder="Search by employee name..." value={search} onChange={(e) => setSearch(e.target.value)} /> : null}
      {slipsLoading ? (
        <div className="space-y-2">
          {[0, 1, 2].map((n) => (
            <div key={n} className="h-20 animate-pulse rounded-xl bg-gray-100 dark:bg-gray-800" />
          ))}
        </div>
      ) : slips.length === 0 ? (
        <p className="text-sm text-gray-500">No slips for this run.</p>
      ) : shown.length === 0 ? (
        <p className="text-sm text-gray-500">No employees match your search.</p>
      ) : (
        <div className="space-y-3">
          {shown.map((s) => (
            <PayslipCard key={s.id} slip={s} period={period} />
          ))}
        </div>
      )}
    </Modal>
  );
}

export default function PayrollView() {
  const dispatch = useAppDispatch();
  const { runs, staff, allSlips, allSlipsLoading, preview, previewLoading, previewError, actionLoading } = useAppSelector((state) => state.admin.payroll);
  const { build } = usePayslipDocument();
  const now = new Date();
  const [form, setForm] = useState<Form>({ employeeId: '', kind: 'monthly', month: now.getMonth() + 1, year: now.getFullYear(), from: '', to: '', transport: '' });
  const [generating, setGenerating] = useState(false);
  const [filterOpen, setFilterOpen] = useState(false);
  const [filters, setFilters] = useState({ employeeId: '', from: '', to: '', search: '' });
  const [runsOpen, setRunsOpen] = useState(true);
  const [running, setRunning] = useState(false);
  const [viewing, setViewing] = useState<PayrollRun | null>(null);

  useEffect(() => {
    void dispatch(fetchPayrollStaff());
    void dispatch(fetchRuns());
    void dispatch(fetchPayslipTemplate());
  }, [dispatch]);
  useEffect(() => {
    void dispatch(fetchAllSlips(filters));
  }, [dispatch, filters]);

  const change = (patch: Partial<Form>) => {
    setForm((f) => ({ ...f, ...patch }));
    dispatch(clearPreview());
  };
  const chosen = staff.find((s) => s.id === form.employeeId);
  const training = chosen?.employeeType === 'training_nesting';
  const canPreview = Boolean(form.employeeId) && periodComplete(form) && !training;

  const generate = async () => {
    setGenerating(true);
    const result = await dispatch(runPayroll(periodRequest(form)));
    setGenerating(false);
    if (runPayroll.fulfilled.match(result)) {
      toast.success('Payslip generated');
      dispatch(clearPreview());
      void dispatch(fetchAllSlips(filters));
    } else toast.error(result.payload ?? 'Failed to generate payslip');
  };
  const previewMonth = preview?.periodStart ? { month: Number(preview.periodStart.slice(5, 7)), year: Number(preview.periodStart.slice(0, 4)) } : {};
  const { deleting, setDeleting, dialog: deleteDialog } = useDeleteConfirm<PayrollRun>({
    operation: deleteRun,
    deleted: 'Payroll run deleted',
    failure: 'Failed to delete run',
    onDeleted: () => {
      void dispatch(fetchRuns());
      void dispatch(fetchAllSlips(filters));
    },
  });

  return (
    <div className="space-y-6 p-6">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <div>
          <h1 className="text-2xl font-bold">Payroll</h1>
          <p className="text-sm text-gray-500">Preview and generate payslips per employee, on any period</p>
        </div>
        <button type="button" className={primaryButton} onClick={() => setRunning(true)}>
          <Play className="h-4 w-4" />
          {' Bulk Monthly Run'}
        </button>
      </div>

      <section aria-label="Generate a Payslip" className="space-y-3 rounded-xl border border-gray-200 bg-white p-5 dark:border-gray-700 dark:bg-gray-900">
        <h2 className="text-base font-semibold">Generate a Payslip</h2>
        <div className="grid gap-3 md:grid-cols-3">
          <FormField id="gen-employee" label="Employee">
            <select id="gen-employee" className={fieldClass} value={form.employeeId} onChange={(e) => change({ employeeId: e.target.value })}>
              <option value="">Select employee</option>
              {staff.map((s) => (
                <option key={s.id} value={s.id} disabled={s.employeeType === 'training_nesting'}>
                  {s.employeeType === 'training_nesting' ? `${s.fullName} (Training & Nesting)` : s.fullName}
                </option>
              ))}
            </select>
          </FormField>
          <FormField id="gen-kind" label="Period">
            <select id="gen-kind" className={fieldClass} value={form.kind} onChange={(e) => change({ kind: e.target.value as Kind })}>
              <option value="monthly">Monthly</option>
              <option value="weekly">Weekly</option>
              <option value="daily">Daily</option>
              <option value="custom">Custom Range</option>
            </select>
          </FormField>
          {form.kind === 'monthly' ? (
            <div className="grid grid-cols-2 gap-2">
              <FormField id="gen-month" label="Month">
                <select id="gen-month" className={fieldClass} value={form.month} onChange={(e) => change({ month: Number(e.target.value) })}>
                  {MonthNames.map((m, i) => (
                    <option key={m} value={i + 1}>
                      {m}
                    </option>
                  ))}
                </select>
              </FormField>
              <FormField id="gen-year" label="Year">
                <select id="gen-year" className={fieldClass} value={form.year} onChange={(e) => change({ year: Number(e.target.value) })}>
                  {Years.map((y) => (
                    <option key={y}>{y}</option>
                  ))}
                </select>
              </FormField>
            </div>
          ) : form.kind === 'custom' ? (
            <div className="grid grid-cols-2 gap-2">
              <FormField id="gen-from" label="From">
                <input id="gen-from" type="date" className={fieldClass} value={form.from} onChange={(e) => change({ from: e.target.value })} />
              </FormField>
              <FormField id="gen-to" label="To">
                <input id="gen-to" type="date" className={fieldClass} value={form.to} onChange={(e) => change({ to: e.target.value })} />
              </FormField>
            </div>
          ) : (
            <FormField id="gen-start" label={form.kind === 'daily' ? 'Date' : 'Week Starting'}>
              <input id="gen-start" type="date" className={fieldClass} value={form.from} onChange={(e) => change({ from: e.target.value })} />
              {form.kind === 'weekly' && form.from ? (
                <p className="mt-1 text-xs text-gray-500">{`Through ${format(new Date(new Date(`${form.from}T00:00:00`).getTime() + 6 * 86_400_000), 'dd MMM yyyy')}`}</p>
              ) : null}
            </FormField>
          )}
        </div>
        <div className="max-w-xs">
          <label className={labelClass} htmlFor="gen-transport">
            Transportation Deduction (optional)
          </label>
          <input id="gen-transport" type="number" min={0} step={0.01} placeholder="0.00" className={fieldClass} value={form.transport} onChange={(e) => change({ transport: e.target.value })} />
        </div>
        {training ? <p className="text-sm text-red-600">{Training}</p> : null}
        <div className="flex gap-2">
          <button type="button" className={outlineButton} disabled={!canPreview || previewLoading} onClick={() => void dispatch(previewPayslip(periodRequest(form)))}>
            <Eye className="h-4 w-4" />
            {previewLoading ? 'Loading Preview...' : ' Preview'}
          </button>
          {preview ? (
            <button type="button" className={primaryButton} disabled={generating} onClick={() => void generate()}>
              {generating ? 'Generating...' : 'Generate Payslip'}
            </button>
          ) : null}
        </div>
        {previewError ? <p className="text-sm text-red-600">{previewError}</p> : null}
        {preview ? (
          <div className="space-y-2">
            <p className="text-xs text-gray-500">Preview only — nothing is saved or visible to the employee until you click Generate Payslip.</p>
            <iframe
              title="Payslip preview"
              sandbox=""
              width={480}
              height={520}
              className="rounded-lg border border-gray-200"
              srcDoc={build({ ...preview, id: 'preview', status: 'Preview', salaryDate: null, clearanceDate: null, notes: null, ...previewMonth }, periodLabel({ ...preview, ...previewMonth }))}
            />
          </div>
        ) : null}
      </section>

      <div className="space-y-3">
        <button type="button" className={outlineButton} onClick={() => setFilterOpen(!filterOpen)}>
          <Filter className="h-4 w-4" />
          {' Filter'}
        </button>
        {filterOpen ? (
          <div className="flex flex-wrap items-end gap-2">
            <select aria-label="Filter employee" className={`${fieldClass} w-48`} value={filters.employeeId} onChange={(e) => setFilters({ ...filters, employeeId: e.target.value })}>
              <option value="">All Employees</option>
              {staff.map((s) => (
                <option key={s.id} value={s.id}>
                  {s.fullName}
                </option>
              ))}
            </select>
            <input aria-label="From" type="date" className={`${fieldClass} w-40`} value={filters.from} onChange={(e) => setFilters({ ...filters, from: e.target.value })} />
            <input aria-label="To" type="date" className={`${fieldClass} w-40`} value={filters.to} onChange={(e) => setFilters({ ...filters, to: e.target.value })} />
            <input aria-label="Search slips" className={`${fieldClass} w-56`} placeholder="Search by employee name..." value={filters.search} onChange={(e) => setFilters({ ...filters, search: e.target.value })} />
            {filters.employeeId || filters.from || filters.to || filters.search ? (
              <button type="button" className="text-sm text-blue-600 hover:underline" onClick={() => setFilters({ employeeId: '', from: '', to: '', search: '' })}>
                Clear
              </button>
            ) : null}
          </div>
        ) : null}
        {allSlipsLoading && allSlips.length === 0 ? (
          <div className="space-y-2">
            {[0, 1, 2].map((n) => (
              <div key={n} className="h-20 animate-pulse rounded-xl bg-gray-100 dark:bg-gray-800" />
            ))}
          </div>
        ) : allSlips.length === 0 ? (
          <p className="text-sm text-gray-500">No payslips match the selected filters yet.</p>
        ) : (
          <div className="space-y-3">
            {allSlips.map((s) => (
              <PayslipCard key={s.id} slip={s} period={periodLabel(s)} />
            ))}
          </div>
        )}
      </div>

      <section className="rounded-xl border border-gray-200 bg-white p-5 dark:border-gray-700 dark:bg-gray-900">
        <button type="button" className="flex items-center gap-1 text-base font-semibold" onClick={() => setRunsOpen(!runsOpen)}>
          {runsOpen ? <ChevronDown className="h-4 w-4" /> : <ChevronRight className="h-4 w-4" />}
          {`Bulk Monthly Runs (${runs.length})`}
        </button>
        {runsOpen ? (
          runs.length === 0 ? (
            <p className="mt-2 text-sm text-gray-500">No bulk payroll runs yet.</p>
          ) : (
            <ul className="mt-2 divide-y divide-gray-100 dark:divide-gray-800">
              {runs.map((r) => (
                <li key={r.id} className="flex flex-wrap items-center justify-between gap-2 py-2">
                  <div>
                    <p className="font-medium">{`${MonthNames[r.month - 1]} ${r.year}`}</p>
                    <p className="text-xs text-gray-500">{r.processedBy?.name ? `Processed by ${r.processedBy.name} · ${format(new Date(r.createdAt), 'dd MMM yyyy')}` : '—'}</p>
                  </div>
                  <div className="flex items-center gap-2">
                    <span className="rounded-full bg-green-100 px-2 py-0.5 text-xs text-green-700">{r.status}</span>
                    <button type="button" className={outlineButton} onClick={() => setViewing(r)}>
                      <Eye className="h-4 w-4" />
                      {' View Slips'}
                    </button>
                    <button type="button" aria-label={`Delete run ${MonthNames[r.month - 1]} ${r.year}`} className="rounded p-1 text-red-600 hover:bg-red-50" onClick={() => setDeleting(r)}>
                      <Trash2 className="h-4 w-4" />
                    </button>
                  </div>
                </li>
              ))}
            </ul>
          )
        ) : null}
      </section>

      {running ? <RunPayrollDialog onClose={() => setRunning(false)} /> : null}
      {viewing ? <RunSlipsDialog run={viewing} onClose={() => setViewing(null)} /> : null}
      <DeleteDialog
        {...deleteDialog}
        loading={actionLoading}
        title="Delete Payroll Run"
        description={
          <>
            {'Are you sure you want to delete the '}
            <strong>{deleting ? `${MonthNames[deleting.month - 1]} ${deleting.year}` : ''}</strong>
            {' payroll run? All slips will be removed.'}
          </>
        }
      />
    </div>
  );
}

