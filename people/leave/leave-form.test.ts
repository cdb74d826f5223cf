// The leave dialogs' counting, validation and bodies.
import { describe, expect, it } from 'vitest';
import { applyError, durationText, emptyDraft, leaveBody, requestedDays, withDuration } from './leave-form';
import type { LeaveQuotaUsage } from './types';

const usage: LeaveQuotaUsage[] = [
  { id: 'q1', title: 'Annual Leave', totalDays: 10, usedDays: 2, remainingDays: 8, isFull: false },
  { id: 'q2', title: 'Sick Leave', totalDays: 4, usedDays: 4, remainingDays: 0, isFull: true },
];

describe('leave form', () => {
  it('counts the requested days', () => {
    expect(requestedDays('2027-03-03', '2027-03-03')).toBe(1);
    expect(requestedDays('2027-03-03', '2027-03-05')).toBe(3);
    expect(requestedDays('2027-03-05', '2027-03-03')).toBeNull();
    expect(requestedDays('2027-03-28', '2027-03-29')).toBe(2); // across a change of clocks
  });

  it('validates in order and refuses a full quota', () => {
    const d = emptyDraft();
    expect(applyError(d, usage)).toBe('Please select a leave type.');
    expect(applyError({ ...d, quotaId: 'q1' }, usage)).toBe('Date is required.');
    expect(applyError({ ...d, quotaId: 'q1', startDate: '2027-03-03' }, usage)).toBe('Start and end dates are required.');
    expect(applyError({ ...d, quotaId: 'q1', startDate: '2027-03-03', endDate: '2027-03-01' }, usage)).toBe('End date cannot be before start date.');
    expect(applyError({ ...d, quotaId: 'q1', durationType: 'custom_hours', startDate: '2027-03-03' }, usage)).toBe('Enter how many hours you need.');
    expect(applyError({ ...d, quotaId: 'q2', startDate: '2027-03-03', endDate: '2027-03-03' }, usage)).toBe('Your "Sick Leave" quota is full (4/4 days used).');
  });

  it('sends a half day as one date without hours', () => {
    const d = withDuration({ ...emptyDraft(), quotaId: 'q1', startDate: '2027-03-03', endDate: '2027-03-09', hours: '3' }, 'half_day');
    expect(leaveBody(d, usage)).toEqual({ leaveType: 'Annual Leave', quotaId: 'q1', startDate: '2027-03-03', endDate: '2027-03-03', reason: '', durationType: 'half_day' });
    expect(durationText({ durationType: 'half_day', hours: 4, daysConsumed: 0.5 })).toBe('Half Day (4h)');
    expect(durationText({ durationType: 'full_day', hours: null, daysConsumed: 1 })).toBe('1 day');
    expect(durationText({ durationType: 'custom_hours', hours: null, daysConsumed: 0 })).toBe('?h');
  });
});
