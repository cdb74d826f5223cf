// The sheet link: the relative sync time, the chip, the wizard's account and
// mapping steps, and the return from the Google sign-in.
import { afterEach, describe, expect, it } from 'vitest';
import { screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { stubService } from '../../core/session/testing/service-stub';
import { SheetConnectionWizard } from './SheetConnectionWizard';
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
