// "HRMS Profile — <name>": the HR profile of one staff member, loaded when
// the dialog opens and saved as one PATCH. Transport, KPI and incentive
// fields are shown and sent only to holders of their codes.

import { useEffect, useState } from 'react';
import { ApiErrorText, ApiTransport, readRecord } from '../../core/api';
import { toast } from '../../core/feedback';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import type { StaffGates } from './access';
import { DepartmentDialog } from './DepartmentDialog';
import { EmployeeTypes, type Department, type HrmsProfile, type StaffMember } from './types';
import { Field, Modal, Switch, inputClass, primaryButton, secondaryButton } from './ui';

interface ProfileForm {
  departmentId: string;
  designation: string;
  employeeId: string;
  baseSalary: string;
  employeeType: string;
  gender: string;
  dateOfBirth: string;
  joiningDate: string;
  shiftStartTime: string;
  shiftEndTime: string;
  workingDaysPerWeek: string;
  reportsToId: string;
  emergencyContact: string;
  usesCompanyTransport: boolean;
  transportPickupNote: string;
  salesKpiTargetType: string;
  salesKpiTargetValue: string;
  salesKpiCommissionType: string;
  salesKpiCommissionPercent: string;
  salesKpiCommissionFlatRate: string;
  salesKpiIncentiveAmount: string;
  attendanceAdherenceIncentiveAmount: string;
}

const text = (value: unknown) => (value === null || value === undefined ? '' : String(value));
const datePart = (value: unknown) => text(value).slice(0, 10);

export function profileForm(profile: HrmsProfile | undefined): ProfileForm {
  const p = profile ?? {};
  return {
    departmentId: text(p.department?.id),
    designation: text(p.designation),
    employeeId: text(p.employeeId),
    baseSalary: text(p.baseSalary),
    employeeType: text(p.employeeType),
    gender: text(p.gender),
    dateOfBirth: datePart(p.dateOfBirth),
    joiningDate: datePart(p.joiningDate),
    shiftStartTime: text(p.shiftStartTime),
    shiftEndTime: text(p.shiftEndTime),
    workingDaysPerWeek: p.workingDaysPerWeek ? String(p.workingDaysPerWeek) : '6',
    reportsToId: text(p.reportsTo?.id),
    emergencyContact: text(p.emergencyContact),
    usesCompanyTransport: p.usesCompanyTransport === true,
    transportPickupNote: text(p.transportPickupNote),
    salesKpiTargetType: text(p.salesKpiTargetType),
    salesKpiTargetValue: text(p.salesKpiTargetValue),
    salesKpiCommissionType: text(p.salesKpiCommissionType),
    salesKpiCommissionPercent: text(p.salesKpiCommissionPercent),
    salesKpiCommissionFlatRate: text(p.salesKpiCommissionFlatRate),
    salesKpiIncentiveAmount: text(p.salesKpiIncentiveAmount),
    attendanceAdherenceIncentiveAmount: text(p.attendanceAdherenceIncentiveAmount),
  };
}

const numberOrNull = (value: string) => (value.trim() === '' ? null : Number(value));

/**
 * The PATCH body: the fields that differ from the profile as loaded (an
 * empty `loaded` when it never arrived), a cleared field as null so the
 * service clears it; gated sections only for their holders.
 */
export function profileBody(form: ProfileForm, gates: StaffGates, loaded: ProfileForm = profileForm(undefined)): Record<string, unknown> {
  const body: Record<string, unknown> = {};
  const changed = (key: keyof ProfileForm) => form[key] !== loaded[key];
  const textOrNull = (value: string) => (value.trim() === '' ? null : value);
  const texts: Array<Exclude<keyof ProfileForm, 'usesCompanyTransport'>> = ['designation', 'employeeId', 'employeeType', 'gender', 'dateOfBirth', 'joiningDate', 'shiftStartTime', 'shiftEndTime', 'reportsToId', 'emergencyContact'];
  for (const key of texts) if (changed(key)) body[key] = textOrNull(form[key]);
  if (gates.departments && changed('departmentId')) body.departmentId = form.departmentId || null;
  if (changed('baseSalary')) body.baseSalary = form.baseSalary.trim() === '' ? null : Number.parseFloat(form.baseSalary);
  if (changed('workingDaysPerWeek')) body.workingDaysPerWeek = form.workingDaysPerWeek ? Number.parseInt(form.workingDaysPerWeek, 10) : null;
  if (gates.transport) {
    if (changed('usesCompanyTransport')) body.usesCompanyTransport = form.usesCompanyTransport;
    if (changed('transportPickupNote')) body.transportPickupNote = textOrNull(form.transportPickupNote);
  }
  if (gates.commissions) {
    if (changed('salesKpiTargetType')) body.salesKpiTargetType = form.salesKpiTargetType || null;
    if (changed('salesKpiCommissionType')) body.salesKpiCommissionType = form.salesKpiCommissionType || null;
    for (const key of ['salesKpiTargetValue', 'salesKpiCommissionPercent', 'salesKpiCommissionFlatRate'] as const)
      if (changed(key)) body[key] = numberOrNull(form[key]);
  }
  if (gates.incentives) {
    for (const key of ['salesKpiIncentiveAmount', 'attendanceAdherenceIncentiveAmount'] as const)
      if (changed(key)) body[key] = numberOrNull(form[key]);
  }
  return body;
}

export interface HrmsProfileDialogProps {
  member: StaffMember;
  staff: readonly StaffMember[];
  departments: readonly Department[];
  gates: StaffGates;
  onDepartmentAdded: (department: Department) => void;
  onClose: () => void;
}

export function HrmsProfileDialog({ member, staff, departments, gates, onDepartmentAdded, onClose }: HrmsProfileDialogProps) {
  const { symbol } = useCurrency();
  const [form, setForm] = useState<ProfileForm>(() => profileForm(undefined));
  const [loaded, setLoaded] = useState<ProfileForm>(() => profileForm(undefined));
  const [saving, setSaving] = useState(false);
  const [addingDepartment, setAddingDepartment] = useState(false);
  const set = <K extends keyof ProfileForm>(key: K, value: ProfileForm[K]) => setForm((f) => ({ ...f, [key]: value }));

  useEffect(() => {
    let live = true;
    void ApiTransport(`/admin/hrms/staff/${member.id}`)
      .then(async (response) => (response.ok ? readRecord<HrmsProfile>(await response.json()) : undefined))
      .then((profile) => {
        if (!live || !profile) return;
        setForm(profileForm(profile));
        setLoaded(profileForm(profile));
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [member.id]);

  const save = async () => {
    if (saving) return;
    setSaving(true);
    try {
      const response = await ApiTransport(`/admin/hrms/staff/${member.id}`, { method: 'PATCH', body: JSON.stringify(profileBody(form, gates, loaded)) });
      if (response.ok) {
        toast.success('HRMS profile saved');
        onClose();
        return;
      }
      const body = (await response.json().catch(() => undefined)) as { error?: unknown; message?: unknown } | undefined;
      const message = ApiErrorText(body?.error !== undefined ? { error: body.error } : body, 'Failed to save profile');
      toast.error(message);
    } catch {
      toast.error('Failed to save profile');
    }
    setSaving(false);
  };

  const targetLabel = form.salesKpiTargetType === 'count' ? 'Target Units' : 'Target Amount ($)';

  return (
    <>
      <Modal title={`HRMS Profile — ${member.fullName}`} onClose={onClose} onSubmit={save} busy={saving} wide>
        <div className="grid gap-4 sm:grid-cols-2">
          {gates.departments && (
            <div className="space-y-1">
              <Field label="Department">
                {(id) => (
                  <select id={id} className={inputClass} value={form.departmentId} onChange={(e) => set('departmentId', e.target.value)}>
                    <option value="">No department</option>
                    {departments.map((d) => (
                      <option key={d.id} value={d.id}>
                        {d.name}
                      </option>
                    ))}
                  </select>
                )}
              </Field>
              <button type="button" className="text-xs font-medium text-blue-600 hover:underline" onClick={() => setAddingDepartment(true)}>
                Add new
              </button>
            </div>
          )}
          <Field label="Designation">
            {(id) => <input id={id} className={inputClass} placeholder="e.g. Senior Technician" value={form.designation} onChange={(e) => set('designation', e.target.value)} />}
          </Field>
          <Field label="Employee ID">
            {(id) => <input id={id} className={inputClass} placeholder="e.g. EMP-001" value={form.employeeId} onChange={(e) => set('employeeId', e.target.value)} />}
          </Field>
          <Field label={`Base Salary (${symbol})`}>
            {(id) => <input id={id} type="number" min={0} step={0.01} className={inputClass} value={form.baseSalary} onChange={(e) => set('baseSalary', e.target.value)} />}
          </Field>
          <Field label="Employee Type" hint="Probation employees can't self-apply for leave. Payroll can't be run at all for Training & Nesting employees.">
            {(id) => (
              <select id={id} className={inputClass} value={form.employeeType} onChange={(e) => set('employeeType', e.target.value)}>
                <option value="">Not set</option>
                {EmployeeTypes.map(([value, label]) => (
                  <option key={value} value={value}>
                    {label}
                  </option>
                ))}
              </select>
            )}
          </Field>
          <Field label="Gender">
            {(id) => (
              <select id={id} className={inputClass} value={form.gender} onChange={(e) => set('gender', e.target.value)}>
                <option value="">Not set</option>
                <option value="male">Male</option>
                <option value="female">Female</option>
                <option value="other">Other</option>
              </select>
            )}
          </Field>
          <Field label="Date of Birth">
            {(id) => <input id={id} type="date" className={inputClass} value={form.dateOfBirth} onChange={(e) => set('dateOfBirth', e.target.value)} />}
          </Field>
          <Field label="Joining Date">
            {(id) => <input id={id} type="date" className={inputClass} value={form.joiningDate} onChange={(e) => set('joiningDate', e.target.value)} />}
          </Field>
          <Field label="Shift Start Time" hint="Leave blank to use the business default">
            {(id) => <input id={id} type="time" className={inputClass} value={form.shiftStartTime} onChange={(e) => set('shiftStartTime', e.target.value)} />}
          </Field>
          <Field label="Shift End Time">
            {(id) => <input id={id} type="time" className={inputClass} value={form.shiftEndTime} onChange={(e) => set('shiftEndTime', e.target.value)} />}
          </Field>
          <Field label="Working Days Per Week" hint="Used with shift start/end time to compute this employee's daily pay rate">
            {(id) => (
              <select id={id} className={inputClass} value={form.workingDaysPerWeek} onChange={(e) => set('workingDaysPerWeek', e.target.value)}>
                {[1, 2, 3, 4, 5, 6, 7].map((n) => (
                  <option key={n} value={String(n)}>
                    {n} {n === 1 ? 'day' : 'days'}/week
                  </option>
                ))}
              </select>
            )}
          </Field>
          <Field label="Reports To" hint="Drives the Organization Chart">
            {(id) => (
              <select id={id} className={inputClass} value={form.reportsToId} onChange={(e) => set('reportsToId', e.target.value)}>
                <option value="">No manager</option>
                {staff
                  .filter((s) => s.id !== member.id)
                  .map((s) => (
                    <option key={s.id} value={s.id}>
                      {s.fullName}
                    </option>
                  ))}
              </select>
            )}
          </Field>
        </div>
        <Field label="Emergency Contact">
          {(id) => (
            <textarea id={id} rows={2} className={inputClass} placeholder="Name, relationship, phone number..." value={form.emergencyContact} onChange={(e) => set('emergencyContact', e.target.value)} />
          )}
        </Field>

        {gates.transport && (
          <section className="space-y-2">
            <Switch
              label="Uses Company Transport"
              caption="Enrolled in the pick-and-drop service; half the cost is manually deducted each payroll run"
              checked={form.usesCompanyTransport}
              onChange={(on) => set('usesCompanyTransport', on)}
            />
            {form.usesCompanyTransport && (
              <Field label="Pickup Point / Route Note">
                {(id) => <input id={id} className={inputClass} placeholder="e.g. Gulshan pickup point, 8:30am" value={form.transportPickupNote} onChange={(e) => set('transportPickupNote', e.target.value)} />}
              </Field>
            )}
          </section>
        )}

        {gates.commissions && (
          <section className="space-y-3 rounded-md border border-gray-200 p-3 dark:border-gray-700">
            <h3 className="text-sm font-semibold">KPI Sales Target &amp; Commission</h3>
            <p className="text-xs text-gray-500">A monthly sales target for this employee. If hit, unlocks a commission rate.</p>
            <div className="grid gap-4 sm:grid-cols-2">
              <Field label="KPI Target Type">
                {(id) => (
                  <select id={id} className={inputClass} value={form.salesKpiTargetType} onChange={(e) => set('salesKpiTargetType', e.target.value)}>
                    <option value="">No KPI target</option>
                    <option value="amount">Sales Amount ($)</option>
                    <option value="count">Sales Count (units)</option>
                  </select>
                )}
              </Field>
              <Field label={targetLabel}>
                {(id) => (
                  <input id={id} type="number" min={0} className={inputClass} disabled={!form.salesKpiTargetType} value={form.salesKpiTargetValue} onChange={(e) => set('salesKpiTargetValue', e.target.value)} />
                )}
              </Field>
              {form.salesKpiTargetType && (
                <Field label="Commission Type">
                  {(id) => (
                    <select id={id} className={inputClass} value={form.salesKpiCommissionType} onChange={(e) => set('salesKpiCommissionType', e.target.value)}>
                      <option value="">No commission</option>
                      <option value="percent">% of Total Revenue</option>
                      <option value="flat_per_unit">Flat $ per Unit Sold</option>
                    </select>
                  )}
                </Field>
              )}
              {form.salesKpiTargetType && form.salesKpiCommissionType === 'percent' && (
                <Field label="Commission %">
                  {(id) => <input id={id} type="number" min={0} max={100} step={0.01} className={inputClass} value={form.salesKpiCommissionPercent} onChange={(e) => set('salesKpiCommissionPercent', e.target.value)} />}
                </Field>
              )}
              {form.salesKpiTargetType && form.salesKpiCommissionType === 'flat_per_unit' && (
                <Field label="$ per Unit">
                  {(id) => <input id={id} type="number" min={0} step={0.01} className={inputClass} value={form.salesKpiCommissionFlatRate} onChange={(e) => set('salesKpiCommissionFlatRate', e.target.value)} />}
                </Field>
              )}
            </div>
          </section>
        )}

        {gates.incentives && (
          <section className="space-y-3 rounded-md border border-gray-200 p-3 dark:border-gray-700">
            <h3 className="text-sm font-semibold">KPI Incentive &amp; Attendance/Adherence Incentive</h3>
            <p className="text-xs text-gray-500">
              A one-time bonus paid when the KPI target is achieved, plus a flat monthly amount that late/half-day/break deductions draw down against first, before spilling into Basic Salary.
            </p>
            {form.salesKpiTargetType && (
              <Field label="KPI Incentive Bonus ($) — paid once, only when target is achieved">
                {(id) => <input id={id} type="number" min={0} step={0.01} className={inputClass} value={form.salesKpiIncentiveAmount} onChange={(e) => set('salesKpiIncentiveAmount', e.target.value)} />}
              </Field>
            )}
            <Field label="Attendance & Adherence Incentive ($/month)">
              {(id) => <input id={id} type="number" min={0} step={0.01} className={inputClass} value={form.attendanceAdherenceIncentiveAmount} onChange={(e) => set('attendanceAdherenceIncentiveAmount', e.target.value)} />}
            </Field>
          </section>
        )}

        <div className="flex justify-end gap-2 pt-2">
          <button type="button" className={secondaryButton} onClick={onClose} disabled={saving}>
            Cancel
          </button>
          <button type="submit" className={primaryButton} disabled={saving}>
            {saving ? 'Saving...' : 'Save Profile'}
          </button>
        </div>
      </Modal>
      {addingDepartment && (
        <DepartmentDialog
          onClose={() => setAddingDepartment(false)}
          onCreated={(department) => {
            onDepartmentAdded(department);
            set('departmentId', department.id);
            setAddingDepartment(false);
          }}
        />
      )}
    </>
  );
}
