// The "Attendance & Deduction Policy" card: edits a copy of the business's
// policy and saves it whole; the service applies every rule.

import { useEffect, useId, useState, type ReactNode } from 'react';
import { HelpCircle } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { fieldClass, primaryButton } from '../../core/widgets/Modal';
import { CardPlaceholders, HrmsCard } from '../settings/HrmsCard';
import { fetchAttendancePolicy, updateAttendancePolicy } from './policy-store';
import { Weekdays, type AttendancePolicy } from './types';

const Tooltips = {
  grace: 'Late minutes are summed over the month; while the total stays at or below this number nothing is deducted. Once it exceeds it, the whole accumulated total is deducted, not only the minutes above it.',
  multiplier: "Deducted late minutes cost the employee's per-minute salary rate times this factor (1.5 makes each late minute cost half again its worth).",
  halfDay: 'Clocking in at or after this time marks the whole day Half Day (half a day’s pay deducted) instead of Late.',
  shortLeave:
    'Only applies on days with an approved Short Leave request. Clocking in before this time still counts as a full working day; clocking in at or after this time downgrades that day to Half Day.',
  sandwich: 'When on, a staff member absent on the Friday before and the Monday after a weekend also loses the weekly off day(s) in between.',
  breaks: 'Total break time per day across any number of breaks. A new break cannot start once it is used up; if one break runs past it, only the excess minutes are deducted, at the plain per-minute rate without the multiplier.',
  offDays: 'Days on which nobody is expected to clock in; never deducted except through the sandwich rule.',
};

/** A whole number from a field, 0 when it does not parse. */
export function wholeOrZero(text: string): number {
  const n = Number.parseInt(text, 10);
  return Number.isFinite(n) ? n : 0;
}

/** A decimal from a field, 0 when it does not parse. */
export function decimalOrZero(text: string): number {
  const n = Number.parseFloat(text);
  return Number.isFinite(n) ? n : 0;
}

function PolicyField({ label, tooltip, hint, children }: { label: string; tooltip: string; hint: string; children: (id: string) => ReactNode }) {
  const id = useId();
  return (
    <div>
      <label htmlFor={id} className="mb-1 flex items-center gap-1 text-sm font-medium text-gray-700 dark:text-gray-300">
        {label}
        <span title={tooltip} aria-label={tooltip} className="text-gray-400">
          <HelpCircle className="h-3.5 w-3.5" />
        </span>
      </label>
      {children(id)}
      <p className="mt-1 text-xs text-gray-500 dark:text-gray-400">{hint}</p>
    </div>
  );
}

export function AttendancePolicyCard() {
  const dispatch = useAppDispatch();
  const { policy, loading, actionLoading } = useAppSelector((state) => state.admin.attendancePolicy);
  const [draft, setDraft] = useState<AttendancePolicy | null>(null);
  const [texts, setTexts] = useState({ grace: '', multiplier: '', breaks: '' });

  useEffect(() => {
    void dispatch(fetchAttendancePolicy());
  }, [dispatch]);
  useEffect(() => {
    if (!policy) return;
    setDraft({ ...policy, weeklyOffDays: [...policy.weeklyOffDays] });
    setTexts({ grace: String(policy.lateGraceMinutes), multiplier: String(policy.lateDeductionMultiplier), breaks: String(policy.dailyBreakMinutesAllowed) });
  }, [policy]);

  const save = async () => {
    if (!draft) return;
    const body: AttendancePolicy = {
      ...draft,
      lateGraceMinutes: wholeOrZero(texts.grace),
      lateDeductionMultiplier: decimalOrZero(texts.multiplier),
      dailyBreakMinutesAllowed: wholeOrZero(texts.breaks),
    };
    const result = await dispatch(updateAttendancePolicy(body));
    if (updateAttendancePolicy.fulfilled.match(result)) toast.success('Attendance policy updated');
    else toast.error(result.payload ?? 'Failed to update attendance policy');
  };

  const toggleDay = (day: string) =>
    setDraft((d) => (d ? { ...d, weeklyOffDays: d.weeklyOffDays.includes(day) ? d.weeklyOffDays.filter((x) => x !== day) : [...d.weeklyOffDays, day] } : d));

  return (
    <HrmsCard
      title="Attendance & Deduction Policy"
      caption="Fully configurable per business — nothing here is hardcoded. These values drive late, half-day, short-leave, and sandwich-leave deductions on the salary sheet (KPI is a separate incentive, set per employee, not governed by this policy)."
    >
      {loading || !draft ? (
        <CardPlaceholders count={4} />
      ) : (
        <div className="space-y-4">
          <div className="grid gap-4 sm:grid-cols-2">
            <PolicyField label="Monthly Late Grace Period (minutes)" tooltip={Tooltips.grace} hint="Once total late minutes in a month exceed this, ALL accumulated minutes are deducted.">
              {(id) => <input id={id} type="number" min={0} className={fieldClass} value={texts.grace} onChange={(e) => setTexts({ ...texts, grace: e.target.value })} />}
            </PolicyField>
            <PolicyField label="Late Deduction Multiplier" tooltip={Tooltips.multiplier} hint="Applied to the employee's per-minute salary rate, e.g. 1.5×.">
              {(id) => (
                <input id={id} type="number" min={0} step={0.1} className={fieldClass} value={texts.multiplier} onChange={(e) => setTexts({ ...texts, multiplier: e.target.value })} />
              )}
            </PolicyField>
            <PolicyField label="Half-Day Cutoff Time" tooltip={Tooltips.halfDay} hint="Clocking in at/after this time auto-marks the day Half Day.">
              {(id) => <input id={id} type="time" className={fieldClass} value={draft.halfDayShiftCutoffTime} onChange={(e) => setDraft({ ...draft, halfDayShiftCutoffTime: e.target.value })} />}
            </PolicyField>
            <PolicyField label="Short Leave Cutoff Time" tooltip={Tooltips.shortLeave} hint="Short Leave before this time is treated as Half Day; at/after, no deduction.">
              {(id) => <input id={id} type="time" className={fieldClass} value={draft.shortLeaveCutoffTime} onChange={(e) => setDraft({ ...draft, shortLeaveCutoffTime: e.target.value })} />}
            </PolicyField>
            <PolicyField
              label="Daily Break Allowance (minutes)"
              tooltip={Tooltips.breaks}
              hint="Total break time allowed per day, across any number of breaks. Starting a new break is blocked once this is used up; a single break that runs over it has the excess deducted."
            >
              {(id) => <input id={id} type="number" min={0} className={fieldClass} value={texts.breaks} onChange={(e) => setTexts({ ...texts, breaks: e.target.value })} />}
            </PolicyField>
            <PolicyField label="Sandwich Leave" tooltip={Tooltips.sandwich} hint="Absent Friday + following Monday also deducts the weekly-off day(s) in between.">
              {(id) => (
                <input
                  id={id}
                  type="checkbox"
                  role="switch"
                  className="h-5 w-5 accent-blue-600"
                  checked={draft.sandwichLeaveEnabled}
                  onChange={(e) => setDraft({ ...draft, sandwichLeaveEnabled: e.target.checked })}
                />
              )}
            </PolicyField>
          </div>
          <div>
            <p className="mb-1 flex items-center gap-1 text-sm font-medium text-gray-700 dark:text-gray-300">
              Weekly Off Day(s)
              <span title={Tooltips.offDays} aria-label={Tooltips.offDays} className="text-gray-400">
                <HelpCircle className="h-3.5 w-3.5" />
              </span>
            </p>
            <div className="flex flex-wrap gap-2">
              {Weekdays.map((day) => {
                const on = draft.weeklyOffDays.includes(day);
                return (
                  <button
                    key={day}
                    type="button"
                    aria-pressed={on}
                    onClick={() => toggleDay(day)}
                    className={`rounded-lg border px-3 py-1.5 text-sm ${on ? 'border-blue-600 bg-blue-600 text-white' : 'border-gray-300 text-gray-700 dark:border-gray-600 dark:text-gray-200'}`}
                  >
                    {day}
                  </button>
                );
              })}
            </div>
          </div>
          <div className="flex justify-end">
            <button type="button" className={primaryButton} disabled={actionLoading} onClick={() => void save()}>
              {actionLoading ? 'Saving...' : 'Save Policy'}
            </button>
          </div>
        </div>
      )}
    </HrmsCard>
  );
}
