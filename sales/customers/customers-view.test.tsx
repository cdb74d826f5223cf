// CustomersView against a stubbed service: paging and server search, the
// totals in dollars or the business currency, adding with the phone rule,
// bulk deletion, CSV export, and the import of a CSV with per-row issues.
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it } from 'vitest';
import { Provider } from 'react-redux';
import { combineReducers, configureStore } from '@reduxjs/toolkit';
import { ToastArea } from '../../core/feedback/ToastArea';
import { ThemeProvider } from '../../core/theme/theme-context';
import { toast } from '../../core/feedback/toast';
import { authReducer } from '../../core/session/auth-store';
import { stubService, type StubReply } from '../../core/session/testing/service-stub';
import { captureDownloads } from '../../core/test/downloads';
import { importBatchesReducer } from '../../catalog/imports/import-batches-store';
import { CurrencyContext, currencyValue } from '../settings/CurrencyContext';
import CustomersView from './CustomersView';
import { customersFromCells } from './customer-import';
import { customersReducer } from './customers-store';

const ada = { id: 'c1aaaaaaaaaa', customerId: null, name: 'Ada Lane', phone: '+15550102000', email: 'ada@x.test', joinedDate: '2025-01-02', totalOrders: 3, totalSpent: '1250.5', totalSpentUSD: 0, totalTickets: 1 };
const bob = { id: 'c2bbbbbbbbbb', customerId: 'C-9', name: 'Bob Dollar', phone: null, email: null, joinedDate: null, totalOrders: 1, totalSpent: '0', totalSpentUSD: 12.5, totalTickets: 0 };

// The sheet connection's own behaviour is tested with it; here it only needs its state.
const sheetsState = {
  oauthConnected: false, oauthEmail: null, oauthStatusLoading: false, spreadsheets: [], spreadsheetsLoading: false, tabs: [],
  tabsLoading: false, connections: [], connectionLoading: false, moduleConnection: null, moduleConnectionLoading: false,
  saving: false, syncing: false, error: null,
};
const googleSheetsReducer = (state = sheetsState) => state;

function openView(answers: Record<string, StubReply | StubReply[]> = {}, codes: string[] = []) {
  localStorage.setItem('pos_access_token', 'tok');
  localStorage.setItem('pos_user', JSON.stringify({ id: 'u1', name: 'Owner', email: 'o@x.test', role: 'admin', permissionCodes: codes, businessPermissionCodes: [] }));
  const service = stubService({
    'GET /admin/customers': { body: { data: [ada, bob], total: 2 } },
    'GET /admin/google-sheets/status': { body: { data: { connected: false } } },
    'GET /admin/google-sheets/module-connections/customers': { body: { data: null } },
    ...answers,
  });
  const store = configureStore({
    reducer: {
      auth: authReducer,
      admin: combineReducers({ customers: customersReducer, importBatches: importBatchesReducer, googleSheets: googleSheetsReducer }),
    },
  });
  render(
    <Provider store={store}>
      <ThemeProvider>
        <CurrencyContext.Provider value={currencyValue('PKR')}>
          <CustomersView />
          <ToastArea />
        </CurrencyContext.Provider>
      </ThemeProvider>
    </Provider>,
  );
  return service;
}

const findToast = (text: string) => screen.findByText(text, { selector: '[data-sonner-toast] *' });
const rowOf = (name: string) => screen.getByText(name).closest('tr')!;

afterEach(() => toast.dismiss());

describe('CustomersView', { timeout: 20_000 }, () => {
  it('loads pages with a server search and shows totals in dollars or the business currency', async () => {
    const service = openView();
    await screen.findByText('Ada Lane');
    expect(within(rowOf('Ada Lane')).getByText('Rs1,250.50')).toBeTruthy();
    expect(within(rowOf('Bob Dollar')).getByText('$12.50')).toBeTruthy();
    expect(within(rowOf('Bob Dollar')).getByText('C-9')).toBeTruthy();
    expect(within(rowOf('Ada Lane')).getByText('c1aaaaaa')).toBeTruthy();
    expect(within(rowOf('Bob Dollar')).getAllByText('—')).toHaveLength(2); // no contact, no joined date
    const first = service.sent('GET /admin/customers')[0].query;
    expect([first.get('page'), first.get('limit'), first.get('search')]).toEqual(['1', '20', null]);

    // The currency filter works on the page on screen, without a request.
    const before = service.sent('GET /admin/customers').length;
    await userEvent.selectOptions(screen.getByLabelText('Currency filter'), 'usd');
    expect(screen.queryByText('Ada Lane')).toBeNull();
    expect(screen.getByText('Bob Dollar')).toBeTruthy();
    await userEvent.selectOptions(screen.getByLabelText('Currency filter'), 'local');
    expect(screen.queryByText('Bob Dollar')).toBeNull();
    expect(service.sent('GET /admin/customers')).toHaveLength(before);

    await userEvent.type(screen.getByPlaceholderText('Search by name, phone, or email...'), 'ada');
    await waitFor(() => expect(service.sent('GET /admin/customers').at(-1)!.query.get('search')).toBe('ada'));
    expect(service.sent('GET /admin/customers').at(-1)!.query.get('page')).toBe('1');

    await userEvent.selectOptions(screen.getByLabelText('Rows per page:'), '500');
    await waitFor(() => expect(service.sent('GET /admin/customers').at(-1)!.query.get('limit')).toBe('500'));
  });

  it('adds a customer leaving empty fields out, refusing a malformed phone, and shows the service error', async () => {
    const service = openView({
      'POST /admin/customers': [{ status: 409, body: { message: 'A customer with this phone number already exists' } }, { status: 201, body: { data: {} } }],
    });
    await screen.findByText('Ada Lane');
    await userEvent.click(screen.getByRole('button', { name: 'Add Customer' }));
    const dialog = within(screen.getByRole('dialog', { name: 'Add New Customer' }));
    const confirm = dialog.getByRole('button', { name: 'Add Customer' });
    expect((confirm as HTMLButtonElement).disabled).toBe(true); // blank name
    await userEvent.type(dialog.getByPlaceholderText('Enter customer name'), 'Cy New');
    await userEvent.type(dialog.getByPlaceholderText('+1 555-0000'), '+1 2');
    expect((confirm as HTMLButtonElement).disabled).toBe(true); // bad phone
    await userEvent.clear(dialog.getByPlaceholderText('+1 555-0000'));
    await userEvent.type(dialog.getByPlaceholderText('Internal notes'), 'VIP');

    await userEvent.click(confirm);
    expect(await findToast('A customer with this phone number already exists')).toBeTruthy();
    expect(service.sent('POST /admin/customers')[0].body).toEqual({ name: 'Cy New', notes: 'VIP' });

    await userEvent.click(confirm);
    expect(await findToast('Customer added')).toBeTruthy();
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });

  it('deletes the selected customers in one request and reloads', async () => {
    const service = openView({ 'DELETE /admin/customers/bulk': { body: { data: { deleted: 2 } } } });
    await screen.findByText('Ada Lane');
    await userEvent.click(screen.getByLabelText('Select all rows on this page'));
    await userEvent.click(screen.getByRole('button', { name: 'Delete 2' }));
    const confirm = within(screen.getByRole('dialog', { name: 'Delete 2 Customers' }));
    expect(confirm.getByText('This will permanently delete 2 customers. This cannot be undone.')).toBeTruthy();
    const loads = service.sent('GET /admin/customers').length;
    await userEvent.click(confirm.getByRole('button', { name: 'Delete' }));
    expect(await findToast('2 customers deleted')).toBeTruthy();
    expect(service.sent('DELETE /admin/customers/bulk')[0].body).toEqual({ ids: ['c1aaaaaaaaaa', 'c2bbbbbbbbbb'] });
    await waitFor(() => expect(service.sent('GET /admin/customers').length).toBe(loads + 1));
  });

  describe('export', () => {
    const captured = captureDownloads();
    it('writes the loaded page as "customers.csv"', async () => {
      openView();
      await screen.findByText('Ada Lane');
      await userEvent.click(screen.getByRole('button', { name: 'Export' }));
      expect(captured.clicked[0].download).toBe('customers.csv');
      const csv = await captured.blobs[0].text();
      expect(csv).toContain('Name,Phone,Email,Address,Total Orders,Total Spent,Total Tickets,Joined Date');
      expect(csv).toContain('Ada Lane,+15550102000,ada@x.test,,3,1250.5,1,');
    });
  });

  it('imports the valid rows of a CSV, reporting rows without a name by sheet row', async () => {
    const service = openView({ 'POST /admin/customers/import': { body: { data: { imported: 2, errors: [] } } } }, ['manage_customers', 'access_bulk_operations']);
    await screen.findByText('Ada Lane');
    await userEvent.click(screen.getByRole('button', { name: /^Import$/ }));
    const dialog = within(screen.getByRole('dialog', { name: 'Import Customers from Excel / CSV' }));
    const csv = 'Customer Name,Mobile,Email Address\nZara,+15550103000,zara@x.test\n,+15550104000,\nYusuf,,\n';
    await userEvent.upload(dialog.getByLabelText('Customer file'), new File([csv], 'book.csv', { type: 'text/csv' }));
    expect(await dialog.findByText('1 issue found')).toBeTruthy();
    expect(dialog.getByText('Row 3: "name" is required but missing')).toBeTruthy();
    expect(dialog.getByText('2 customers ready to import')).toBeTruthy();

    await userEvent.click(dialog.getByRole('button', { name: 'Import 2 Customers' }));
    expect(await findToast('2 customers imported successfully')).toBeTruthy();
    expect(service.sent('POST /admin/customers/import')[0].body).toEqual({
      rows: [{ name: 'Zara', phone: '+15550103000', email: 'zara@x.test' }, { name: 'Yusuf' }],
      filename: 'book.csv',
    });
  });

  it('hides the import for users without bulk operations', async () => {
    openView({}, ['manage_customers']);
    await screen.findByText('Ada Lane');
    expect(screen.queryByRole('button', { name: /^Import$/ })).toBeNull();
    expect(screen.getByRole('button', { name: 'Add Customer' })).toBeTruthy();
  });
});

describe('customersFromCells', () => {
  it('previews 50 of 60 rows but keeps all, and reports an empty sheet', () => {
    const cells = [['Name', 'Phone'], ...Array.from({ length: 60 }, (_, i) => [`C${i}`, ''])];
    expect(customersFromCells(cells).rows).toHaveLength(60);
    expect(customersFromCells([['Name']]).issues).toEqual(['The file is empty or has no data rows.']);
    expect(customersFromCells([[' NAME ', 'external id', 'Joined Date'], ['  Ada ', 'X-1', '01/02/2025']]).rows).toEqual([
      { name: 'Ada', customerId: 'X-1', joinedDate: '01/02/2025' },
    ]);
  });
});
