// The customer choices of forms: matching, the free-text name field with its
// suggestions, and adding a customer (a refusal keeps the dialog open).
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { configureStore } from '@reduxjs/toolkit';
import { stubService } from '../session/testing/service-stub';
import { findToast, renderWithStore } from '../test/mount';
import { CustomerNameField, CustomerPicker, matchCustomers, type PickableCustomer } from './CustomerPicker';

const book: PickableCustomer[] = [
  { id: '1', name: 'Amina Khan', phone: '+923001112233' },
  { id: '2', name: 'Bilal Ahmed', phone: null },
  { id: '3', name: 'Khalid Noor', phone: '+923004445566' },
];

function mount(ui: React.ReactNode) {
  localStorage.setItem('pos_access_token', 'tok');
  return renderWithStore(ui, configureStore({ reducer: { none: () => null } }));
}

function NameField({ reload, customers = book }: { reload: () => unknown; customers?: PickableCustomer[] }) {
  const [name, setName] = useState('');
  return (
    <>
      <label htmlFor="c">Customer</label>
      <CustomerNameField id="c" value={name} onChange={setName} customers={customers} reload={reload} />
      <output>{`chosen:${name}`}</output>
    </>
  );
}

describe('matchCustomers', () => {
  it.each([
    ['kh', 8, true, ['1', '3']],
    ['KH', 1, true, ['1']],
    ['4445', 8, true, ['3']],
    ['4445', 8, false, []],
    ['   ', 8, true, []],
  ])('"%s" (at most %d, phones %s)', (text, limit, byPhone, ids) => {
    expect(matchCustomers(book, text, limit, byPhone).map((c) => c.id)).toEqual(ids);
  });
});

describe('CustomerNameField', () => {
  it('suggests customers by name with their phone, at most twenty, and keeps free text', async () => {
    const many = Array.from({ length: 25 }, (_, i) => ({ id: String(i), name: `Shop ${i}`, phone: null }));
    mount(<NameField reload={() => undefined} customers={[...book, ...many]} />);
    const field = screen.getByLabelText('Customer');
    await userEvent.type(field, 'shop');
    expect(within(screen.getByRole('list', { name: 'Customers' })).getAllByRole('button')).toHaveLength(20);
    await userEvent.clear(field);
    await userEvent.type(field, 'amina');
    await userEvent.click(screen.getByRole('button', { name: 'Amina Khan — +923001112233' }));
    expect(screen.getByText('chosen:Amina Khan')).toBeTruthy();
    await userEvent.clear(field);
    await userEvent.type(field, 'Walk-in buyer');
    expect(screen.getByText('No customers found')).toBeTruthy();
    expect(screen.getByText('chosen:Walk-in buyer')).toBeTruthy();
  });

  it('adds a new customer from the typed name; a refusal keeps the dialog and says why', async () => {
    const service = stubService({
      'POST /admin/customers': [
        { status: 409, body: { message: 'A customer with this phone already exists' } },
        { status: 201, body: { data: { id: '9', name: 'Zara Malik', phone: null } } },
      ],
    });
    const reload = vi.fn();
    mount(<NameField reload={reload} />);
    await userEvent.type(screen.getByLabelText('Customer'), 'Zara');
    await userEvent.click(screen.getByTitle('Add new customer'));
    const dialog = screen.getByRole('dialog', { name: 'Add New Customer' });
    const name = within(dialog).getByLabelText('Name *');
    expect((name as HTMLInputElement).value).toBe('Zara');
    await userEvent.type(name, ' Malik');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Add Customer' }));
    expect(await findToast('A customer with this phone already exists')).toBeTruthy();
    expect(screen.getByRole('dialog', { name: 'Add New Customer' })).toBeTruthy();
    expect(reload).not.toHaveBeenCalled();

    await userEvent.click(within(dialog).getByRole('button', { name: 'Add Customer' }));
    expect(await findToast('Customer added')).toBeTruthy();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByText('chosen:Zara Malik')).toBeTruthy();
    expect(reload).toHaveBeenCalledTimes(1);
    expect(service.sent('POST /admin/customers').map((c) => c.body)).toEqual([{ name: 'Zara Malik' }, { name: 'Zara Malik' }]);
  });
});

describe('CustomerPicker', () => {
  it('chooses one customer, clears it, and chooses a customer it added', async () => {
    stubService({ 'POST /admin/customers': { status: 201, body: { data: { id: '9', name: 'Zara Malik' } } } });
    const onChange = vi.fn();
    mount(<CustomerPicker label="Tenant" placeholder="Search" customers={book} reload={() => undefined} value={null} onChange={onChange} />);
    await userEvent.type(screen.getByLabelText('Tenant'), '445');
    await userEvent.click(screen.getByRole('button', { name: 'Khalid Noor — +923004445566' }));
    expect(onChange).toHaveBeenLastCalledWith({ id: '3', name: 'Khalid Noor' });
    await userEvent.click(screen.getByRole('button', { name: 'Add new customer' }));
    await userEvent.type(within(screen.getByRole('dialog')).getByLabelText('Name *'), 'Zara Malik');
    await userEvent.click(screen.getByRole('button', { name: 'Add Customer' }));
    await findToast('Customer added');
    expect(onChange).toHaveBeenLastCalledWith({ id: '9', name: 'Zara Malik' });
  });
});
