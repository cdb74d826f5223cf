// ProductsView against a stubbed service: the column choice, in-place edits,
// selection with export and bulk delete, the details panel with its label
// print, filters kept across paging, and access.
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { captureDownloads } from '../../core/test/downloads';
import ProductsView from './ProductsView';
import { findToast, mount, product, signIn, stubProducts } from './testing';

const rows = [
  product({ id: '1', name: 'Cable', sku: 'CBL-1', price: 5, stock: 2.5, lowStockThreshold: 3, barcode: '4006381333931' }),
  product({ id: '2', name: 'Charger', sku: 'CHG-1', price: 20 }),
  product({ id: '3', name: 'Case', price: 8, status: 'pending' }),
];

function open(user = {}, extra = {}) {
  signIn(user);
  const service = stubProducts(rows, extra);
  mount(<ProductsView />);
  return service;
}

const headers = () => screen.getAllByRole('columnheader').map((h) => h.textContent);

describe('ProductsView', () => {
  it('applies a saved column choice, ignoring unknown ids and appending new columns', async () => {
    localStorage.setItem('products-table-columns', JSON.stringify({ order: ['stock', 'gone', 'product', 'price'], hidden: ['price', 'id', 'sku', 'category', 'cost', 'supplier'] }));
    open();
    await screen.findByText('Cable');
    expect(headers()).toEqual(['', 'Stock', 'Product', 'Status', 'Actions']);
  });

  it('hides a column through the column manager and keeps the choice', async () => {
    open();
    await screen.findByText('Cable');
    await userEvent.click(screen.getByRole('button', { name: /Manage columns/ }));
    await userEvent.click(within(screen.getByRole('dialog', { name: 'Manage columns' })).getByLabelText('SKU'));
    await userEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(headers()).not.toContain('SKU');
    expect(JSON.parse(localStorage.getItem('products-table-columns')!).hidden).toEqual(['sku']);
  });

  it('saves an in-place edit as one field and reloads with the same filters; bad values send nothing', async () => {
    const service = open();
    await screen.findByText('Cable');
    await userEvent.selectOptions(screen.getByLabelText('Status filter'), 'active');
    await waitFor(() => expect(service.sent('GET /admin/products').at(-1)?.query.get('status')).toBe('active'));
    service.answer('PATCH /admin/products/2', { body: { data: rows[1] } });

    const cell = screen.getByText('$20.00');
    await userEvent.click(cell);
    const field = screen.getByLabelText('Edit value');
    await userEvent.clear(field);
    await userEvent.type(field, '12.5{Enter}');
    await waitFor(() => expect(service.sent('PATCH /admin/products/2')).toHaveLength(1));
    expect(service.sent('PATCH /admin/products/2')[0].body).toEqual({ price: 12.5 });
    await waitFor(() => expect(service.sent('GET /admin/products').at(-1)?.query.get('status')).toBe('active'));

    const stock = screen.getAllByText('2.5')[0];
    await userEvent.click(stock);
    const stockField = screen.getByLabelText('Edit value');
    await userEvent.clear(stockField);
    await userEvent.type(stockField, '-1{Enter}');
    await userEvent.click(screen.getByText('2.5'));
    await userEvent.clear(screen.getByLabelText('Edit value'));
    await userEvent.type(screen.getByLabelText('Edit value'), 'abc{Enter}');
    expect(service.calls.filter((c) => c.method === 'PATCH')).toHaveLength(1);
  });

  describe('with rows selected', () => {
    const downloads = captureDownloads();

    it('exports only the selected rows and deletes them in one request', async () => {
      const service = open({}, { 'DELETE /admin/products/bulk': { body: { data: { deleted: 3 } } } });
      await screen.findByText('Cable');
      await userEvent.click(screen.getByLabelText('Select all'));
      expect(screen.getByText('3 items selected')).toBeTruthy();

      await userEvent.click(screen.getByRole('button', { name: /Export \(3\)/ }));
      expect(downloads.clicked[0].download).toBe('products_selected_3.csv');
      const csv = await downloads.blobs[0].text();
      expect(csv.split('\r\n')).toHaveLength(4);
      expect(csv).toContain('Cable,CBL-1,4006381333931,,5,');

      await userEvent.click(screen.getByRole('button', { name: 'Delete 3' }));
      expect(screen.getByText('This will permanently delete 3 products. This cannot be undone.')).toBeTruthy();
      await userEvent.click(within(screen.getByRole('dialog', { name: 'Delete 3 Products' })).getByRole('button', { name: 'Delete' }));
      expect(await findToast('3 products deleted')).toBeTruthy();
      expect(service.sent('DELETE /admin/products/bulk')[0].body).toEqual({ ids: ['1', '2', '3'] });
      expect(screen.queryByText('3 items selected')).toBeNull();
    });
  });

  it('shows low stock in the details and prints the label in a window of its own', async () => {
    const written: string[] = [];
    const listeners = new Map<string, () => void>();
    const win = {
      document: { open: vi.fn(), write: (html: string) => written.push(html), close: vi.fn(), querySelector: () => null },
      addEventListener: (type: string, listener: () => void) => listeners.set(type, listener),
      print: vi.fn(),
      close: vi.fn(),
    };
    const openWindow = vi.spyOn(window, 'open').mockReturnValue(win as unknown as Window);
    open();
    await userEvent.click(await screen.findByRole('button', { name: 'Cable' }));
    const panel = screen.getByRole('dialog', { name: 'Product Details' });
    expect(within(panel).getByText('2.5 (Low Stock)').className).toContain('text-red-600');
    await userEvent.click(within(panel).getByRole('button', { name: /Print Label/ }));
    expect(openWindow).toHaveBeenCalledWith('', '_blank', 'width=520,height=420');
    expect(written[0]).toContain('<title>Barcode Label — Cable</title>');
    expect(written[0]).toContain('$5.00');
    expect(written[0]).toContain('onclick="window.print()"');
    expect(written[0]).not.toContain('<script'); // the page policy allows no inline script in it
    expect(win.print).toHaveBeenCalledTimes(1);
    listeners.get('afterprint')?.();
    expect(win.close).toHaveBeenCalledTimes(1);
  });

  it.each([
    { codes: ['product_barcode'], shown: true },
    { codes: [], shown: true },
    { codes: ['stock_alerts'], shown: false },
  ])('shows the barcode in the details for features $codes: $shown', async ({ codes, shown }) => {
    open({ businessPermissionCodes: codes });
    await userEvent.click(await screen.findByRole('button', { name: 'Cable' }));
    expect(!!screen.queryByRole('button', { name: /Print Label/ })).toBe(shown);
  });

  it('keeps the status filter when the page size changes', async () => {
    const service = open();
    await screen.findByText('Cable');
    await userEvent.selectOptions(screen.getByLabelText('Status filter'), 'inactive');
    await userEvent.selectOptions(screen.getByRole('combobox', { name: /rows per page/i }), '50');
    await waitFor(() => {
      const query = service.sent('GET /admin/products').at(-1)!.query;
      expect([query.get('limit'), query.get('status'), query.get('page')]).toEqual(['50', 'inactive', '1']);
    });
  });

  it('refuses a user without "manage_products"', () => {
    open({ role: 'staff', permissionCodes: ['pos_sales'] });
    expect(screen.getByText('Access Denied')).toBeTruthy();
  });
});
