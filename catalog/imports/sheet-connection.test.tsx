// The sheet link: the relative sync time, the chip, the wizard's account and
// mapping steps, and the return from the Google sign-in.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { stubService } from '../../core/session/testing/service-stub';
import { SheetConnectionWizard, type SheetLinkSpec } from './SheetConnectionWizard';
import { syncedAgo } from './sheet-template';
import { findToast, mount } from './testing/mount';

const now = Date.parse('2026-03-01T12:00:00.000Z');
const ago = (ms: number) => new Date(now - ms).toISOString();

describe('syncedAgo', () => {
  it.each([
    [null, 'Never'],
    [ago(20_000), 'Just now'],
    [ago(5 * 60_000), '5m ago'],
    [ago(90 * 60_000), '1h ago'],
    [ago(36 * 3_600_000), '1d ago'],
  ])('%s reads %s', (instant, text) => {
    expect(syncedAgo(instant, now)).toBe(text);
  });
});

describe('SheetConnectionWizard', () => {
  afterEach(() => window.history.replaceState(null, '', '/'));

  const notConnected = { body: { data: { connected: false, email: null } } };

  it('offers the Google account step when the account is not linked', async () => {
    const service = stubService({
      'GET /admin/google-sheets/status': notConnected,
      'GET /admin/google-sheets/module-connections/products': { body: { data: null } },
      'GET /admin/google-sheets/auth-url': { status: 503, body: { message: 'Google Sheets is not connected' } },
    });
    mount(<SheetConnectionWizard module="products" canManage />);
    await userEvent.click(await screen.findByRole('button', { name: 'Connect Sheet' }));
    const dialog = await screen.findByRole('dialog', { name: 'Connect Google Sheet — Products' });
    expect(await within(dialog).findByText('Connect your Google Account')).toBeTruthy();
    expect(within(dialog).getByText('Connect once — then sync products automatically from any Google Sheet')).toBeTruthy();
    await userEvent.click(within(dialog).getByRole('button', { name: 'Connect Google Account' }));
    expect(await findToast('Google Sheets is not connected')).toBeTruthy();
    expect(service.sent('GET /admin/google-sheets/auth-url')[0].query.get('returnTo')).toBe('/admin/products');
  });

  it('says why no account can be linked when the service has no connector', async () => {
    const reason = 'Google Sheets is not connected: no Google Sheets connector is configured on this service';
    stubService({
      'GET /admin/google-sheets/status': { body: { data: { connected: false, email: null, configured: false, reason } } },
      'GET /admin/google-sheets/module-connections/customers': { body: { data: null } },
      'GET /admin/google-sheets/auth-url': { status: 503, body: { message: reason } },
    });
    mount(<SheetConnectionWizard module="customers" canManage />);
    await userEvent.click(await screen.findByRole('button', { name: 'Connect Sheet' }));
    const dialog = await screen.findByRole('dialog', { name: 'Connect Google Sheet — Customers' });
    expect((await within(dialog).findByRole('alert')).textContent).toContain(reason);
    await userEvent.click(within(dialog).getByRole('button', { name: 'Connect Google Account' }));
    expect(await findToast(reason)).toBeTruthy();
  });

  it('maps columns from the saved link and refuses an unmapped name', async () => {
    const link = {
      id: '4', module: 'products', spreadsheetId: 's1', spreadsheetName: 'Stock', sheetName: '',
      columnMapping: { name: 'C', sku: 'D' }, lastSyncAt: null,
    };
    const service = stubService({
      'GET /admin/google-sheets/status': { body: { data: { connected: true, email: 'me@shop.com' } } },
      'GET /admin/google-sheets/module-connections/products': { body: { data: link } },
      'GET /admin/google-sheets/spreadsheets': { body: { data: [{ id: 's1', name: 'Stock' }, { id: 's2', name: 'Other' }] } },
      'GET /admin/google-sheets/spreadsheets/s1/tabs': { body: { data: [{ id: '0', title: 'Sheet1' }] } },
      'POST /admin/google-sheets/connections': { status: 201, body: { data: { ...link, columnMapping: { name: 'C', sku: 'D' } } } },
    });
    mount(<SheetConnectionWizard module="products" canManage />);
    expect(await screen.findByText('Stock · Synced Never')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Change sheet' }));
    const dialog = await screen.findByRole('dialog');
    await userEvent.click(await within(dialog).findByRole('button', { name: 'Stock' }));
    expect(await within(dialog).findByRole('button', { name: 'Sheet1' })).toBeTruthy();
    expect(within(dialog).queryByPlaceholderText('Search tabs…')).toBeNull();
    await userEvent.click(within(dialog).getByRole('button', { name: 'Map Columns' }));
    const name = within(dialog).getByLabelText('Name') as HTMLSelectElement;
    expect(name.value).toBe('C');

    await userEvent.selectOptions(name, '');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Connect & Sync' }));
    expect(await findToast('Please map required fields: Name')).toBeTruthy();
    expect(service.sent('POST /admin/google-sheets/connections')).toHaveLength(0);

    await userEvent.selectOptions(name, 'A');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Connect & Sync' }));
    expect(await findToast('Google Sheet connected! Syncing products…')).toBeTruthy();
    expect(service.sent('POST /admin/google-sheets/connections')[0].body).toEqual({
      module: 'products', spreadsheetId: 's1', spreadsheetName: 'Stock', sheetName: '', columnMapping: { name: 'A', sku: 'D' },
    });
  });

  it("links a project's tabs with the mapping read from the first tab's headers", async () => {
    const onConnected = vi.fn();
    const link: SheetLinkSpec = {
      module: 'projects', title: 'Store', noun: 'sales', singular: 'sale', returnTo: '/admin/projects/7',
      fields: [{ key: 'incomeDate', label: 'Date', required: true }, { key: 'amount', label: 'Payout', required: true },
        { key: 'taxAmount', label: 'Tax' }, { key: 'reach', label: 'Reach', extra: true }],
      defaults: { incomeDate: 'A', amount: 'B' },
      template: () => ({ filename: 't.xlsx', sheetName: 'S', columnWidth: 22, rows: [] }),
      tip: ' Tip text.', statusNote: ' Use "Received".',
      project: {
        id: '7',
        autoMap: (rows) => ({ incomeDate: 'A', amount: 'B', ...(rows[0]?.[2] === 'Payout' ? { amount: 'C' } : {}), reach: 'D' }),
        body: (m) => ({ incomeDate: m.incomeDate, amount: m.amount, ...(m.taxAmount ? { taxAmount: m.taxAmount } : {}), extra: { reach: m.reach } }),
        taxField: 'taxAmount',
        onConnected,
      },
    };
    const saved = { id: '12', module: 'projects', spreadsheetId: 's1', spreadsheetName: 'Orders', sheetName: 'June', sheetNames: ['June', 'July'], columnMapping: {}, lastSyncAt: null };
    const service = stubService({
      'GET /admin/google-sheets/status': { body: { data: { connected: true, email: 'me@shop.com' } } },
      'GET /admin/google-sheets/connections/7': [{ body: { data: [] } }, { body: { data: [saved] } }],
      'GET /admin/google-sheets/spreadsheets': { body: { data: [{ id: 's1', name: 'Orders' }] } },
      'GET /admin/google-sheets/spreadsheets/s1/tabs': { body: { data: [{ id: '0', title: 'June' }, { id: '1', title: 'July' }] } },
      'GET /admin/google-sheets/spreadsheets/s1/preview': { body: { data: [['Date', 'Note', 'Payout', 'Reach']] } },
      'POST /admin/google-sheets/connections': { status: 201, body: { data: saved } },
      'POST /admin/google-sheets/connections/12/sync': { body: { data: { count: 3 } } },
    });
    mount(<SheetConnectionWizard link={link} canManage />);
    await userEvent.click(await screen.findByRole('button', { name: 'Connect Sheet' }));
    const dialog = await screen.findByRole('dialog', { name: 'Connect Google Sheet — Store' });
    await userEvent.click(await within(dialog).findByRole('button', { name: 'Orders' }));
    await userEvent.click(await within(dialog).findByRole('button', { name: 'Select all' }));
    await userEvent.click(within(dialog).getByRole('button', { name: 'Map Columns' }));
    expect(((await within(dialog).findByLabelText('Payout')) as HTMLSelectElement).value).toBe('C');
    expect(service.sent('GET /admin/google-sheets/spreadsheets/s1/preview')[0].query.get('tab')).toBe('June');
    expect(within(dialog).getByText(/Use "Received"/)).toBeTruthy();

    // No tax column: it asks first, and connects when told to go on.
    await userEvent.click(within(dialog).getByRole('button', { name: 'Connect & Sync' }));
    // The toast's own button (a plain click: the toast host needs pointer capture for a user's press).
    fireEvent.click(await screen.findByRole('button', { name: 'Sync without tax' }));
    expect(await findToast('Google Sheet connected! Syncing sales…')).toBeTruthy();
    expect(service.sent('POST /admin/google-sheets/connections')[0].body).toEqual({
      module: 'projects', projectId: '7', spreadsheetId: 's1', spreadsheetName: 'Orders', sheetName: 'June', sheetNames: ['June', 'July'],
      columnMapping: { incomeDate: 'A', amount: 'C', extra: { reach: 'D' } },
    });
    expect(onConnected).toHaveBeenCalledTimes(1);

    await userEvent.click(await screen.findByRole('button', { name: 'Sync now' }));
    expect(await findToast('Sync complete — 3 records synced')).toBeTruthy();
  });

  it('refuses a project link without a tab', async () => {
    const link = { module: 'projects', title: 'Store', noun: 'sales', singular: 'sale', returnTo: '/', fields: [{ key: 'incomeDate', label: 'Date', required: true }],
      defaults: { incomeDate: 'A' }, template: () => ({ filename: 't', sheetName: 'S', columnWidth: 22, rows: [] }), tip: '', statusNote: null,
      project: { id: '7', autoMap: () => ({ incomeDate: 'A' }), body: (m: Record<string, string>) => m } };
    const service = stubService({
      'GET /admin/google-sheets/status': { body: { data: { connected: true, email: null } } },
      'GET /admin/google-sheets/connections/7': { body: { data: [] } },
      'GET /admin/google-sheets/spreadsheets': { body: { data: [{ id: 's1', name: 'Orders' }] } },
      'GET /admin/google-sheets/spreadsheets/s1/tabs': { body: { data: [{ id: '0', title: 'June' }] } },
      'GET /admin/google-sheets/spreadsheets/s1/preview': { status: 502, body: { message: 'down' } },
    });
    mount(<SheetConnectionWizard link={link} canManage />);
    await userEvent.click(await screen.findByRole('button', { name: 'Connect Sheet' }));
    const dialog = await screen.findByRole('dialog');
    await userEvent.click(await within(dialog).findByRole('button', { name: 'Orders' }));
    await within(dialog).findByRole('button', { name: 'June' });
    await userEvent.click(within(dialog).getByRole('button', { name: 'Map Columns' }));
    expect(((await within(dialog).findByLabelText('Date')) as HTMLSelectElement).value).toBe('A');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Connect & Sync' }));
    expect(await findToast('Select at least one tab to sync')).toBeTruthy();
    expect(service.sent('POST /admin/google-sheets/connections')).toHaveLength(0);
  });

  it('shows what the last sync could not do', async () => {
    const link = {
      id: '5', module: 'customers', spreadsheetId: 's1', spreadsheetName: 'Book', sheetName: '',
      columnMapping: { name: 'A' }, lastSyncAt: null, lastSyncError: '1 row skipped: Please enter a valid email address',
    };
    stubService({
      'GET /admin/google-sheets/status': { body: { data: { connected: true, email: null } } },
      'GET /admin/google-sheets/module-connections/customers': { body: { data: link } },
    });
    mount(<SheetConnectionWizard module="customers" canManage />);
    expect(await screen.findByRole('img', { name: 'Last sync: 1 row skipped: Please enter a valid email address' })).toBeTruthy();
  });

  it('reports a failed Google sign-in and clears the address', async () => {
    window.history.replaceState(null, '', '/admin/customers?googleError=access_denied');
    stubService({
      'GET /admin/google-sheets/status': notConnected,
      'GET /admin/google-sheets/module-connections/customers': { body: { data: null } },
    });
    mount(<SheetConnectionWizard module="customers" canManage={false} />);
    expect(await findToast('Google connection failed: access denied')).toBeTruthy();
    expect(window.location.search).toBe('');
    expect(screen.queryByRole('button', { name: 'Connect Sheet' })).toBeNull();
  });
});
