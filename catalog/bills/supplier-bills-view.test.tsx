// SupplierBillsView against a stubbed service: the figures, the ageing list,
// the bill and payment dialogs' rules, and bulk deletion.
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { combineReducers, configureStore } from '@reduxjs/toolkit';
import { describe, expect, it } from 'vitest';
import { stubService } from '../../core/session/testing/service-stub';
import { renderWithStore } from '../../core/test/mount';
import SupplierBillsView, { outstandingOf } from './SupplierBillsView';
import { supplierBillsReducer, type SupplierBill } from './supplier-bills-store';

const bill = (id: string, status: string, amountDue: number, extra: Partial<SupplierBill> = {}): SupplierBill => ({
  id,
  billNumber: `BILL-00000${id}`,
  title: `Bill ${id}`,
  amount: 100,
  amountDue,
  issueDate: '2026-12-01',
  dueDate: '2026-12-31',
  supplier: null,
  notes: null,
  status,
  ...extra,
});

function open(bills: SupplierBill[], agingBills = 0) {
  const service = stubService({
    'GET /admin/supplier-bills': { body: { data: bills } },
    'GET /admin/supplier-bills/aging': {
      body: {
        data: {
          totalOutstanding: 150,
          summary: [{ label: 'Current', amount: 150 }, { label: '1-30 days', amount: 0 }],
          bills: Array.from({ length: agingBills }, (_, i) => ({ id: `a${i}`, billNumber: `A-${i}`, title: 'Rent', supplier: 'Wires Ltd', daysOverdue: i, outstanding: 10 })),
        },
      },
    },
    'GET /admin/suppliers': { body: { data: [{ id: 's1', name: 'Wires Ltd' }] } },
  });
  const store = configureStore({ reducer: { admin: combineReducers({ supplierBills: supplierBillsReducer }) } });
  renderWithStore(<SupplierBillsView />, store);
  return service;
}

const figure = (label: string) =>
  screen.getAllByTestId('bill-figure').find((tile) => tile.firstElementChild?.textContent === label)?.lastElementChild?.textContent;

describe('SupplierBillsView', () => {
  it('sums the outstanding amounts of unpaid bills only and lists the first 10 ageing bills', async () => {
    expect(outstandingOf([bill('1', 'Paid', 40), bill('2', 'Partial', 60.5), bill('3', 'Overdue', 100)])).toBe(160.5);
    const service = open([bill('1', 'Paid', 40), bill('2', 'Partial', 60.5), bill('3', 'Overdue', 100)], 12);
    await screen.findByText('BILL-000003');
    expect([figure('Total Bills'), figure('Outstanding'), figure('Overdue'), figure('Paid This Period')]).toEqual(['3', '$160.50', '1', '1']);
    // "All Time" loads from 1970-01-01.
    expect(service.sent('GET /admin/supplier-bills')[0].query.get('from')).toBe('1970-01-01');
    await userEvent.click(screen.getByRole('button', { name: /AP Aging Summary — \$150.00 outstanding/ }));
    expect(screen.getAllByTestId('aging-bill')).toHaveLength(10);
    expect(screen.getByText('Current', { selector: 'span' })).toBeTruthy();
    expect(screen.getByText('5d overdue')).toBeTruthy();
  });

  it('saves a bill only with a due date, and starts a payment at the outstanding amount', async () => {
    const service = open([bill('2', 'Partial', 60.5)]);
    service.answer('POST /admin/supplier-bills', { status: 201, body: { data: bill('9', 'Pending', 12.5, { title: 'Internet' }) } });
    service.answer('POST /admin/supplier-bills/2/payments', { body: { data: bill('2', 'Paid', 0) } });
    await screen.findByText('BILL-000002');

    await userEvent.click(screen.getByRole('button', { name: /New Bill/ }));
    const dialog = screen.getByRole('dialog', { name: 'New Supplier Bill' });
    const [issue, due] = within(dialog).getAllByDisplayValue(/^(\d{4}-\d{2}-\d{2})?$/).filter((input) => (input as HTMLInputElement).type === 'date');
    expect((issue as HTMLInputElement).value).toMatch(/^\d{4}-\d{2}-\d{2}$/);
    expect((due as HTMLInputElement).value).toBe('');
    await userEvent.type(within(dialog).getByPlaceholderText('e.g. Internet Bill June'), 'Internet');
    await userEvent.type(within(dialog).getByPlaceholderText('0.00'), '12.50');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    expect(service.sent('POST /admin/supplier-bills')).toHaveLength(0);
    await userEvent.type(due, '2027-01-31');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(service.sent('POST /admin/supplier-bills')).toHaveLength(1));
    expect(service.sent('POST /admin/supplier-bills')[0].body).toMatchObject({ title: 'Internet', amount: 12.5, dueDate: '2027-01-31', supplierId: '' });
    expect(await screen.findByText('BILL-000009')).toBeTruthy();

    await userEvent.click(screen.getByRole('button', { name: 'Actions for BILL-000002' }));
    await userEvent.click(screen.getByRole('menuitem', { name: 'Record Payment' }));
    const payment = screen.getByRole('dialog', { name: 'Record Payment — Bill 2' });
    expect(within(payment).getByDisplayValue('60.5')).toBeTruthy();
    await userEvent.click(within(payment).getByRole('button', { name: 'Record Payment' }));
    await waitFor(() => expect(service.sent('POST /admin/supplier-bills/2/payments')).toHaveLength(1));
    expect(service.sent('POST /admin/supplier-bills/2/payments')[0].body).toMatchObject({ amount: 60.5, paymentMethod: 'Cash' });
    // The ageing summary is reloaded after each change.
    await waitFor(() => expect(service.sent('GET /admin/supplier-bills/aging').length).toBeGreaterThanOrEqual(3));
  });

  it.each([
    {
      what: 'a new bill',
      start: async () => userEvent.click(screen.getByRole('button', { name: /New Bill/ })),
      dialog: 'New Supplier Bill',
      key: 'POST /admin/supplier-bills',
      fill: async (dialog: HTMLElement) => {
        await userEvent.type(within(dialog).getByPlaceholderText('e.g. Internet Bill June'), 'Internet');
        await userEvent.type(within(dialog).getByPlaceholderText('0.00'), '12.50');
        const due = within(dialog).getAllByDisplayValue('').find((input) => (input as HTMLInputElement).type === 'date')!;
        await userEvent.type(due, '2027-01-31');
      },
      kept: 'Internet',
      button: 'Save',
    },
    {
      what: 'an edited bill',
      start: async () => {
        await userEvent.click(screen.getByRole('button', { name: 'Actions for BILL-000002' }));
        await userEvent.click(screen.getByRole('menuitem', { name: 'Edit' }));
      },
      dialog: 'Edit Bill',
      key: 'PATCH /admin/supplier-bills/2',
      fill: async (dialog: HTMLElement) => {
        const title = within(dialog).getByPlaceholderText('e.g. Internet Bill June');
        await userEvent.clear(title);
        await userEvent.type(title, 'Rent June');
      },
      kept: 'Rent June',
      button: 'Save',
    },
    {
      what: 'a payment',
      start: async () => {
        await userEvent.click(screen.getByRole('button', { name: 'Actions for BILL-000002' }));
        await userEvent.click(screen.getByRole('menuitem', { name: 'Record Payment' }));
      },
      dialog: 'Record Payment — Bill 2',
      key: 'POST /admin/supplier-bills/2/payments',
      fill: async (dialog: HTMLElement) => {
        await userEvent.type(within(dialog).getByRole('textbox', { name: 'Notes' }), 'cheque 114');
      },
      kept: 'cheque 114',
      button: 'Record Payment',
    },
  ])('keeps the dialog of $what open with what was typed and the service message when it is refused', async ({ start, dialog: name, key, fill, kept, button }) => {
    const service = open([bill('2', 'Partial', 60.5)]);
    service.answer(key, { status: 400, body: { message: 'amount must be at most the outstanding amount' } });
    await screen.findByText('BILL-000002');
    await start();
    const dialog = screen.getByRole('dialog', { name });
    await fill(dialog);
    await userEvent.click(within(dialog).getByRole('button', { name: button }));
    expect(await within(dialog).findByRole('alert')).toHaveProperty('textContent', 'amount must be at most the outstanding amount');
    expect(service.sent(key)).toHaveLength(1);
    expect(screen.getByRole('dialog', { name })).toBe(dialog);
    expect(within(dialog).getByDisplayValue(kept)).toBeTruthy();
  });

  it('deletes the selected bills and reports the count', async () => {
    const service = open([bill('1', 'Pending', 100), bill('2', 'Pending', 100)]);
    service.answer('DELETE /admin/supplier-bills/bulk', { body: { data: { deleted: 2 } } });
    await screen.findByText('BILL-000001');
    for (const box of screen.getAllByRole('checkbox').slice(1)) await userEvent.click(box);
    await userEvent.click(screen.getByRole('button', { name: 'Delete 2' }));
    expect(screen.getByText('This will permanently delete 2 supplier bills. This cannot be undone.')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: /^Delete$/ }));
    expect(await screen.findByText('2 bills deleted')).toBeTruthy();
    expect(service.sent('DELETE /admin/supplier-bills/bulk')[0].body).toEqual({ ids: ['1', '2'] });
  });
});
