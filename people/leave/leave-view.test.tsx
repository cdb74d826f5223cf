// LeaveView against a stubbed service: staff without quotas cannot submit;
// a half day goes as one date without hours; a stale full quota is refused
// in the dialog; the empty text of a filter; the owner's review sends the note.
import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { stubService } from '../../core/session/testing/service-stub';
import { mountAs } from '../staff/testing';
import LeaveView from './LeaveView';

afterEach(() => vi.unstubAllGlobals());

const page = (data: unknown[] = []) => ({ body: { data, total: data.length, statusCounts: { Pending: data.length, Approved: 0, Rejected: 0 } } });
const usage = [
  { id: 'q1', title: 'Half Day', totalDays: 6, usedDays: 1, remainingDays: 5, isFull: false },
  { id: 'q2', title: 'Sick Leave', totalDays: 2, usedDays: 2, remainingDays: 0, isFull: true },
];

describe('LeaveView', () => {
  it('offers nothing to submit without quotas', async () => {
    stubService({ 'GET /admin/leave': page(), 'GET /admin/leave-quotas': { body: { data: [] } }, 'GET /admin/leave-quotas/my-usage': { body: { data: [] } } });
    mountAs({ role: 'staff', permissionCodes: [] }, <LeaveView />);
    await userEvent.click(await screen.findByRole('button', { name: /Apply for Leave/ }));
    const dialog = screen.getByRole('dialog', { name: 'Apply for Leave' });
    expect(within(dialog).getByText('No leave quotas defined. Contact your HR admin.')).toBeTruthy();
    expect((within(dialog).getByRole('button', { name: 'Submit Request' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it('sends a half day as one date, and refuses a full quota', async () => {
    const service = stubService({
      'GET /admin/leave': page(),
      'GET /admin/leave-quotas': { body: { data: usage } },
      'GET /admin/leave-quotas/my-usage': { body: { data: usage } },
      'POST /admin/leave': { status: 201, body: { data: {} } },
    });
    mountAs({ role: 'staff', permissionCodes: [] }, <LeaveView />);
    expect(await screen.findByText('No leave requests yet.')).toBeTruthy();
    expect(service.sent('GET /admin/leave')[0].query.get('mine')).toBe('true');
    await userEvent.click(screen.getByRole('button', { name: /Apply for Leave/ }));
    const dialog = screen.getByRole('dialog', { name: 'Apply for Leave' });
    expect((within(dialog).getByRole('radio', { name: /Sick Leave/ }) as HTMLInputElement).disabled).toBe(true);
    await userEvent.click(within(dialog).getByRole('radio', { name: /Half Day/ }));
    await userEvent.selectOptions(within(dialog).getByLabelText('Duration *'), 'half_day');
    fireEvent.change(within(dialog).getByLabelText('Date *'), { target: { value: '2027-03-03' } });
    await userEvent.click(within(dialog).getByRole('button', { name: 'Submit Request' }));
    await waitFor(() => expect(service.sent('POST /admin/leave')).toHaveLength(1));
    expect(service.sent('POST /admin/leave')[0].body).toEqual({
      leaveType: 'Half Day',
      quotaId: 'q1',
      startDate: '2027-03-03',
      endDate: '2027-03-03',
      reason: '',
      durationType: 'half_day',
    });
  });

  it('reads the filter in the empty text and sends the review note', async () => {
    const request = { id: 'r1', user: { name: 'Sam', department: null, employeeId: null }, quota: { title: 'Half Day' }, leaveType: 'Half Day', startDate: '2027-03-03', endDate: '2027-03-03', durationType: 'half_day', hours: 4, daysConsumed: 0.5, reason: null, status: 'Pending', adminNotes: null };
    const service = stubService({
      'GET /admin/leave': (r) => (r.query.get('status') === 'Rejected' ? page() : page([request])),
      'GET /admin/leave-quotas': { body: { data: [] } },
      'GET /admin/staff': { body: { data: [] } },
      'PATCH /admin/leave/r1/approve': { body: { data: {} } },
    });
    mountAs({ role: 'admin', permissionCodes: [] }, <LeaveView />);
    const row = await screen.findByRole('row', { name: /Sam/ });
    expect(within(row).getByText('Half Day (4h)')).toBeTruthy();
    await userEvent.click(within(row).getByRole('button', { name: 'Review' }));
    const review = screen.getByRole('dialog', { name: 'Review Leave Request' });
    await userEvent.type(within(review).getByLabelText('Notes (optional)'), 'Enjoy');
    await userEvent.click(within(review).getByRole('button', { name: 'Approve' }));
    await waitFor(() => expect(service.sent('PATCH /admin/leave/r1/approve')).toHaveLength(1));
    expect(service.sent('PATCH /admin/leave/r1/approve')[0].body).toEqual({ adminNotes: 'Enjoy' });
    await userEvent.click(screen.getByRole('button', { name: 'Rejected' }));
    expect(await screen.findByText('No rejected requests.')).toBeTruthy();
  });
});
