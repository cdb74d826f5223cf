// PosTerminalView against a stubbed service: scanning and Enter beyond the
// loaded catalogue, the checkout dialog's rules, and a sale from the request
// it sends to the cleared cart.
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { toast } from '../../core/feedback/toast';
import { stubService, type StubReply } from '../../core/session/testing/service-stub';
import PosTerminalView from './PosTerminalView';
import { findToast, mountSales, signIn } from './testing/mount';

const pen = { id: 'p1', name: 'Pen', price: 2.5, stock: '10', barcode: '111222', sku: 'PEN-1', minSellingPrice: 2 };
const ink = { id: 'p2', name: 'Ink', price: 10, stock: 0, barcode: '999888', sku: 'INK-9', taxRef: { name: 'VAT', percentage: 10 }, isTaxExcluded: true };
const hidden = { id: 'p3', name: 'Stapler', price: 7, stock: 4, barcode: '555000', sku: 'STP-5' };

function open(answers: Record<string, StubReply | StubReply[]> = {}, codes: string[] = []) {
  signIn({ permissionCodes: codes });
  const service = stubService({
    'GET /admin/products': (req) => {
      if (req.query.get('barcode') === hidden.barcode || req.query.get('sku') === hidden.sku) return { body: { data: [hidden] } };
      if (req.query.get('barcode') || req.query.get('sku') || req.query.get('search')) return { body: { data: [] } };
      return { body: { data: [pen, ink] } };
    },
    'GET /admin/settings': { body: { data: { name: 'Corner Shop', phone: '+923001112223' } } },
    'GET /admin/misc-charges': { body: { data: [{ id: 'c1', name: 'Service', amount: '10', type: 'percentage', isActive: true }, { id: 'c2', name: 'Old', amount: '1', type: 'fixed', isActive: false }] } },
    'GET /admin/invoice-template': { body: { data: {} } },
    'GET /admin/vendor/marketplace': { status: 500, body: {} },
    ...answers,
  });
  mountSales(<PosTerminalView />);
  return service;
}

/** Keys typed as a scanner does: a fast burst ended by Enter, outside any field. */
function scan(code: string) {
  act(() => {
    for (const key of code) fireEvent.keyDown(document.body, { key });
    fireEvent.keyDown(document.body, { key: 'Enter' });
  });
}

const lines = () => screen.queryAllByTestId('cart-line').map((line) => line.firstElementChild?.textContent);

afterEach(() => {
  toast.dismiss();
  localStorage.clear();
});

describe('PosTerminalView', () => {
  it('refuses a user without "pos_sales"', () => {
    open({}, ['view_orders']);
    expect(screen.getByText('Access Denied')).toBeTruthy();
  });

  it('adds scanned products, loaded or not, and names an unknown code', async () => {
    const service = open();
    await screen.findByRole('button', { name: 'Pen' });
    scan('111222');
    await findToast('Pen added to cart');
    scan('111222');
    await waitFor(() => expect(screen.getByLabelText('Quantity of Pen')).toHaveProperty('value', '2'));
    scan('555000');
    await findToast('Stapler added to cart');
    expect(service.sent('GET /admin/products').some((r) => r.query.get('barcode') === '555000')).toBe(true);
    scan('424242');
    await findToast('No product found for barcode: 424242');
    scan('12');
    expect(lines()).toEqual(['Pen', 'Stapler']);
  });

  it('adds by exact SKU on Enter in the search box, looking beyond the loaded catalogue', async () => {
    open();
    await screen.findByRole('button', { name: 'Pen' });
    const box = screen.getByPlaceholderText('Enter item name, SKU or scan barcode');
    await userEvent.type(box, 'STP-5{Enter}');
    await findToast('Stapler added to cart');
    await waitFor(() => expect((box as HTMLInputElement).value).toBe(''));
    expect(lines()).toEqual(['Stapler']);
  });

  it('shows an out-of-stock card as oversell and a vendor drawer with no vendors when the search finds nothing', async () => {
    const service = open();
    const card = await screen.findByRole('button', { name: 'Ink' });
    expect(within(card).getByText('0 (oversell)')).toBeTruthy();
    await userEvent.type(screen.getByPlaceholderText('Enter item name, SKU or scan barcode'), 'zzz');
    expect(await screen.findByText('No products found', {}, { timeout: 3000 })).toBeTruthy();
    expect(await screen.findByText('No vendors carry this product')).toBeTruthy();
    expect(service.sent('GET /admin/products').some((r) => r.query.get('search') === 'zzz')).toBe(true);
  });

  it('sells: dialog rules, one request with its key, the invoice window, and a cleared cart', async () => {
    let sold: unknown;
    const service = open({
      'POST /admin/pos/checkout': (req) => {
        sold = req.body;
        return { status: 201, body: { data: { id: 'o1', orderNumber: 'INV-00007', totalAmount: 28.88, paymentMethod: 'Cash', amountPaid: 20, balanceDue: 8.88 } } };
      },
    });
    const printed = { document: { open: vi.fn(), write: vi.fn(), close: vi.fn() }, focus: vi.fn() };
    const openWindow = vi.spyOn(window, 'open').mockReturnValue(printed as unknown as Window);
    await userEvent.click(await screen.findByRole('button', { name: 'Pen' }));
    await userEvent.click(screen.getByRole('button', { name: 'Pen' }));
    await userEvent.click(screen.getByRole('button', { name: 'Ink' }));
    await userEvent.selectOptions(screen.getByLabelText('Add fee'), 'c1');
    const totals = screen.getByTestId('cart-totals');
    // 2 × 2.50 + 10 = 15; VAT 10% of 10 = 1; service 10% of 15 = 1.50
    expect(within(totals).getByText('VAT (10%)')).toBeTruthy();
    expect(within(totals).getByText('$17.50')).toBeTruthy();

    await userEvent.click(screen.getByRole('button', { name: 'Checkout' }));
    const dialog = screen.getByRole('dialog', { name: 'Complete Order' });
    const complete = within(dialog).getByRole('button', { name: 'Complete Sale' });
    await userEvent.type(within(dialog).getByLabelText('Amount Received *'), '17');
    expect(complete).toHaveProperty('disabled', true);
    // A sale price under the floor blocks the sale in the dialog only.
    const price = within(dialog).getByLabelText('Sale price of Pen');
    await userEvent.clear(price);
    await userEvent.type(price, '1.5');
    fireEvent.blur(price);
    expect(within(dialog).getByText('prices modified')).toBeTruthy();
    expect(within(dialog).getByText('Min: $2.00')).toBeTruthy();
    await userEvent.clear(price);
    await userEvent.type(price, '4');
    fireEvent.blur(price);
    await userEvent.click(within(dialog).getByRole('switch'));
    await userEvent.type(within(dialog).getByLabelText('Amount Paying Now *'), '15');
    expect(within(dialog).getByText('Balance Due: $5.80')).toBeTruthy();
    await userEvent.click(complete);

    await findToast('Order completed successfully');
    const request = service.sent('POST /admin/pos/checkout')[0];
    expect(request.headers.get('Idempotency-Key')).toBeTruthy();
    expect(sold).toEqual({
      items: [
        { productId: 'p1', quantity: 2, unitPrice: 4 },
        { productId: 'p2', quantity: 1, unitPrice: 10 },
      ],
      paymentMethod: 'Cash',
      miscCharges: [{ name: 'Service', amount: 10, type: 'percentage' }],
      amountPaid: 15,
    });
    expect(openWindow).toHaveBeenCalled();
    expect(String(printed.document.write.mock.calls[0][0])).toContain('INV-00007');
    expect(screen.getByText('Cart is empty')).toBeTruthy();
    expect(service.sent('GET /admin/products').length).toBeGreaterThanOrEqual(2);
  });
});
