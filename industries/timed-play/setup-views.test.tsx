// Setup views and the snooker dashboard against a stubbed service: a stored
// rate shown as a plain number and sent back as a number, the arcade's own
// per-game wording, the table cards by status, and a quick start that sends
// a null customer name when nothing is picked or typed.
import { screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it } from 'vitest';
import { toast } from '../../core/feedback/toast';
import { stubService } from '../../core/session/testing/service-stub';
import SnookerDashboardView from './SnookerDashboardView';
import ArcadeSessionTypesView from './views/ArcadeSessionTypesView';
import { findToast, mount, signIn } from './testing/mount';

afterEach(() => toast.dismiss());

describe('timed play setup', { timeout: 30_000 }, () => {
  it('edits a stored rate as a plain number and words per game for the arcade', async () => {
    signIn('admin');
    const vr = { id: 'v1', name: 'VR Session', billingMethod: 'per_minute', rate: '150.50', description: 'Headset', isActive: true };
    const service = stubService({
      'GET /admin/arcade/session-types': { body: { data: [vr] } },
      'PATCH /admin/arcade/session-types/v1': { body: { data: vr } },
    });
    mount('/admin/arcade/session-types', <ArcadeSessionTypesView />);
    const row = (await screen.findByText('VR Session')).closest('tr')!;
    expect(row.textContent).toContain('Rs. 150.50/min');
    await userEvent.click(within(row).getByRole('button', { name: 'Edit VR Session' }));
    const dialog = screen.getByRole('dialog', { name: 'Edit Session Type' });
    expect((within(dialog).getByLabelText(/Rate \(Rs\.\) \*/) as HTMLInputElement).value).toBe('150.5');
    expect(within(dialog).getByText('Bill = minutes played × this rate')).toBeTruthy();
    await userEvent.click(within(dialog).getByRole('button', { name: 'Per Game' }));
    expect(within(dialog).getByText('Bill = a flat rate per session')).toBeTruthy();
    await userEvent.clear(within(dialog).getByLabelText('Description'));
    await userEvent.click(within(dialog).getByRole('button', { name: 'Save Changes' }));
    expect(await findToast('Session type updated')).toBeTruthy();
    expect(service.sent('PATCH /admin/arcade/session-types/v1')[0].body).toEqual({
      name: 'VR Session',
      billingMethod: 'per_game',
      rate: 150.5,
      description: null,
      isActive: true,
    });
  });

  it('shows each table by its status and quick-starts with no customer as null', async () => {
    signIn('admin');
    const board = {
      stats: { activeSessions: 1, availableTables: 1, occupiedTables: 1, todayRevenue: 1250 },
      tables: [
        { id: 't1', name: 'Table 1', tableNumber: 1, status: 'Available', notes: null, activeSession: null },
        { id: 't2', name: 'Table 2', tableNumber: 2, status: 'Occupied', notes: null, activeSession: { customerName: 'Walk-in Sam', startTime: new Date(Date.now() - 3725_000).toISOString() } },
        { id: 't3', name: 'Table 3', tableNumber: null, status: 'Maintenance', notes: null, activeSession: null },
      ],
    };
    const service = stubService({
      'GET /admin/snooker/dashboard': { body: { data: board } },
      'GET /admin/snooker/tables': { body: { data: [] } },
      'GET /admin/snooker/session-types': { body: { data: [] } },
      'GET /admin/snooker/sessions': { body: { data: [] } },
      'POST /admin/snooker/sessions/start': { status: 201, body: { data: {} } },
    });
    const { where } = mount('/admin/snooker/dashboard', <SnookerDashboardView />);
    const cards = await screen.findAllByTestId('table-card');
    expect(cards.map((c) => within(c).queryByRole('button')?.textContent ?? null)).toEqual(['Start Session', 'Manage Session', null]);
    expect(cards[1].textContent).toContain('Walk-in Sam1h 2m elapsed');
    expect(cards[2].textContent).toContain('Under maintenance');
    expect(screen.getByText("Today's Revenue").parentElement!.textContent).toContain('Rs. 1,250.00');
    await userEvent.click(within(cards[0]).getByRole('button', { name: 'Start Session' }));
    const dialog = screen.getByRole('dialog', { name: 'Start Session' });
    await userEvent.click(within(dialog).getByRole('button', { name: 'Start Session' }));
    expect(await findToast('Session started')).toBeTruthy();
    expect(service.sent('POST /admin/snooker/sessions/start')[0].body).toEqual({ tableId: 't1', customerName: null, notes: null });
    await userEvent.click(within(cards[1]).getByRole('button', { name: 'Manage Session' }));
    expect(where()).toBe('/admin/snooker/sessions');
  });
});
