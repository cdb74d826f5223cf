// The add and edit dialog of a staff account: target branch, name, e-mail,
// phone, password, role template, status, department and base salary, the
// medical working schedule and the rider switch, each shown as the user's
// codes allow.

import { useEffect, useState } from 'react';
import { ApiTransport, readRecord } from '../../core/api';
import { toast } from '../../core/feedback';
import { useAppDispatch } from '../../core/store/hooks';
import { PasswordInput, PhoneInput, isPhoneValid } from '../../core/widgets';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import type { StaffGates } from './access';
import { DepartmentDialog } from './DepartmentDialog';
import { createStaff, updateStaff } from './staff-store';
import { WeekDays, type BranchChoice, type CustomRole, type Department, type MedicalSchedule, type StaffMember, type WeekDay } from './types';
import { Field, Modal, Switch, inputClass, primaryButton, secondaryButton } from './ui';

interface Form {
  fullName: string;
  email: string;
  phoneNumber: string;
  password: string;
  role: string;
  permissionCodes: string[];
  customRoleId: string;
  isActive: boolean;
  branchId: string;
  departmentId: string;
  baseSalary: string;
  workingDays: WeekDay[];
  workStartTime: string;
  workEndTime: string;
}

const emptyForm = (): Form => ({
  fullName: '',
  email: '',
  phoneNumber: '',
  password: '',
  role: 'staff',
  permissionCodes: [],
  customRoleId: '',
  isActive: true,
  branchId: '',
  departmentId: '',
  baseSalary: '',
  workingDays: [],
  workStartTime: '09:00',
  workEndTime: '18:00',
});

function fromMember(member: StaffMember): Form {
  return {
    ...emptyForm(),
    fullName: member.fullName,
    email: member.email,
    phoneNumber: member.phoneNumber ?? '',
    role: member.role || 'staff',
    permissionCodes: [...(member.permissionCodes ?? [])],
    customRoleId: member.customRoleId ?? '',
    isActive: member.isActive,
  };
}

/** The form after choosing a role template ('' is "No role template"). */
export function applyTemplate<F extends { customRoleId: string; permissionCodes: string[] }>(form: F, roleId: string, roles: readonly CustomRole[]): F {
  if (!roleId) return { ...form, customRoleId: '', permissionCodes: [] };
  const role = roles.find((r) => r.id === roleId);
  return role ? { ...form, customRoleId: roleId, permissionCodes: [...role.permissionCodes] } : { ...form, customRoleId: roleId };
}

export interface EmployeeDialogProps {
  mode: 'add' | 'edit';
  member?: StaffMember;
  roles: readonly CustomRole[];
  departments: readonly Department[];
  /** Null when the branches were not loaded. */
  branches: readonly BranchChoice[] | null;
  gates: StaffGates;
  onDepartmentAdded: (department: Department) => void;
  onClose: () => void;
  onSaved: () => void;
}

export function EmployeeDialog({ mode, member, roles, departments, branches, gates, onDepartmentAdded, onClose, onSaved }: EmployeeDialogProps) {
  const dispatch = useAppDispatch();
  const { symbol } = useCurrency();
  const [form, setForm] = useState<Form>(() => (member ? fromMember(member) : emptyForm()));
  const [saving, setSaving] = useState(false);
  const [addingDepartment, setAddingDepartment] = useState(false);
  const set = <K extends keyof Form>(key: K, value: Form[K]) => setForm((f) => ({ ...f, [key]: value }));

  const memberId = member?.id;
  useEffect(() => {
    if (mode !== 'edit' || !memberId || !gates.medical) return;
    let live = true;
    void ApiTransport(`/admin/medical/staff/${memberId}/schedule`)
      .then(async (response) => (response.ok ? readRecord<Partial<MedicalSchedule>>(await response.json()) : undefined))
      .then((schedule) => {
        if (!live || !schedule) return;
        setForm((f) => ({
          ...f,
          workingDays: Array.isArray(schedule.workingDays) ? schedule.workingDays : [],
          workStartTime: schedule.workStartTime || '09:00',
          workEndTime: schedule.workEndTime || '18:00',
        }));
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [mode, memberId, gates.medical]);

  const schedule = (): MedicalSchedule | null =>
    gates.medical ? { workingDays: form.workingDays, workStartTime: form.workStartTime, workEndTime: form.workEndTime } : null;

  const blocked = saving || !form.fullName.trim() || !form.email.trim() || !isPhoneValid(form.phoneNumber);

  const save = async () => {
    if (blocked) return;
    setSaving(true);
    const outcome =
      mode === 'add'
        ? await dispatch(
            createStaff({
              fullName: form.fullName,
              email: form.email,
              phoneNumber: form.phoneNumber,
              password: form.password,
              role: form.role,
              permissionCodes: form.permissionCodes,
              customRoleId: form.customRoleId,
              branchId: form.branchId,
              baseSalary: form.baseSalary,
              departmentId: gates.departments ? form.departmentId : '',
              schedule: schedule(),
            }),
          )
        : await dispatch(
            updateStaff({
              id: member!.id,
              fullName: form.fullName,
              role: form.role,
              permissionCodes: form.permissionCodes,
              customRoleId: form.customRoleId,
              isActive: form.isActive,
              schedule: schedule(),
            }),
          );
    setSaving(false);
    if (createStaff.fulfilled.match(outcome) || updateStaff.fulfilled.match(outcome)) {
      toast.success(mode === 'add' ? 'Employee added' : 'Employee updated');
      onSaved();
    } else {
      toast.error((outcome.payload as string | undefined) ?? (mode === 'add' ? 'Failed to create employee' : 'Failed to update employee'));
    }
  };

  const toggleDay = (day: WeekDay) =>
    set('workingDays', form.workingDays.includes(day) ? form.workingDays.filter((d) => d !== day) : WeekDays.filter((d) => d === day || form.workingDays.includes(d)));
  const rider = form.permissionCodes.includes('rider_access');

  return (
    <>
      <Modal title={mode === 'add' ? 'Add New Employee' : 'Edit Employee'} onClose={onClose} onSubmit={save} busy={saving} wide>
        {mode === 'add' && branches && (
          <Field label="Add to Business">
            {(id) => (
              <select id={id} className={inputClass} value={form.branchId} onChange={(e) => set('branchId', e.target.value)}>
                <option value="">Main Business</option>
                {branches.map((b) => (
                  <option key={b.id} value={b.id}>
                    {b.name}
                  </option>
                ))}
              </select>
            )}
          </Field>
        )}
        <div className="grid gap-4 sm:grid-cols-2">
          <Field label="Full Name *">
            {(id) => <input id={id} className={inputClass} placeholder="John Doe" value={form.fullName} onChange={(e) => set('fullName', e.target.value)} />}
          </Field>
          <Field label="Email *">
            {(id) => <input id={id} type="email" className={inputClass} value={form.email} onChange={(e) => set('email', e.target.value)} />}
          </Field>
        </div>
        <Field label="Phone">
          {(id) => <PhoneInput id={id} placeholder="+92 300 0000000" value={form.phoneNumber} onChange={(v) => set('phoneNumber', v)} />}
        </Field>
        {mode === 'add' && (
          <Field label="Password *">
            {(id) => <PasswordInput id={id} placeholder="Min 8 characters" value={form.password} onChange={(e) => set('password', e.target.value)} />}
          </Field>
        )}
        <Field label="Role Template">
          {(id) => (
            <select id={id} className={inputClass} value={form.customRoleId} onChange={(e) => setForm((f) => applyTemplate(f, e.target.value, roles))}>
              <option value="">No role template</option>
              {roles.map((r) => (
                <option key={r.id} value={r.id}>
                  {r.name} ({r.permissionCodes.length} perms)
                </option>
              ))}
            </select>
          )}
        </Field>
        {mode === 'edit' && (
          <Switch
            label="Account Status"
            checked={form.isActive}
            onChange={(on) => set('isActive', on)}
            caption={
              <>
                {form.isActive ? 'Employee can log in and access the system' : 'Employee is blocked from logging in'}{' '}
                <span className={form.isActive ? 'font-medium text-green-600' : 'font-medium text-gray-500'}>{form.isActive ? 'Active' : 'Inactive'}</span>
              </>
            }
          />
        )}
        {mode === 'add' && (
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
            <Field label={`Base Salary (${symbol})`} hint="Monthly base salary. You can update this later from the HRMS profile.">
              {(id) => (
                <input id={id} type="number" min={0} step={0.01} placeholder="0.00" className={inputClass} value={form.baseSalary} onChange={(e) => set('baseSalary', e.target.value)} />
              )}
            </Field>
          </div>
        )}
        {gates.medical && (
          <fieldset className="space-y-2 rounded-md border border-gray-200 p-3 dark:border-gray-700">
            <legend className="px-1 text-sm font-medium">Medical Working Schedule</legend>
            <div className="flex flex-wrap gap-2">
              {WeekDays.map((day) => (
                <button
                  key={day}
                  type="button"
                  aria-pressed={form.workingDays.includes(day)}
                  onClick={() => toggleDay(day)}
                  className={`rounded-md border px-3 py-1 text-sm ${form.workingDays.includes(day) ? 'border-blue-600 bg-blue-600 text-white' : 'border-gray-300 dark:border-gray-600'}`}
                >
                  {day}
                </button>
              ))}
            </div>
            <div className="grid gap-4 sm:grid-cols-2">
              <Field label="Start Time">
                {(id) => <input id={id} type="time" className={inputClass} value={form.workStartTime} onChange={(e) => set('workStartTime', e.target.value)} />}
              </Field>
              <Field label="End Time">
                {(id) => <input id={id} type="time" className={inputClass} value={form.workEndTime} onChange={(e) => set('workEndTime', e.target.value)} />}
              </Field>
            </div>
          </fieldset>
        )}
        {gates.deliveries && (
          <section className="space-y-2">
            <h3 className="text-sm font-semibold">Delivery</h3>
            <Switch
              label="Rider Access"
              caption="Can view and manage their assigned deliveries"
              checked={rider}
              onChange={(on) =>
                set('permissionCodes', on ? [...form.permissionCodes.filter((c) => c !== 'rider_access'), 'rider_access'] : form.permissionCodes.filter((c) => c !== 'rider_access'))
              }
            />
          </section>
        )}
        <div className="flex justify-end gap-2 pt-2">
          <button type="button" className={secondaryButton} onClick={onClose} disabled={saving}>
            Cancel
          </button>
          <button type="submit" className={primaryButton} disabled={blocked}>
            {mode === 'add' ? (saving ? 'Creating...' : 'Add Employee') : saving ? 'Saving...' : 'Save Changes'}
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
