// The desk's pure rules on the client: ages from birth years, the doctor's
// availability note, invoice totals and the installment split, and the date
// texts the views print.

import type { MedicalSchedule, PrescriptionMedication } from './types';

/** The current year minus the birth year; null without a date of birth. */
export function ageOf(dateOfBirth: string | null | undefined, now = new Date()): number | null {
  const year = dateOfBirth ? Number(dateOfBirth.slice(0, 4)) : NaN;
  return Number.isFinite(year) ? now.getFullYear() - year : null;
}

/** The date of birth a typed age stands for, or undefined for an empty or zero age. */
export function birthDateFor(age: string, now = new Date()): string | undefined {
  const n = parseInt(age, 10);
  return Number.isFinite(n) && n > 0 ? `${now.getFullYear() - n}-01-01` : undefined;
}

export interface AvailabilityNote {
  tone: 'red' | 'orange' | 'green';
  text: string;
}

const WeekNames = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];

function minutes(hhmm: string): number {
  const [h, m] = hhmm.split(':').map(Number);
  return h * 60 + m;
}

/** The advice under the doctor select. */
export function availabilityHint(schedule: MedicalSchedule | null | undefined, date: string, time: string): AvailabilityNote | null {
  if (!schedule || !date) return null;
  const day = WeekNames[new Date(`${date}T00:00:00`).getDay()];
  if (!schedule.workingDays.includes(day)) return { tone: 'red', text: `Dr. is not available on ${day}s.` };
  if (time && schedule.workStartTime && schedule.workEndTime) {
    const at = minutes(time);
    if (at < minutes(schedule.workStartTime) || at > minutes(schedule.workEndTime))
      return { tone: 'orange', text: `Outside working hours (${schedule.workStartTime} – ${schedule.workEndTime})` };
  }
  return { tone: 'green', text: `Available: ${schedule.workingDays.join(', ')} | ${schedule.workStartTime} – ${schedule.workEndTime}` };
}

const round2 = (n: number) => Math.round(n * 100) / 100;

/** Subtotal of every line, tax rounded to a cent when on, and the total. */
export function invoiceTotals(amounts: number[], taxOn: boolean, rate: number) {
  const subtotal = round2(amounts.reduce((sum, a) => sum + (Number.isFinite(a) ? a : 0), 0));
  const tax = taxOn ? round2((subtotal * rate) / 100) : 0;
  return { subtotal, tax, total: round2(subtotal + tax) };
}

/** `count` amounts for `total`: each is total ÷ count to a cent, the last takes what is left. */
export function installmentSplit(total: number, count: number): number[] {
  const each = round2(total / count);
  return Array.from({ length: count }, (_, i) => (i < count - 1 ? each : round2(total - each * (count - 1))));
}

/** The medications that have a name. */
export function namedMedications(list: PrescriptionMedication[] | null | undefined): PrescriptionMedication[] {
  return (list ?? []).filter((m) => m.name && m.name.trim() !== '');
}

function asDate(text: string | null | undefined): Date | null {
  if (!text) return null;
  const d = new Date(text.length === 10 ? `${text}T00:00:00` : text);
  return Number.isNaN(d.getTime()) ? null : d;
}

/** "Jan 6, 2026", or "—". */
export function shortDate(text: string | null | undefined): string {
  const d = asDate(text);
  return d ? d.toLocaleDateString('en-US', { month: 'short', day: 'numeric', year: 'numeric' }) : '—';
}

/** "January 6, 2026", or "—". */
export function longDate(text: string | null | undefined): string {
  const d = asDate(text);
  return d ? d.toLocaleDateString('en-US', { month: 'long', day: 'numeric', year: 'numeric' }) : '—';
}

/** The UTC calendar date of now. */
export function todayText(now = new Date()): string {
  return now.toISOString().slice(0, 10);
}

export const AppointmentTones: Record<string, string> = {
  scheduled: 'bg-blue-100 text-blue-700',
  confirmed: 'bg-green-100 text-green-700',
  completed: 'bg-gray-100 text-gray-700',
  cancelled: 'bg-red-100 text-red-700',
};

export const DoctorTones: Record<string, string> = {
  Scheduled: 'bg-blue-100 text-blue-700',
  Completed: 'bg-green-100 text-green-700',
  Cancelled: 'bg-red-100 text-red-700',
  'No-Show': 'bg-gray-100 text-gray-700',
};
