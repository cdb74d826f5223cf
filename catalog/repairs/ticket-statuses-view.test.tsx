// TicketStatusesView against a stubbed service: the name filter, adding with
// a trimmed name and no colour, editing, and the service's reason when a
// status cannot be deleted.
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it } from 'vitest';
import { toast } from '../../core/feedback/toast';
import { stubService } from '../../core/session/testing/service-stub';
import TicketStatusesView from './TicketStatusesView';
import { findToast, mount, signIn } from './testing';

const received = { id: 's1', name: 'Received', color: '#3B82F6', isDefault: true, sortOrder: 0 };
const bench = { id: 's2', name: 'On Bench', color: null, isDefault: false, sortOrder: 1 };

afterEach(() => toast.dismiss());

describe('TicketStatusesView', { timeout: 20_000 }, () => {
  it('filters, adds, edits and reports why a status stays', async () => {
    signIn('admin');
    const service = stubService({
      'GET /admin/ticket-statuses': { body: { data: [received, bench] } },
      'POST /admin/ticket-statuses': { status: 201, body: { data: { ...bench, id: 's3', name: 'Ready' } } },
      'PATCH /admin/ticket-statuses/s2': { body: { data: bench } },
      'DELETE /admin/ticket-statuses/s1': { status: 409, body: { message: 'This status is used by 2 tickets; move them to another status first' } },
    });
    mount('/admin/ticket-statuses', <TicketStatusesView />);
    const row = (await screen.findByText('#3B82F6')).closest('tr')!;
    expect(within(row).getByLabelText('Default')).toBeTruthy();
    // A status without a colour takes the grey badge, with its dark form.
    const plain = screen.getByText('On Bench', { selector: '[data-status-badge]' });
    expect([plain.style.backgroundColor, plain.classList.contains('bg-gray-100'), plain.classList.contains('dark:bg-gray-800')]).toEqual(['', true, true]);

    await userEvent.type(screen.getByPlaceholderText('Search statuses...'), 'bench');
    await waitFor(() => expect(screen.queryByText('#3B82F6')).toBeNull());
    await userEvent.clear(screen.getByPlaceholderText('Search statuses...'));
    await userEvent.type(screen.getByPlaceholderText('Search statuses...'), 'zzz');
    expect(await screen.findByText('No statuses match your search.')).toBeTruthy();

    await userEvent.click(screen.getByRole('button', { name: /Add Status/ }));
    const dialog = screen.getByRole('dialog', { name: 'Add Status' });
    await userEvent.type(within(dialog).getByLabelText('Name *'), '  Ready  ');
    await userEvent.clear(within(dialog).getByLabelText('Sort Order'));
    await userEvent.type(within(dialog).getByLabelText('Sort Order'), '3');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    expect(await findToast('Status added')).toBeTruthy();
    expect(service.sent('POST /admin/ticket-statuses')[0].body).toEqual({ name: 'Ready', isDefault: false, sortOrder: 3 });

    await userEvent.clear(screen.getByPlaceholderText('Search statuses...'));
    await userEvent.click(await screen.findByRole('button', { name: 'Edit On Bench' }));
    const edit = screen.getByRole('dialog', { name: 'Edit Status' });
    await userEvent.type(within(edit).getByLabelText('Color'), '#F59E0B');
    await userEvent.click(within(edit).getByLabelText(/Is Default/));
    await userEvent.click(within(edit).getByRole('button', { name: 'Save' }));
    expect(await findToast('Status updated')).toBeTruthy();
    expect(service.sent('PATCH /admin/ticket-statuses/s2')[0].body).toEqual({ name: 'On Bench', color: '#F59E0B', isDefault: true, sortOrder: 1 });

    await userEvent.click(screen.getByRole('button', { name: 'Delete Received' }));
    const confirm = screen.getByRole('dialog', { name: 'Delete Ticket Status' });
    await userEvent.click(within(confirm).getByRole('button', { name: 'Delete' }));
    expect(await findToast('This status is used by 2 tickets; move them to another status first')).toBeTruthy();
  });
});
