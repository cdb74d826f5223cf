// MyBusinessesView against a stubbed service: paging and search, the CSV,
// switching, and adding, editing and deleting locations.
import { act, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it } from 'vitest';
import { toast } from '../feedback/toast';
import { stubService, type StubReply } from '../session/testing/service-stub';
import MyBusinessesView from './MyBusinessesView';
import type { LocationRecord } from './types';
import { setActiveBranch } from './branch-store';
import { createTestStore, findToast, mount, signIn } from './testing/mount';
import { captureDownloads } from '../test/downloads';

const main = { id: 'm1', name: 'Head Office', country: 'Lahore', phone: '+923001234567', businessType: 'Retail', status: 'Active' };
const branch = (n: number) => ({ id: `b${n}`, name: `Branch ${n}`, country: n === 3 ? 'Karachi' : 'Multan', status: n === 2 ? 'Inactive' : 'Active' });
const elevenBranches = Array.from({ length: 11 }, (_, i) => branch(i + 1));

function openView(answers: Record<string, StubReply> = {}, branches: LocationRecord[] = elevenBranches) {
  const service = stubService({ 'GET /admin/branches': { body: { data: { main, branches } } }, ...answers });
  signIn({ role: 'admin' });
  const store = createTestStore();
  mount(<MyBusinessesView />, store);
  return { service, store };
}

const cards = () => screen.queryAllByRole('article').map((card) => within(card).getByRole('heading').firstChild?.textContent);
const card = (name: string) => within(screen.getByRole('article', { name }));

afterEach(() => {
  toast.dismiss();
});

describe('MyBusinessesView', { timeout: 15_000 }, () => {
  it('shows twelve locations as pages of 11 and 1, and searches by name or location from page 1', async () => {
    openView();
    expect(screen.getAllByTestId('business-placeholder')).toHaveLength(6);
    expect(await screen.findByRole('article', { name: 'Head Office' }, { timeout: 5000 })).toBeTruthy();
    expect(cards()).toHaveLength(11);
    expect(card('Head Office').getByText('Primary')).toBeTruthy();
    expect(card('Branch 2').getByText('Inactive')).toBeTruthy();

    await userEvent.click(screen.getByRole('button', { name: '2' }));
    expect(cards()).toEqual(['Branch 11']);

    await userEvent.type(screen.getByPlaceholderText('Search by name or location...'), 'KARACHI');
    await waitFor(() => expect(cards()).toEqual(['Branch 3']));
    expect(screen.queryByRole('navigation', { name: 'Pagination' })).toBeNull();

    await userEvent.type(screen.getByPlaceholderText('Search by name or location...'), 'x');
    expect(await screen.findByText('No businesses found.')).toBeTruthy();
  });

  describe('export', () => {
    const { blobs } = captureDownloads();

    it('writes every location, whatever the search, as "businesses"', async () => {
      openView({}, [branch(1), { id: 'b9', name: 'Mall, Level 2', status: 'Closed', businessType: '' }]);
      await screen.findByRole('article', { name: 'Head Office' }, { timeout: 5000 });
      await userEvent.type(screen.getByPlaceholderText('Search by name or location...'), 'Head');
      await waitFor(() => expect(cards()).toEqual(['Head Office']));
      await userEvent.click(screen.getByRole('button', { name: 'Export' }));
      expect(await blobs[0].text()).toBe(
        ['Name,Type,Status,Main', 'Head Office,Retail,Active,Yes', 'Branch 1,—,Active,No', '"Mall, Level 2",—,Closed,No'].join('\r\n'),
      );
    });
  });

  it('switches to a branch and back to the main location', async () => {
    const { store } = openView();
    await screen.findByRole('article', { name: 'Head Office' }, { timeout: 5000 });
    expect(card('Head Office').getByRole('button', { name: 'Active' })).toBeTruthy();
    await userEvent.click(card('Branch 3').getByRole('button', { name: 'Switch' }));
    expect(store.getState().branch.activeBranch).toEqual({ id: 'b3', name: 'Branch 3', isMain: false });
    expect(card('Branch 3').getByRole('button', { name: 'Active' })).toBeTruthy();
    await userEvent.click(card('Head Office').getByRole('button', { name: 'Switch' }));
    expect(localStorage.getItem('pos_active_branch')).toBeNull();
  });

  it('adds a branch with the trimmed name, leaving out an emptied location, then reloads both lists', async () => {
    const { service } = openView({ 'POST /admin/branches': { body: { data: { id: 'b12' } } } });
    await screen.findByRole('article', { name: 'Head Office' }, { timeout: 5000 });
    await userEvent.click(screen.getByRole('button', { name: 'Add Branch' }));
    const dialog = within(screen.getByRole('dialog', { name: 'Add Branch Location' }));
    expect(dialog.getByLabelText('Location / City')).toHaveProperty('value', 'Lahore');
    const submit = dialog.getByRole('button', { name: 'Add Branch' });
    expect(submit).toHaveProperty('disabled', true);

    await userEvent.type(dialog.getByLabelText('Branch Name *'), '  Downtown  ');
    await userEvent.clear(dialog.getByLabelText('Location / City'));
    await userEvent.click(submit);

    expect(await findToast('Branch added')).toBeTruthy();
    expect(service.sent('POST /admin/branches')[0].body).toEqual({ name: 'Downtown' });
    expect(screen.queryByRole('dialog')).toBeNull();
    // The view's reload and the switcher's list.
    await waitFor(() => expect(service.sent('GET /admin/branches')).toHaveLength(3));
  });

  it("shows the service's reason for a refused branch under the fields and as a toast", async () => {
    openView({ 'POST /admin/branches': { status: 422, body: { error: 'Branch limit reached' } } });
    await screen.findByRole('article', { name: 'Head Office' }, { timeout: 5000 });
    await userEvent.click(screen.getByRole('button', { name: 'Add Branch' }));
    const dialog = within(screen.getByRole('dialog'));
    await userEvent.type(dialog.getByLabelText('Branch Name *'), 'East');
    await userEvent.click(dialog.getByRole('button', { name: 'Add Branch' }));
    expect(await findToast('Branch limit reached')).toBeTruthy();
    expect(dialog.getByText('Branch limit reached')).toBeTruthy();
  });

  it.each([
    { name: 'Head Office', title: 'Edit Primary Business', key: 'PATCH /admin/settings', body: { name: 'Head Office', phone: main.phone, address: 'Lahore' }, toast: 'Business updated' },
    // A blank optional field goes as null, so an edit can clear it.
    { name: 'Branch 3', title: 'Edit Branch', key: 'PATCH /admin/branches/b3', body: { name: 'Branch 3', phone: null, country: 'Karachi' }, toast: 'Branch updated' },
    { name: 'Head Office', title: 'Edit Primary Business', key: 'PATCH /admin/settings', clear: 'City or address', body: { name: 'Head Office', phone: main.phone, address: null }, toast: 'Business updated' },
  ])('edits $name through $key', async ({ name, title, key, body, toast, clear }: { name: string; title: string; key: string; body: object; toast: string; clear?: string }) => {
    const { service } = openView({ [key]: { body: { data: {} } } });
    await screen.findByRole('article', { name }, { timeout: 5000 });
    await userEvent.click(card(name).getByRole('button', { name: 'Edit' }));
    const dialog = within(screen.getByRole('dialog', { name: title }));
    expect(dialog.getByLabelText('Name *')).toHaveProperty('value', name);
    if (clear) await userEvent.clear(dialog.getByPlaceholderText(clear));
    await userEvent.click(dialog.getByRole('button', { name: 'Save Changes' }));
    expect(await findToast(toast)).toBeTruthy();
    expect(service.sent(key)[0].body).toEqual(body);
  });

  it('reads "Failed to save changes" when an edit fails without a reason', async () => {
    openView({ 'PATCH /admin/branches/b3': { status: 500, body: 'oops' } });
    await screen.findByRole('article', { name: 'Branch 3' }, { timeout: 5000 });
    await userEvent.click(card('Branch 3').getByRole('button', { name: 'Edit' }));
    await userEvent.click(screen.getByRole('button', { name: 'Save Changes' }));
    expect(await findToast('Failed to save changes')).toBeTruthy();
  });

  it('deletes a branch after confirmation; the active branch stays active', async () => {
    const { service, store } = openView({ 'DELETE /admin/branches/b3': { body: { data: {} } } });
    act(() => store.dispatch(setActiveBranch({ id: 'b3', name: 'Branch 3', isMain: false })));
    await screen.findByRole('article', { name: 'Branch 3' }, { timeout: 5000 });
    expect(card('Head Office').queryByRole('button', { name: /Delete/ })).toBeNull();
    await userEvent.click(card('Branch 3').getByRole('button', { name: 'Delete Branch 3' }));
    const dialog = within(screen.getByRole('dialog', { name: 'Delete Branch' }));
    expect(dialog.getByText('Are you sure you want to delete Branch 3? This action cannot be undone.')).toBeTruthy();
    await userEvent.click(dialog.getByRole('button', { name: 'Delete' }));
    expect(await findToast('Branch deleted')).toBeTruthy();
    expect(service.sent('DELETE /admin/branches/b3')).toHaveLength(1);
    expect(store.getState().branch.activeBranch?.id).toBe('b3');
  });

  it('refuses staff without manage_businesses', () => {
    stubService();
    signIn({ role: 'staff', permissionCodes: ['pos_sales'] });
    mount(<MyBusinessesView />);
    expect(screen.getByText('Access Denied')).toBeTruthy();
  });
});
