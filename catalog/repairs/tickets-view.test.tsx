// TicketsView and its detail dialog against a stubbed service: default and
// defined statuses, the "Completed" rule, collecting capped at the estimate,
// assignment, deletion, CSV export, and what a technician sees.
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it } from 'vitest';
import { toast } from '../../core/feedback/toast';
import { stubService, type StubReply } from '../../core/session/testing/service-stub';
import { captureDownloads } from '../../core/test/downloads';
import TicketsView from './TicketsView';
import { findToast, mount, signIn } from './testing';
import type { RepairTicket } from './types';

const t1: RepairTicket = {
  id: '1',
  ticketNumber: 'TKT-000001',
  customerName: 'Ada Lane',
  customerPhone: '+15550100',
  deviceType: 'Phone',
  brand: 'Acme',
  model: 'X1',
  issue: 'Cracked screen',
  priority: 'Urgent',
  status: 'In Progress',
  estimatedCost: 100,
  advancePayment: 90,
  expectedCompletion: '2026-12-24T00:00:00Z',
  createdAt: '2026-12-18T10:00:00Z',
};
const t2: RepairTicket = { ...t1, id: '2', ticketNumber: 'TKT-000002', customerName: 'Bob Low', priority: 'Low', estimatedCost: 50, advancePayment: 49.995 };
const detail1 = { ...t1, lockType: 'pattern', lockCode: '0-1-2', products: [{ productId: '9', product: { name: 'Screen' }, quantity: 2, unitPrice: 40 }], miscCharges: [{ name: 'Labour', amount: 10, type: 'percentage' }] };

function open(answers: Record<string, StubReply | StubReply[]> = {}, role = 'admin') {
  signIn(role, role === 'technician' ? ['create_tickets', 'update_tickets'] : []);
  const service = stubService({
    'GET /admin/tickets': { body: { data: [t1, t2], total: 2 } },
    'GET /admin/tickets/1': { body: { data: detail1 } },
    'GET /admin/tickets/2': { body: { data: t2 } },
    'GET /admin/ticket-statuses': { body: { data: [] } },
    'GET /admin/staff': { body: { data: [{ id: '5', fullName: 'Theo Tech' }] } },
    'GET /admin/settings': { body: { data: { name: 'Fixers', phone: '', email: '', address: '', invoiceTerms: '' } } },
    'GET /admin/invoice-template': { body: { data: { config: {} } } },
    ...answers,
  });
  mount('/admin/tickets', <TicketsView />);
  return service;
}

const card = (number: string) => screen.getByText(number).closest('button')!;

afterEach(() => toast.dismiss());

describe('TicketsView', { timeout: 20_000 }, () => {
  const downloads = captureDownloads();

  it('lists tickets with the default statuses, filters, and exports the loaded page', async () => {
    const service = open();
    await screen.findByText('TKT-000001');
    expect(screen.getByRole('heading', { name: 'Repair Tickets' })).toBeTruthy();
    expect(screen.getByText('Showing 1–2 of 2 tickets')).toBeTruthy();
    const filter = screen.getByLabelText('Status filter');
    expect(within(filter).getAllByRole('option').map((o) => o.textContent)).toEqual([
      'All Status', 'New', 'In Progress', 'Waiting for Parts', 'Completed', 'Delivered', 'Cancelled',
    ]);
    expect(within(card('TKT-000001')).getByText('Due Date 2026-12-24')).toBeTruthy();

    await userEvent.selectOptions(filter, 'Delivered');
    await waitFor(() => expect(service.sent('GET /admin/tickets').at(-1)!.query.get('status')).toBe('Delivered'));
    const query = service.sent('GET /admin/tickets').at(-1)!.query;
    expect([query.get('page'), query.get('limit')]).toEqual(['1', '20']);

    // The priority filter works on the loaded page only.
    const before = service.sent('GET /admin/tickets').length;
    await userEvent.selectOptions(screen.getByLabelText('Priority filter'), 'Low');
    expect(screen.queryByText('TKT-000001')).toBeNull();
    expect(screen.getByText('TKT-000002')).toBeTruthy();
    expect(service.sent('GET /admin/tickets')).toHaveLength(before);

    await userEvent.click(screen.getByRole('button', { name: /Export/ }));
    const lines = (await downloads.blobs[0].text()).split('\r\n');
    expect(downloads.clicked[0].download).toBe('tickets.csv');
    expect(lines[0]).toBe('Ticket #,Customer,Phone,Device,Brand,Model,Issue,Priority,Status,Estimated Cost,Advance Paid');
    expect(lines[1]).toBe('TKT-000001,Ada Lane,+15550100,Phone,Acme,X1,Cracked screen,Urgent,In Progress,100,90');
    expect(lines).toHaveLength(3); // the loaded page, before the priority filter
  });

  it('uses the colours of defined statuses', async () => {
    open({ 'GET /admin/ticket-statuses': { body: { data: [{ id: 's1', name: 'In Progress', color: '#3B82F6', isDefault: true, sortOrder: 0 }] } } });
    await screen.findByText('TKT-000001');
    const badge = within(card('TKT-000001')).getByText('In Progress');
    expect(badge.style.backgroundColor).toBe('rgba(59, 130, 246, 0.094)');
    expect(badge.style.color).toBe('rgb(59, 130, 246)');
    expect(within(screen.getByLabelText('Status filter')).getAllByRole('option')).toHaveLength(2);
  });

  it('holds "Completed" while a balance is owed and caps a collection at the estimate', async () => {
    const service = open({ 'PATCH /admin/tickets/1': (r) => ({ body: { data: { ...detail1, ...(r.body as object) } } }) });
    await userEvent.click(await screen.findByText('TKT-000001'));
    const dialog = await screen.findByRole('dialog');
    expect(await within(dialog).findByText('Parts Used')).toBeTruthy();
    expect(within(dialog).getByText('Pattern Lock')).toBeTruthy();
    expect(within(dialog).getByText('$80.00', { selector: 'tfoot td' })).toBeTruthy();
    expect(within(dialog).getByText('$8.00', { selector: 'tfoot td' })).toBeTruthy();

    const completed = within(dialog).getByRole('button', { name: 'Completed' });
    expect(completed.getAttribute('title')).toBe('Outstanding balance $10.00 must be collected first');
    await userEvent.click(completed);
    expect(within(dialog).getByRole('alert').textContent).toBe('Cannot mark as Completed — outstanding balance of $10.00 must be collected first.');
    expect(service.sent('PATCH /admin/tickets/1')).toHaveLength(0);

    await userEvent.click(within(dialog).getByRole('button', { name: 'Collect Payment' }));
    await userEvent.type(within(dialog).getByLabelText('Payment amount'), '25');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Collect' }));
    await waitFor(() => expect(service.sent('PATCH /admin/tickets/1')).toHaveLength(1));
    expect(service.sent('PATCH /admin/tickets/1')[0].body).toEqual({ advancePayment: 100 });
    expect(await within(dialog).findByText('Fully Paid')).toBeTruthy();

    await userEvent.selectOptions(within(dialog).getByLabelText('Assigned To'), '5');
    await waitFor(() => expect(service.sent('PATCH /admin/tickets/1').at(-1)!.body).toEqual({ assignedUserId: '5' }));
  });

  it('lets a half-cent balance through and shows the service reason when a change fails', async () => {
    const service = open({ 'PATCH /admin/tickets/2': { status: 400, body: { message: 'Ticket is locked', field: 'status' } } });
    await userEvent.click(await screen.findByText('TKT-000002'));
    const dialog = await screen.findByRole('dialog');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Completed' }));
    await waitFor(() => expect(service.sent('PATCH /admin/tickets/2')[0].body).toEqual({ status: 'Completed' }));
    expect(await findToast('Ticket is locked')).toBeTruthy();
    expect(screen.getByRole('dialog')).toBeTruthy();
  });

  it('deletes after confirmation and reloads the list', async () => {
    const service = open({ 'DELETE /admin/tickets/1': { body: { data: { id: '1' } } } });
    await userEvent.click(await screen.findByText('TKT-000001'));
    const dialog = await screen.findByRole('dialog');
    await userEvent.click(within(dialog).getByRole('button', { name: /Delete Ticket/ }));
    const confirm = screen.getAllByRole('dialog').at(-1)!;
    expect(confirm.textContent).toContain('Are you sure you want to delete ticket #TKT-000001? This action cannot be undone.');
    const loads = service.sent('GET /admin/tickets').length;
    await userEvent.click(within(confirm).getByRole('button', { name: 'Delete' }));
    expect(await findToast('Ticket deleted')).toBeTruthy();
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(service.sent('GET /admin/tickets').length).toBeGreaterThan(loads);
  });

  it('shows a technician their tickets without status buttons, assignment or deletion', async () => {
    const service = open({}, 'technician');
    expect(await screen.findByRole('heading', { name: 'My Assigned Tickets' })).toBeTruthy();
    await userEvent.click(screen.getByText('TKT-000001'));
    const dialog = await screen.findByRole('dialog');
    await within(dialog).findByText('Parts Used');
    expect(within(dialog).queryByText('Update Status')).toBeNull();
    expect(within(dialog).queryByLabelText('Assigned To')).toBeNull();
    expect(within(dialog).getByText('Unassigned')).toBeTruthy();
    expect(within(dialog).queryByRole('button', { name: /Delete Ticket/ })).toBeNull();
    expect(within(dialog).queryByRole('button', { name: 'Collect Payment' })).toBeNull();
    expect(service.sent('GET /admin/staff')).toHaveLength(0);
  });

  it('refuses a user without the ticket code', async () => {
    signIn('staff', ['pos_sales']);
    stubService({});
    mount('/admin/tickets', <TicketsView />);
    expect(await screen.findByText('Access Denied')).toBeTruthy();
  });
});
