// BusinessSettingsView against a stubbed service: the tabs each user sees,
// saving the general settings, the currency lock, the logo field, saving in
// branch mode, and a failed load.
import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it } from 'vitest';
import { toast } from '../../core/feedback/toast';
import { stubService, type StubReply } from '../../core/session/testing/service-stub';
import BusinessSettingsView, { ReadOnlySettingsNote } from './BusinessSettingsView';
import { mount, signIn } from './testing/mount';
import type { BusinessSettings } from './types';

const record: BusinessSettings = {
  storeId: '000042',
  name: 'Corner Shop',
  ownerName: 'Sara Malik',
  businessType: 'Retail',
  email: 'shop@corner.test',
  phone: '',
  country: 'Pakistan',
  address: '5 Mall Road',
  logoUrl: 'https://cdn.test/logo.png',
  currency: 'PKR',
  taxRate: 5,
  timezone: 'Asia/Karachi',
  openingTime: '09:00',
  closingTime: '21:00',
  invoiceTerms: '',
  hasTransactions: false,
  hasHRMSActivity: false,
};

function openView(codes: string[], settings: Partial<BusinessSettings> = {}, answers: Record<string, StubReply> = {}, path = '/admin/settings') {
  const service = stubService({
    'GET /admin/settings': { body: { data: { ...record, ...settings } } },
    'GET /exchange-rates/latest/USD': { body: { rates: { USD: 1 } } },
    ...answers,
  });
  signIn({ role: codes.length ? 'staff' : 'admin', permissionCodes: codes });
  mount(<BusinessSettingsView />, path);
  return service;
}

const tabs = () => screen.getAllByRole('tab').map((tab) => tab.textContent);

afterEach(() => {
  toast.dismiss();
  localStorage.removeItem('pos_active_branch');
});

describe('BusinessSettingsView', () => {
  it.each([
    [[], ['Business Info', 'General', 'Configuration', 'HRMS']],
    [['manage_products'], ['Business Info', 'Configuration']],
    [['system_settings', 'manage_attendance'], ['Business Info', 'General', 'Configuration', 'HRMS']],
  ])('with codes %j shows the tabs %j', async (codes, expected) => {
    openView(codes);
    expect(await screen.findByDisplayValue('Corner Shop')).toBeTruthy();
    expect(tabs()).toEqual(expected);
  });

  it.each([
    { who: 'a staff member without a settings code', role: 'staff', codes: ['manage_products'], editable: false },
    { who: 'a staff member holding "system_settings"', role: 'staff', codes: ['system_settings'], editable: true },
    { who: 'an owner without codes', role: 'admin', codes: [], editable: true },
    { who: 'an owner limited to other codes', role: 'admin', codes: ['view_orders'], editable: false },
  ])('lets $who edit the business info only when the service would take the change ($editable)', async ({ role, codes, editable }) => {
    stubService({ 'GET /admin/settings': { body: { data: record } }, 'GET /exchange-rates/latest/USD': { body: { rates: { USD: 1 } } } });
    signIn({ role, permissionCodes: codes });
    mount(<BusinessSettingsView />, '/admin/settings');
    const name = await screen.findByDisplayValue('Corner Shop');
    const save = screen.getByRole('button', { name: 'Save Profile' });
    expect([name.matches(':disabled'), save.matches(':disabled')]).toEqual([!editable, !editable]);
    expect(screen.queryByText(ReadOnlySettingsNote) !== null).toBe(!editable);
  });

  it('saves the general settings, then shows the toast and follows the new currency', async () => {
    const service = openView([], {}, {
      'PATCH /admin/settings': ({ body }) => ({ body: { data: { ...record, ...(body as object) } } }),
    }, '/admin/settings?tab=general');
    const currency = await screen.findByLabelText('Currency');
    await userEvent.selectOptions(currency, 'EUR');
    await userEvent.clear(screen.getByLabelText('Default Tax Rate (%)'));
    await userEvent.type(screen.getByLabelText('Default Tax Rate (%)'), '8.25');
    await userEvent.type(screen.getByLabelText('Invoice Terms & Conditions'), 'No refunds.');
    service.answer('GET /admin/settings', { body: { data: { ...record, currency: 'EUR' } } });
    await userEvent.click(screen.getByRole('button', { name: 'Save General' }));

    expect(await screen.findByText('Settings saved')).toBeTruthy();
    expect(service.sent('PATCH /admin/settings')[0].body).toEqual({
      currency: 'EUR',
      taxRate: 8.25,
      timezone: 'Asia/Karachi',
      openingTime: '09:00',
      closingTime: '21:00',
      invoiceTerms: 'No refunds.',
    });
    await waitFor(() => expect(screen.getByTestId('money-sample').textContent).toBe('Amounts appear as €1,234.50'));
  });

  it('locks the currency after the first invoice and hides the tax rate from attendance holders', async () => {
    openView(['system_settings', 'manage_attendance'], { hasTransactions: true, hasHRMSActivity: true }, {}, '/admin/settings?tab=general');
    expect(((await screen.findByLabelText('Currency')) as HTMLSelectElement).disabled).toBe(true);
    expect(screen.getByText('Currency is locked after the first invoice is created.')).toBeTruthy();
    expect(screen.queryByLabelText('Default Tax Rate (%)')).toBeNull();
    expect(screen.queryByText('POS Features')).toBeNull();
  });

  it('shows the save failure from the service', async () => {
    openView([], {}, { 'PATCH /admin/settings': { status: 409, body: { message: 'Currency is locked after the first invoice is created.' } } }, '/admin/settings?tab=general');
    await userEvent.click(await screen.findByRole('button', { name: 'Save General' }));
    expect(await screen.findByText('Currency is locked after the first invoice is created.')).toBeTruthy();
  });

  it('removes the logo when the pasted address is emptied, and saves the profile', async () => {
    const service = openView([], {}, { 'PATCH /admin/settings/profile': ({ body }) => ({ body: { data: { ...record, ...(body as object) } } }) });
    const address = await screen.findByLabelText('Logo image URL');
    expect((address as HTMLInputElement).value).toBe('https://cdn.test/logo.png');
    await userEvent.clear(address);
    expect(screen.queryByRole('button', { name: 'Remove' })).toBeNull();
    expect(screen.getByLabelText('No logo')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Save Profile' }));
    expect(await screen.findByText('Profile saved')).toBeTruthy();
    expect(service.sent('PATCH /admin/settings/profile')[0].body).toMatchObject({ name: 'Corner Shop', logoUrl: null });
  });

  it('in branch mode saves the branch\'s name and the header and switcher follow it', async () => {
    localStorage.setItem('pos_active_branch', JSON.stringify({ id: '7', name: 'Harbour', isMain: false }));
    const service = stubService({
      'GET /admin/settings': { body: { data: { ...record, name: 'Harbour', address: '' } } },
      'GET /exchange-rates/latest/USD': { body: { rates: { USD: 1 } } },
      'PATCH /admin/settings/profile': ({ body }) => ({ body: { data: { ...record, ...(body as object) } } }),
      'GET /admin/branches': { body: { data: { main: { id: '1', name: 'Corner Shop' }, branches: [{ id: '7', name: 'Harbour East' }] } } },
    });
    signIn({ role: 'admin', permissionCodes: [] });
    const { store } = mount(<BusinessSettingsView />);
    const name = await screen.findByDisplayValue('Harbour');
    await userEvent.clear(name);
    await userEvent.type(name, 'Harbour East');
    await userEvent.click(screen.getByRole('button', { name: 'Save Profile' }));
    expect(await screen.findByText('Profile saved')).toBeTruthy();
    expect(service.sent('PATCH /admin/settings/profile')[0].headers.get('X-Branch-Id')).toBe('7');
    expect(store.getState().branch.activeBranch).toMatchObject({ id: '7', name: 'Harbour East', isMain: false });
    expect(JSON.parse(localStorage.getItem('pos_active_branch') ?? 'null')).toMatchObject({ name: 'Harbour East' });
    await waitFor(() => expect(store.getState().branch.branches.map((b) => b.name)).toEqual(['Corner Shop', 'Harbour East']));
  });

  it('says so when the settings cannot be loaded', async () => {
    openView([], {}, { 'GET /admin/settings': { status: 500, body: {} } });
    expect(await screen.findByText('Unable to load settings.')).toBeTruthy();
  });
});
