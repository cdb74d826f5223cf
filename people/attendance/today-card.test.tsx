// The staff member's today card against a stubbed service: the break limit
// disables a new break with a full red bar, and a refused clock-in shows the
// service's text in the card while nothing changes.
import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { stubService } from '../../core/session/testing/service-stub';
import { mountAs } from '../staff/testing';
import MyAttendanceView from './MyAttendanceView';

const today = (over: Record<string, unknown>) => ({
  id: '9',
  date: new Date().toISOString().slice(0, 10),
  clockIn: new Date(Date.now() - 3 * 3_600_000).toISOString(),
  clockOut: null,
  hoursWorked: null,
  scheduledHours: 8,
  totalBreakMinutes: 30,
  breakMinutesAllowed: 30,
  isOnBreak: false,
  breaks: [{ id: 'b1', breakStart: new Date(Date.now() - 7_200_000).toISOString(), breakEnd: new Date(Date.now() - 5_400_000).toISOString() }],
  lateClockIn: false,
  earlyClockOut: null,
  status: 'Present',
  notes: null,
  ...over,
});

afterEach(() => vi.unstubAllGlobals());

describe('TodayAttendanceCard', () => {
  it('blocks a new break once the allowance is used up', async () => {
    stubService({
      'GET /admin/attendance/current': { body: { data: today({}) } },
      'GET /admin/attendance/history': { body: { data: [] } },
      'GET /admin/leave-quotas/my-usage': { body: { data: [] } },
      'GET /admin/attendance/upcoming-events': { body: { data: [] } },
    });
    mountAs({ role: 'staff' }, <MyAttendanceView />);
    const button = await screen.findByRole('button', { name: 'Break Limit Reached' });
    expect((button as HTMLButtonElement).disabled).toBe(true);
    expect(button.getAttribute('title')).toBe('Daily break allowance already used up');
    expect(screen.getByText(/30 \/ 30 min used — daily allowance used up/)).toBeTruthy();
    const bar = screen.getByTestId('break-allowance-bar');
    expect(bar.className).toContain('bg-red-500');
    expect(bar.style.width).toBe('100%');
  });

  it('shows the refusal of a second clock-in and keeps the record', async () => {
    const service = stubService({
      'GET /admin/attendance/current': { body: { data: null } },
      'GET /admin/attendance/history': { body: { data: [] } },
      'GET /admin/leave-quotas/my-usage': { body: { data: [] } },
      'GET /admin/attendance/upcoming-events': { body: { data: [] } },
      'POST /admin/attendance/clock-in': { status: 409, body: { message: 'You have already clocked in today' } },
    });
    mountAs({ role: 'staff' }, <MyAttendanceView />);
    await userEvent.click(await screen.findByRole('button', { name: 'Clock In' }));
    expect((await screen.findByRole('alert')).textContent).toBe('You have already clocked in today');
    expect((screen.getByRole('button', { name: 'Clock In' }) as HTMLButtonElement).disabled).toBe(false);
    const sent = service.sent('POST /admin/attendance/clock-in');
    expect(sent).toHaveLength(1);
    expect(sent[0].body).toEqual({ clientDate: expect.stringMatching(/^\d{4}-\d\d-\d\d$/) });
    await waitFor(() => expect(service.sent('GET /admin/attendance/current')).toHaveLength(1));
  });
});
