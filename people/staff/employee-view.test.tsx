// EmployeeManagementView against a stubbed service: the gate, the list's
// search, role filter and paging, what adding and editing an account send
// (with their follow-ups), the role template and rider switch, and the
// bulk-delete toast.
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it } from 'vitest';
import { toast } from '../../core/feedback/toast';
import { stubService, type StubReply } from '../../core/session/testing/service-stub';
import type { SessionUser } from '../../core/session/types';
import EmployeeManagementView from './EmployeeManagementView';
import { findToast, mountAs } from './testing';
import type { StaffMember } from './types';

const roles = [
  { id: 'r1', name: 'Cashier', permissionCodes: ['pos_sales', 'view_orders'] },
  { id: 'r2', name: 'Technician', permissionCodes: ['create_tickets'] },
];
const member = (n: number, extra: Partial<StaffMember> = {}): StaffMember => ({
  id: `s${n}`,
  fullName: `Person ${String(n).padStart(2, '0')}`,
  email: `p${n}@shop.test`,
  role: 'staff',
  permissionCodes: [],
  customRoleId: null,
  isActive: true,
  ...extra,
});
const sana = member(1, {
  fullName: 'Sana Iqbal',
  email: 'sana@shop.test',
  phoneNumber: '+923001234567',
  customRoleId: 'r1',
  employeeId: 'EMP-001',
  permissionCodes: ['pos_sales', 'view_orders', 'process_refunds', 'custom_code'],
});

function open(user: Partial<SessionUser>, staff: StaffMember[] = [sana, member(2)], answers: Record<string, StubReply> = {}) {
  const service = stubService({
    'GET /admin/staff': { body: { data: staff } },
    'GET /admin/custom-roles': { body: { data: roles } },
    'GET /admin/departments': { body: { data: [{ id: 'd1', name: 'Sales' }] } },
    'GET /admin/branches': { body: { data: { main: { id: 'm', name: 'Main' }, branches: [{ id: 'b7', name: 'Mall Branch' }] } } },
    'POST /admin/staff': { status: 201, body: { data: { id: 's99' } } },
    'PATCH /admin/hrms/staff/s99': { body: { data: {} } },
    'POST /admin/medical/staff/s99/schedule': { body: { data: {} } },
    'GET /admin/medical/staff/s1/schedule': { body: { data: { workingDays: ['Mon'], workStartTime: '10:00', workEndTime: '16:00' } } },
    'POST /admin/medical/staff/s1/schedule': { body: { data: {} } },
    'PATCH /admin/staff/s1': { body: { data: {} } },
    'DELETE /admin/staff/bulk': { body: { data: {} } },
    ...answers,
  });
  mountAs(user, <EmployeeManagementView />);
  return service;
}

const owner = { role: 'admin', permissionCodes: [] };
const rowNames = () => screen.queryAllByRole('row').slice(1).map((row) => within(row).queryAllByRole('cell')[1]?.querySelector('p')?.textContent);
const dialog = () => within(screen.getByRole('dialog'));

afterEach(() => {
  toast.dismiss();
});

describe('EmployeeManagementView', { timeout: 20_000 }, () => {
  it('shows only the access panel to a user without "manage_staff", and loads nothing', async () => {
    const service = open({ role: 'staff', permissionCodes: ['pos_sales'] });
    expect(await screen.findByText('Access Denied')).toBeTruthy();
    expect(service.calls).toHaveLength(0);
  });

  it('lists the staff with role, badges and status, and searches, filters and pages in memory', async () => {
    const staff = [sana, ...Array.from({ length: 24 }, (_, i) => member(i + 2, { isActive: i !== 0 }))];
    open(owner, staff);
    expect(await screen.findByText('Sana Iqbal')).toBeTruthy();
    const sanaRow = within(screen.getByText('Sana Iqbal').closest('tr')!);
    expect(sanaRow.getByText('EMP-001')).toBeTruthy();
    expect(sanaRow.getByText('Cashier')).toBeTruthy();
    expect(sanaRow.getByText('POS / Sales')).toBeTruthy();
    expect(sanaRow.getByText('Process Refunds')).toBeTruthy();
    expect(sanaRow.getByText('+1')).toBeTruthy();
    const other = within(screen.getByText('Person 02').closest('tr')!);
    expect(other.getByText('Employee')).toBeTruthy();
    expect(other.getByText('None')).toBeTruthy();
    expect(other.getByText('Inactive')).toBeTruthy();
    expect(rowNames()).toHaveLength(20);

    await userEvent.click(screen.getByRole('button', { name: '2' }));
    expect(rowNames()).toHaveLength(5);
    await userEvent.selectOptions(screen.getByLabelText('Filter by role'), 'r1');
    expect(rowNames()).toEqual(['Sana Iqbal']);
    await userEvent.selectOptions(screen.getByLabelText('Filter by role'), 'all');
    await userEvent.type(screen.getByPlaceholderText('Search by name or email...'), 'P2@SHOP');
    await waitFor(() => expect(rowNames()).toEqual(['Person 02']));
  });

  it('adds an account in the chosen branch with the role template, then its salary alone, and reloads', async () => {
    const service = open(owner);
    await screen.findByText('Sana Iqbal');
    await userEvent.click(screen.getByRole('button', { name: 'Add Employee' }));
    const d = dialog();
    expect(d.getByRole('heading', { name: 'Add New Employee' })).toBeTruthy();
    const submit = d.getByRole('button', { name: 'Add Employee' });
    expect((submit as HTMLButtonElement).disabled).toBe(true);

    await userEvent.selectOptions(d.getByLabelText('Add to Business'), 'b7');
    await userEvent.type(d.getByLabelText('Full Name *'), 'Omar Shah');
    await userEvent.type(d.getByLabelText('Email *'), 'omar@shop.test');
    await userEvent.type(d.getByLabelText('Password *'), 'Counter#2024');
    await userEvent.selectOptions(d.getByLabelText('Role Template'), 'r1');
    expect(d.getByRole('option', { name: 'Cashier (2 perms)' })).toBeTruthy();
    await userEvent.type(d.getByLabelText('Base Salary ($)'), '45000.50');
    // An owner's empty list shows the department, but not the medical or rider parts.
    expect(d.getByLabelText('Department')).toBeTruthy();
    expect(d.queryByText('Medical Working Schedule')).toBeNull();
    expect(d.queryByText('Rider Access')).toBeNull();
    await userEvent.click(submit);

    expect(await findToast('Employee added')).toBeTruthy();
    const [created] = service.sent('POST /admin/staff');
    expect(created.headers.get('X-Branch-Id')).toBe('b7');
    expect(created.body).toEqual({
      fullName: 'Omar Shah',
      email: 'omar@shop.test',
      password: 'Counter#2024',
      role: 'staff',
      permissionCodes: ['pos_sales', 'view_orders'],
      customRoleId: 'r1',
    });
    expect(service.sent('PATCH /admin/hrms/staff/s99').map((r) => r.body)).toEqual([{ baseSalary: 45000.5 }]);
    expect(service.sent('POST /admin/medical/staff/s99/schedule')).toHaveLength(0);
    await waitFor(() => expect(service.sent('GET /admin/staff')).toHaveLength(2));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('keeps what was entered and shows the service text when the create fails', async () => {
    const service = open(owner, [], { 'POST /admin/staff': { status: 409, body: { message: 'An account with this email already exists' } } });
    await screen.findByText('No employees found.');
    await userEvent.click(screen.getByRole('button', { name: 'Add Employee' }));
    await userEvent.type(dialog().getByLabelText('Full Name *'), 'Omar');
    await userEvent.type(dialog().getByLabelText('Email *'), 'omar@shop.test');
    await userEvent.click(dialog().getByRole('button', { name: 'Add Employee' }));
    expect(await findToast('An account with this email already exists')).toBeTruthy();
    expect((dialog().getByLabelText('Full Name *') as HTMLInputElement).value).toBe('Omar');
    expect(service.sent('PATCH /admin/hrms/staff/s99')).toHaveLength(0);
  });

  it('shows the medical schedule and rider switch only with their own codes; no role template clears the rider code', async () => {
    const service = open({ role: 'staff', permissionCodes: ['manage_staff', 'access_medical', 'handle_deliveries'] });
    await screen.findByText('Sana Iqbal');
    await userEvent.click(screen.getByRole('button', { name: 'Add Employee' }));
    const d = dialog();
    expect(d.queryByLabelText('Add to Business')).toBeNull(); // branches are loaded for owners only
    expect(d.queryByLabelText('Department')).toBeNull();
    await userEvent.selectOptions(d.getByLabelText('Role Template'), 'r2');
    await userEvent.click(d.getByRole('switch', { name: 'Rider Access' }));
    await userEvent.selectOptions(d.getByLabelText('Role Template'), '');
    expect(d.getByRole('switch', { name: 'Rider Access' }).getAttribute('aria-checked')).toBe('false');
    await userEvent.click(d.getByRole('switch', { name: 'Rider Access' }));
    await userEvent.type(d.getByLabelText('Full Name *'), 'Rider One');
    await userEvent.type(d.getByLabelText('Email *'), 'rider@shop.test');
    await userEvent.click(d.getByRole('button', { name: 'Add Employee' }));
    await findToast('Employee added');
    expect(service.sent('POST /admin/staff')[0].body).toMatchObject({ permissionCodes: ['rider_access'] });
    expect(service.sent('GET /admin/branches')).toHaveLength(0);
    // No day ticked: no schedule; no salary or department: no profile.
    expect(service.sent('POST /admin/medical/staff/s99/schedule')).toHaveLength(0);
    expect(service.sent('PATCH /admin/hrms/staff/s99')).toHaveLength(0);
  });

  it('edits name, template and status without sending e-mail or phone, with the medical schedule', async () => {
    const service = open({ role: 'staff', permissionCodes: ['manage_staff', 'access_medical', 'pos_sales'] });
    await screen.findByText('Sana Iqbal');
    await userEvent.click(screen.getByRole('button', { name: 'Actions for Sana Iqbal' }));
    await userEvent.click(screen.getByRole('menuitem', { name: 'Edit' }));
    const d = dialog();
    await waitFor(() => expect((d.getByLabelText('Start Time') as HTMLInputElement).value).toBe('10:00'));
    expect(d.getByText('Employee can log in and access the system')).toBeTruthy();
    await userEvent.clear(d.getByLabelText('Full Name *'));
    await userEvent.type(d.getByLabelText('Full Name *'), 'Sana Khan');
    await userEvent.selectOptions(d.getByLabelText('Role Template'), '');
    await userEvent.click(d.getByRole('switch', { name: 'Account Status' }));
    expect(d.getByText('Employee is blocked from logging in')).toBeTruthy();
    await userEvent.click(d.getByRole('button', { name: 'Wed' }));
    await userEvent.click(d.getByRole('button', { name: 'Save Changes' }));

    expect(await findToast('Employee updated')).toBeTruthy();
    expect(service.sent('PATCH /admin/staff/s1')[0].body).toEqual({
      fullName: 'Sana Khan',
      role: 'staff',
      permissionCodes: [],
      customRoleId: null,
      isActive: false,
    });
    expect(service.sent('POST /admin/medical/staff/s1/schedule')[0].body).toEqual({ workingDays: ['Mon', 'Wed'], workStartTime: '10:00', workEndTime: '16:00' });
  });

  it.each([
    [1, '1 employee deleted', 'This will permanently remove 1 employee. This action cannot be undone.'],
    [2, '2 employees deleted', 'This will permanently remove 2 employees. This action cannot be undone.'],
  ])('bulk-deletes %i selected rows', async (count, toastText, question) => {
    const service = open(owner);
    await screen.findByText('Sana Iqbal');
    const boxes = screen.getAllByRole('checkbox', { name: 'Select row' });
    for (const box of boxes.slice(0, count)) await userEvent.click(box);
    await userEvent.click(screen.getByRole('button', { name: `Delete ${count}` }));
    expect(screen.getByText(question)).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Delete All' }));
    expect(await findToast(toastText)).toBeTruthy();
    expect(service.sent('DELETE /admin/staff/bulk')[0].body).toEqual({ ids: ['s1', 's2'].slice(0, count) });
  });
});
