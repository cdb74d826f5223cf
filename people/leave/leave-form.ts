// The leave dialogs' own rules: the requested-days hint, the duration text of
// lists, the validation of both dialogs and the body they send.

import type { DurationType, LeaveQuota, LeaveQuotaUsage, LeaveRequest } from './types';

export interface LeaveDraft {
  quotaId: string;
  durationType: DurationType;
  startDate: string;
  endDate: string;
  hours: string;
  reason: string;
}

export const emptyDraft = (): LeaveDraft => ({ quotaId: '', durationType: 'full_day', startDate: '', endDate: '', hours: '', reason: '' });

/** Calendar days from start to end, at least 1; null unless both are set and in order. */
export function requestedDays(start: string, end: string): number | null {
  if (!start || !end || end < start) return null;
  const ms = Date.parse(`${end}T00:00:00Z`) - Date.parse(`${start}T00:00:00Z`);
  return Math.max(1, Math.round(ms / 86_400_000) + 1);
}

export function durationText(r: Pick<LeaveRequest, 'durationType' | 'hours' | 'daysConsumed'>): string {
  if (r.durationType === 'half_day') return r.hours ? `Half Day (${r.hours}h)` : 'Half Day';
  if (r.durationType === 'custom_hours') return `${r.hours ?? '?'}h`;
  return `${r.daysConsumed} ${r.daysConsumed === 1 ? 'day' : 'days'}`;
}

function dateErrors(d: LeaveDraft, hoursMessage: string): string | null {
  if (!d.startDate) return 'Date is required.';
  if (d.durationType === 'full_day') {
    if (!d.endDate) return 'Start and end dates are required.';
    if (d.endDate < d.startDate) return 'End date cannot be before start date.';
  }
  if (d.durationType === 'custom_hours' && !(Number(d.hours) > 0)) return hoursMessage;
  return null;
}

/** The apply dialog's first error, or null. */
export function applyError(d: LeaveDraft, usage: readonly LeaveQuotaUsage[]): string | null {
  if (!d.quotaId) return 'Please select a leave type.';
  const dates = dateErrors(d, 'Enter how many hours you need.');
  if (dates) return dates;
  const q = usage.find((u) => u.id === d.quotaId);
  if (q?.isFull) return `Your "${q.title}" quota is full (${q.totalDays}/${q.totalDays} days used).`;
  return null;
}

export function addForStaffError(staffId: string, d: LeaveDraft): string | null {
  if (!staffId) return 'Please select a staff member.';
  return dateErrors(d, 'Enter how many hours.');
}

export function leaveBody(d: LeaveDraft, quotas: readonly Pick<LeaveQuota, 'id' | 'title'>[]) {
  const title = quotas.find((q) => q.id === d.quotaId)?.title ?? d.quotaId;
  const single = d.durationType !== 'full_day';
  return {
    leaveType: title,
    ...(d.quotaId ? { quotaId: d.quotaId } : {}),
    startDate: d.startDate,
    endDate: single ? d.startDate : d.endDate,
    reason: d.reason.trim(),
    durationType: d.durationType,
    ...(d.durationType === 'custom_hours' ? { hours: Number(d.hours) } : {}),
  };
}

/** A change of duration clears what no longer applies. */
export function withDuration(d: LeaveDraft, durationType: DurationType): LeaveDraft {
  return { ...d, durationType, endDate: durationType === 'full_day' ? d.endDate : '', hours: durationType === 'custom_hours' ? d.hours : '' };
}
