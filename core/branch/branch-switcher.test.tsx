// BranchSwitcher: when it shows, what it names, and that a choice is stored
// and sent as "X-Branch-Id" on the next request.
import { fireEvent, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { ApiTransport } from '../api/transport';
import { stubService } from '../session/testing/service-stub';
import { BranchSwitcher } from './BranchSwitcher';
import { setActiveBranch, setBranches } from './branch-store';
import type { ActiveBranch } from './types';
import { createTestStore, mount, signIn } from './testing/mount';

const main: ActiveBranch = { id: 'm1', name: 'Head Office', isMain: true, isSuperAdmin: false };
const north: ActiveBranch = { id: 'b2', name: 'North', isMain: false, isSuperAdmin: false };
const south: ActiveBranch = { id: 'b3', name: 'South', isMain: false, isSuperAdmin: false };

function open(options: { role?: string; list?: ActiveBranch[]; active?: ActiveBranch; collapsed?: boolean } = {}) {
  signIn({ role: options.role ?? 'admin' });
  const store = createTestStore();
  store.dispatch(setBranches(options.list ?? [main, north, south]));
  if (options.active) store.dispatch(setActiveBranch(options.active));
  mount(<BranchSwitcher collapsed={options.collapsed} />, store);
  return store;
}

const switcher = () => screen.queryByText('Active Branch');

describe('BranchSwitcher', () => {
  it.each([
    { when: 'an owner with three locations', options: {}, shown: true },
    { when: 'staff with three locations', options: { role: 'staff' }, shown: true },
    { when: 'a doctor', options: { role: 'doctor' }, shown: false },
    { when: 'only the main location', options: { list: [main] }, shown: false },
    { when: 'the sidebar collapsed', options: { collapsed: true }, shown: false },
    { when: "an operator's entry active", options: { active: { id: 'biz7', name: 'Shop', isMain: false, isSuperAdmin: true } }, shown: false },
  ])('with $when: shown $shown', ({ options, shown }) => {
    open(options);
    expect(switcher() !== null).toBe(shown);
  });

  it.each([
    { active: undefined, label: 'Head Office', current: 'Head Office' },
    { active: north, label: 'North', current: 'North' },
    { active: { ...main }, label: 'Head Office', current: 'Head Office' },
  ])('names $label and marks $current as current', async ({ active, label, current }) => {
    open({ active });
    await userEvent.click(screen.getByRole('button', { name: label }));
    const selected = screen.getAllByRole('option').filter((option) => option.getAttribute('aria-selected') === 'true');
    expect(selected.map((option) => option.textContent?.replace('Main', ''))).toEqual([current]);
  });

  it('stores the chosen branch and sends its id on the next request; the main entry removes both', async () => {
    const service = stubService({ 'GET /admin/products': { body: { data: [] } } });
    const store = open();

    await userEvent.click(screen.getByRole('button', { name: 'Head Office' }));
    await userEvent.click(screen.getByRole('button', { name: 'South' }));
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(JSON.parse(localStorage.getItem('pos_active_branch')!)).toEqual(south);
    expect(store.getState().branch.activeBranch).toEqual(south);
    await ApiTransport('/admin/products');
    expect(service.calls.at(-1)!.headers.get('X-Branch-Id')).toBe('b3');

    await userEvent.click(screen.getByRole('button', { name: 'South' }));
    await userEvent.click(screen.getByRole('button', { name: /Head Office/ }));
    expect(localStorage.getItem('pos_active_branch')).toBeNull();
    await ApiTransport('/admin/products');
    expect(service.calls.at(-1)!.headers.get('X-Branch-Id')).toBeNull();
  });

  it('closes on a press outside it', async () => {
    open();
    await userEvent.click(screen.getByRole('button', { name: 'Head Office' }));
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole('listbox')).toBeNull();
  });
});
