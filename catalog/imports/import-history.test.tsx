// The import history menu: loading a module's batches on opening, the empty
// state, and deleting a batch after confirmation.
import { describe, expect, it, vi } from 'vitest';
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { stubService } from '../../core/session/testing/service-stub';
import { ImportHistoryDropdown } from './ImportHistoryDropdown';
import { findToast, mount } from './testing/mount';

const batch = { id: '7', filename: 'stock.xlsx', rowCount: 3, createdAt: '2026-01-05T10:30:00.000Z', module: 'products' };
const unnamed = { id: '8', filename: null, rowCount: 1, createdAt: '2026-01-06T10:30:00.000Z', module: 'products' };

describe('ImportHistoryDropdown', () => {
  it('loads the module batches each time it opens', async () => {
    const service = stubService({ 'GET /admin/import-batches': [{ body: { data: [] } }, { body: { data: [batch, unnamed] } }] });
    mount(<ImportHistoryDropdown module="products" />);
    await userEvent.click(screen.getByRole('button', { name: 'History' }));
    expect(await screen.findByText('No imports yet.')).toBeTruthy();
    expect(screen.getByText('0 batches')).toBeTruthy();

    await userEvent.click(screen.getByRole('button', { name: 'History' }));
    await userEvent.click(screen.getByRole('button', { name: 'History' }));
    const menu = await screen.findByRole('menu', { name: 'Import History' });
    expect(await within(menu).findByText('stock.xlsx')).toBeTruthy();
    expect(within(menu).getByText('products import')).toBeTruthy();
    expect(within(menu).getByText('2 batches')).toBeTruthy();
    expect(within(menu).getByText(/^3 rows · /)).toBeTruthy();
    expect(within(menu).getByText(/^1 row · /)).toBeTruthy();
    expect(within(menu).getByText('Deleting a batch removes all records from that import.')).toBeTruthy();
    const sent = service.sent('GET /admin/import-batches');
    expect(sent).toHaveLength(2);
    expect(sent.every((call) => call.query.get('module') === 'products')).toBe(true);
  });

  it('deletes a batch after confirmation and runs the view action', async () => {
    const service = stubService({
      'GET /admin/import-batches': [{ body: { data: [batch] } }, { body: { data: [] } }],
      'DELETE /admin/import-batches/7': { body: { data: { id: '7', deleted: 3 } } },
    });
    const onDeleted = vi.fn();
    mount(<ImportHistoryDropdown module="products" onDeleted={onDeleted} />);
    await userEvent.click(screen.getByRole('button', { name: 'History' }));
    await userEvent.click(await screen.findByRole('button', { name: 'Delete' }));
    const dialog = screen.getByRole('dialog', { name: 'Delete Import Batch' });
    expect(within(dialog).getByText('This will soft-delete all 3 records imported in this batch.')).toBeTruthy();
    await userEvent.click(within(dialog).getByRole('button', { name: 'Delete' }));

    expect(await findToast('Import batch deleted — 3 records removed')).toBeTruthy();
    expect(service.sent('DELETE /admin/import-batches/7')).toHaveLength(1);
    expect(onDeleted).toHaveBeenCalledTimes(1);
    await waitFor(() => expect(service.sent('GET /admin/import-batches')).toHaveLength(2));
    expect(await screen.findByText('No imports yet.')).toBeTruthy();
  });

  it("lists one project's imports with the rows each refused", async () => {
    const partial = { ...batch, id: '9', module: 'sales', filename: 'june.csv', rowCount: 2, errorCount: 3, projectId: '4',
      errors: [{ row: 2, field: 'amount', message: 'amount must be a number' }, { row: 5, field: 'incomeDate', message: 'incomeDate must be a date' }] };
    const service = stubService({ 'GET /admin/import-batches': { body: { data: [partial] } } });
    mount(<ImportHistoryDropdown module="sales" projectId="4" />);
    await userEvent.click(screen.getByRole('button', { name: 'History' }));
    const menu = await screen.findByRole('menu', { name: 'Import History' });
    await userEvent.click(await within(menu).findByText('3 rows skipped'));
    expect(within(menu).getByText('Row 2: amount must be a number')).toBeTruthy();
    expect(within(menu).getByText('and 1 more')).toBeTruthy();
    const [call] = service.sent('GET /admin/import-batches');
    expect([call.query.get('module'), call.query.get('projectId')]).toEqual(['sales', '4']);
  });

  it('tells when a deletion fails', async () => {
    stubService({
      'GET /admin/import-batches': { body: { data: [batch] } },
      'DELETE /admin/import-batches/7': { status: 500, body: { message: 'boom' } },
    });
    const onDeleted = vi.fn();
    mount(<ImportHistoryDropdown module="products" onDeleted={onDeleted} />);
    await userEvent.click(screen.getByRole('button', { name: 'History' }));
    await userEvent.click(await screen.findByRole('button', { name: 'Delete' }));
    await userEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Delete' }));
    expect(await findToast('Failed to delete import batch')).toBeTruthy();
    expect(onDeleted).not.toHaveBeenCalled();
  });
});
