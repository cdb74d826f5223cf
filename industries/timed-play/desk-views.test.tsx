// The desks' views against a stubbed service: setup bodies (an empty number
// is null), the start dialog refusing the same player twice without a
// request, the detail's split and the pick-winner preview, and the arcade
// checkout printing its invoice with the returned number.
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { toast } from '../../core/feedback/toast';
import { stubService } from '../../core/session/testing/service-stub';
import ArcadeSessionsView from './ArcadeSessionsView';
import SnookerSessionsView from './SnookerSessionsView';
import SnookerTablesView from './views/SnookerTablesView';
import { findToast, mount, signIn } from './testing/mount';

afterEach(() => {
  toast.dismiss();
  vi.restoreAllMocks();
});

const table = { id: 't1', name: 'Table 1', tableNumber: 1, status: 'Available', notes: null };
const frame = { id: 'g1', name: 'Frame', billingMethod: 'per_game', rate: 500, description: null, isActive: true };
const alice = { id: 'c1', name: 'Alice Moss', phone: '0300' };

const game = {
  id: 's1',
  table: { id: 't1', name: 'Table 1' },
  gameTypeName: 'Frame',
  sessionFee: 500,
  player1Name: 'Alice',
  player2Name: 'Bob',
  customerName: null,
  startTime: '2026-12-19T10:00:00.000Z',
  endTime: null,
  durationMinutes: 0,
  status: 'Active',
  winner: null,
  player1Paid: false,
  player2Paid: false,
  totalAmount: 830,
  items: [{ id: 'i1', itemType: 'product', playerSide: 'player1', productName: 'Cola', quantity: 2, unitPrice: 150, totalPrice: 300, taxAmount: 30 }],
};

describe('timed play views', { timeout: 30_000 }, () => {
  it('saves a table with an empty number as null and shows no number line', async () => {
    signIn('admin');
    const service = stubService({
      'GET /admin/snooker/tables': [{ body: { data: [] } }, { body: { data: [{ ...table, tableNumber: null, name: 'Corner' }] } }],
      'POST /admin/snooker/tables': { status: 201, body: { data: {} } },
    });
    mount('/admin/snooker/tables', <SnookerTablesView />);
    expect(await screen.findByText('No tables yet. Add your first snooker table.')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: /Add Table/ }));
    const dialog = screen.getByRole('dialog', { name: 'Add Table' });
    expect(within(dialog).getByRole('button', { name: 'Add Table' }).hasAttribute('disabled')).toBe(true);
    await userEvent.type(within(dialog).getByLabelText('Table Name *'), '  Corner ');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Add Table' }));
    expect(await findToast('Table added')).toBeTruthy();
    expect(service.sent('POST /admin/snooker/tables')[0].body).toEqual({ name: 'Corner', tableNumber: null, status: 'Available', notes: null });
    const row = (await screen.findByText('Corner')).closest('tr')!;
    expect(row.textContent).not.toContain('#');
  });

  it('refuses the same customer as both players without asking the service', async () => {
    signIn('admin');
    const service = stubService({
      'GET /admin/snooker/sessions': { body: { data: [] } },
      'GET /admin/snooker/tables': { body: { data: [table] } },
      'GET /admin/snooker/session-types': { body: { data: [frame] } },
      'GET /admin/customers': { body: { data: { items: [alice] } } },
    });
    mount('/admin/snooker/sessions', <SnookerSessionsView />);
    const start = await screen.findByRole('button', { name: /Start Session/ });
    await waitFor(() => expect(start.hasAttribute('disabled')).toBe(false));
    await userEvent.click(start);
    const dialog = screen.getByRole('dialog', { name: 'Start New Session' });
    expect((within(dialog).getByLabelText('Table *') as HTMLSelectElement).value).toBe('t1');
    expect(within(dialog).getByRole('option', { name: 'Frame — Rs. 500.00' })).toBeTruthy();
    for (const picker of ['player1-picker', 'player2-picker']) {
      await userEvent.type(within(within(dialog).getByTestId(picker)).getByRole('textbox'), 'ali');
      await userEvent.click(await within(dialog).findByRole('option', { name: /Alice Moss/ }));
    }
    await userEvent.click(within(dialog).getByRole('button', { name: 'Start Session' }));
    expect(await findToast('Player 1 and Player 2 must be different')).toBeTruthy();
    expect(service.sent('POST /admin/snooker/sessions/start')).toHaveLength(0);
    expect(service.sent('GET /admin/customers')[0].query.get('limit')).toBe('8');
  });

  it('previews the shares when a winner is picked and closes with that winner', async () => {
    signIn('admin');
    const closed = { ...game, status: 'Completed', winner: 'player2', player2Paid: true, durationMinutes: 45 };
    const service = stubService({
      'GET /admin/snooker/sessions': { body: { data: [game] } },
      'GET /admin/snooker/tables': { body: { data: [{ ...table, status: 'Occupied' }] } },
      'GET /admin/snooker/session-types': { body: { data: [frame] } },
      'GET /admin/snooker/sessions/s1': [{ body: { data: game } }, { body: { data: closed } }],
      'POST /admin/snooker/sessions/s1/close': { body: { data: closed } },
    });
    mount('/admin/snooker/sessions', <SnookerSessionsView />);
    await userEvent.click(await screen.findByRole('button', { name: 'Manage' }));
    const detail = await screen.findByRole('dialog', { name: 'Table 1 — Alice vs Bob' });
    expect(within(detail).getByTestId('player1-box').textContent).toContain('1 product · Rs. 330.00');
    expect(within(detail).getByTestId('bill-summary').textContent).toMatch(/Game Fee \(Frame\)Rs\. 500\.00.*Alice productsRs\. 300\.00.*TaxRs\. 30\.00.*TotalRs\. 830\.00/);
    await userEvent.click(within(detail).getByRole('button', { name: 'Close Session & Pick Winner' }));
    const pick = screen.getByRole('dialog', { name: 'Close Session — Pick Winner' });
    await userEvent.click(within(pick).getByRole('button', { name: /Bob/ }));
    expect(within(pick).getByTestId('winner-preview').textContent).toBe('Alice · LoserRs. 830.00Bob · WinnerRs. 0.00');
    await userEvent.click(within(pick).getByRole('button', { name: 'Close & Finalize Bills' }));
    expect(await findToast('Session closed')).toBeTruthy();
    expect(service.sent('POST /admin/snooker/sessions/s1/close')[0].body).toEqual({ winner: 'player2' });
  });

  it('ends an arcade session, collects it and prints the invoice with the returned number', async () => {
    signIn('admin');
    const active = { id: 'a1', table: { id: 'st1', name: 'PS5 Station 1' }, customerName: 'Alice Moss', startTime: new Date(Date.now() - 75_000).toISOString(), endTime: null, durationMinutes: 0, status: 'Active', sessionCharge: 0, itemsTotal: 300, taxAmount: 0, totalAmount: 300, items: [{ id: 'i1', itemType: 'product', productName: 'Cola', quantity: 2, unitPrice: 150, totalPrice: 300 }] };
    const ended = { ...active, status: 'Completed', durationMinutes: 90, sessionCharge: 600, taxAmount: 30, totalAmount: 930 };
    const written: string[] = [];
    vi.spyOn(window, 'open').mockImplementation(() => ({ document: { open() {}, write: (h: string) => written.push(h), close() {} } }) as unknown as Window);
    const service = stubService({
      'GET /admin/arcade/sessions': [{ body: { data: [active] } }, { body: { data: [ended] } }],
      'GET /admin/arcade/stations': { body: { data: [] } },
      'GET /admin/arcade/session-types': { body: { data: [] } },
      'GET /admin/arcade/dashboard': { body: { data: { stats: { activeSessions: 1, availableTables: 0, todayRevenue: 0 } } } },
      'GET /admin/settings': { body: { data: { name: 'Pixel Arcade', phone: '', email: '', address: '', logoUrl: null, invoiceTerms: null } } },
      'GET /admin/invoice-template': { body: { data: { config: {} } } },
      'POST /admin/arcade/sessions/a1/close': { body: { data: ended } },
      'POST /admin/arcade/sessions/a1/checkout': { status: 201, body: { data: { orderNumber: 'INV-00042' } } },
    });
    mount('/admin/arcade/sessions', <ArcadeSessionsView />);
    expect((await screen.findByRole('button', { name: /Start Session/ })).hasAttribute('disabled')).toBe(true);
    await userEvent.click(await screen.findByRole('button', { name: 'Manage' }));
    const dialog = screen.getByRole('dialog', { name: 'Manage Session — PS5 Station 1' });
    expect(within(dialog).getByText(/^1m 1\ds$/)).toBeTruthy();
    await userEvent.click(within(dialog).getByRole('button', { name: 'End Session' }));
    expect(await findToast('Session closed — ready for checkout')).toBeTruthy();
    const collect = await within(dialog).findByRole('button', { name: 'Collect Rs. 930.00' });
    expect(within(dialog).getByTestId('arcade-bill').textContent).toContain('TaxRs. 30.00');
    await userEvent.selectOptions(within(dialog).getByLabelText('Payment Method'), 'Bank Transfer');
    await userEvent.click(collect);
    expect(await findToast('Payment collected')).toBeTruthy();
    const sent = service.sent('POST /admin/arcade/sessions/a1/checkout')[0];
    expect(sent.body).toEqual({ paymentMethod: 'Bank Transfer' });
    expect(sent.headers.get('Idempotency-Key')).toMatch(/^arcade-a1-/);
    const doc = new DOMParser().parseFromString(written[0], 'text/html');
    expect(doc.title).toBe('Invoice INV-00042');
    const lines = [...doc.querySelectorAll('[data-part="line"]')].map((l) => l.textContent);
    expect(lines[0]).toContain('Session Charge (90.00 min)');
    expect(lines).toHaveLength(3);
    expect(doc.querySelector('[data-part="total"]')?.textContent).toContain('930.00');
  });
});
