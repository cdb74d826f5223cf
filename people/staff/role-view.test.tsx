// RoleManagementView against a stubbed service: cards, the editor's offered
// codes and group toggles, what a save sends (codes outside the offered set
// dropped), errors inside the editor, and deletion.
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it } from 'vitest';
import { toast } from '../../core/feedback/toast';
import { PermissionCatalogue } from '../../core/portals/permission-codes';
import { stubService, type StubReply } from '../../core/session/testing/service-stub';
import type { SessionUser } from '../../core/session/types';
import RoleManagementView from './RoleManagementView';
import { findToast, mountAs } from './testing';

const cashier = { id: 'r1', name: 'Cashier', description: 'Front till', permissionCodes: ['pos_sales', 'view_orders', 'process_refunds', 'manage_customers', 'odd_code'] };
const empty = { id: 'r2', name: 'Trainee', permissionCodes: [] };

function open(user: Partial<SessionUser>, roles: unknown[] = [cashier, empty], answers: Record<string, StubReply | StubReply[]> = {}) {
  const service = stubService({
    'GET /admin/custom-roles': { body: { data: roles } },
    'POST /admin/custom-roles': { status: 201, body: { data: {} } },
    'PATCH /admin/custom-roles/r1': { body: { data: {} } },
    'DELETE /admin/custom-roles/r1': { body: { data: {} } },
    ...answers,
  });
  mountAs(user, <RoleManagementView />);
  return service;
}

const owner = { role: 'admin', permissionCodes: [] };
const dialog = () => within(screen.getByRole('dialog'));

afterEach(() => {
  toast.dismiss();
});

describe('RoleManagementView', { timeout: 20_000 }, () => {
  it('shows each role as a card with its first three codes by name', async () => {
    open(owner);
    const card = within(await screen.findByRole('article', { name: 'Cashier' }));
    expect(card.getByText('Front till')).toBeTruthy();
    expect(card.getByText('5 permissions')).toBeTruthy();
    expect(card.getByText('POS / Sales')).toBeTruthy();
    expect(card.getByText('Process Refunds')).toBeTruthy();
    expect(card.getByText('+2 more')).toBeTruthy();
    const trainee = within(screen.getByRole('article', { name: 'Trainee' }));
    expect(trainee.getByText('0 permissions')).toBeTruthy();
    expect(trainee.getByText('No permissions assigned')).toBeTruthy();
  });

  it('shows the empty state', async () => {
    open(owner, []);
    expect(await screen.findByText('No custom roles yet')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Create First Role' })).toBeTruthy();
  });

  it('denies a user without "manage_staff"', async () => {
    const service = open({ role: 'staff', permissionCodes: ['pos_sales'] });
    expect(await screen.findByText('Access Denied')).toBeTruthy();
    expect(service.calls).toHaveLength(0);
  });

  it('offers an owner the whole catalogue, or the business codes when it has some', async () => {
    open(owner, []);
    await userEvent.click(await screen.findByRole('button', { name: 'Create Role' }));
    expect(dialog().getAllByRole('switch')).toHaveLength(PermissionCatalogue.length);
    expect(dialog().getByRole('button', { name: /^SALES/ })).toBeTruthy();
  });

  it('offers an owner of a business with enabled codes only those codes', async () => {
    open({ role: 'admin', permissionCodes: [], businessPermissionCodes: ['pos_sales', 'manage_staff', 'sa_dashboard'] }, []);
    await userEvent.click(await screen.findByRole('button', { name: 'Create Role' }));
    expect(dialog().getAllByRole('switch').map((s) => s.getAttribute('aria-label'))).toEqual(['POS / Sales', 'Manage Staff']);
  });

  it('creates a role from the offered codes with the group toggle, trimming name and description', async () => {
    const service = open({ role: 'staff', permissionCodes: ['manage_staff', 'pos_sales', 'view_orders', 'manage_products'] }, []);
    await userEvent.click(await screen.findByRole('button', { name: 'Create Role' }));
    const d = dialog();
    expect(d.getAllByRole('switch').map((s) => s.getAttribute('aria-label'))).toEqual(['POS / Sales', 'View Orders', 'Manage Products', 'Manage Staff']);
    const sales = within(d.getByRole('region', { name: 'Sales' }));
    await userEvent.click(sales.getByRole('button', { name: 'Select all' }));
    expect(sales.getByText('2/2')).toBeTruthy();
    expect(d.getByText('2 selected')).toBeTruthy();
    await userEvent.click(sales.getByRole('button', { name: 'Deselect all' }));
    await userEvent.click(d.getByRole('switch', { name: 'Manage Products' }));
    expect((d.getByRole('button', { name: 'Create Role' }) as HTMLButtonElement).disabled).toBe(true);
    await userEvent.type(d.getByLabelText('Role Name *'), '  Stock Keeper  ');
    await userEvent.type(d.getByLabelText('Description'), '   ');
    await userEvent.click(d.getByRole('button', { name: 'Create Role' }));

    expect(await findToast('Role created')).toBeTruthy();
    expect(service.sent('POST /admin/custom-roles')[0].body).toEqual({ name: 'Stock Keeper', permissionCodes: ['manage_products'] });
    await waitFor(() => expect(service.sent('GET /admin/custom-roles')).toHaveLength(2));
  });

  it('drops the codes outside the offered set on save and shows a refusal inside the editor', async () => {
    const service = open({ role: 'staff', permissionCodes: ['manage_staff', 'pos_sales', 'view_orders'] }, [cashier], {
      'PATCH /admin/custom-roles/r1': [{ status: 403, body: { message: 'You cannot grant the permission' } }, { body: { data: {} } }],
    });
    await userEvent.click(await screen.findByRole('button', { name: 'Edit Cashier' }));
    await userEvent.click(dialog().getByRole('button', { name: 'Save Changes' }));
    expect(await dialog().findByRole('alert')).toHaveProperty('textContent', 'You cannot grant the permission');
    await userEvent.click(dialog().getByRole('button', { name: 'Save Changes' }));
    expect(await findToast('Role updated')).toBeTruthy();
    expect(service.sent('PATCH /admin/custom-roles/r1').map((r) => r.body)).toEqual([
      { name: 'Cashier', description: 'Front till', permissionCodes: ['pos_sales', 'view_orders'] },
      { name: 'Cashier', description: 'Front till', permissionCodes: ['pos_sales', 'view_orders'] },
    ]);
  });

  it('deletes a role after confirming, and reloads', async () => {
    const service = open(owner);
    await userEvent.click(await screen.findByRole('button', { name: 'Delete Cashier' }));
    expect(screen.getByText('Are you sure you want to delete "Cashier"? Staff assigned to this role will keep their current permissions.')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Delete' }));
    expect(await findToast('Role deleted')).toBeTruthy();
    await waitFor(() => expect(service.sent('GET /admin/custom-roles')).toHaveLength(2));
  });
});
