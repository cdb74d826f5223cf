// The guards in the mounted interface: who enters which portal, where a
// refused user goes, what the permission and business-feature guards show,
// and the staff index.
import { act, screen, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { openApp, sessionUser } from '../session/testing/open-app';
import { stubService } from '../session/testing/service-stub';
import type { SessionUser } from '../session/types';
import { PortalViews } from './placeholders';
import { PortalRouteTable } from './portal-routes';

const owner = sessionUser({ role: 'admin', name: 'Ayesha Khan' });
const cashier = sessionUser({ role: 'staff', permissionCodes: ['view_orders'], businessPermissionCodes: ['manage_attendance'] });
const hrStaff = sessionUser({ role: 'staff', permissionCodes: ['manage_attendance'], businessPermissionCodes: ['manage_attendance', 'manage_leave'] });
const plainShopStaff = sessionUser({ role: 'staff', permissionCodes: ['manage_attendance'], businessPermissionCodes: ['pos_sales'] });
const doctor = sessionUser({ role: 'doctor', permissionCodes: ['manage_patients'] });

const placeholder = (title: string | RegExp) => screen.findByRole('heading', { level: 1, name: title }, { timeout: 5000 });

function open(path: string, user?: SessionUser) {
  stubService();
  return openApp(path, user ? { user } : undefined);
}

describe('RoleRoute', () => {
  it.each([
    { path: '/admin/pos', user: null, target: '/login' },
    { path: '/doctor/dashboard', user: null, target: '/login' },
    { path: '/super-admin', user: sessionUser({ role: 'admin', permissionCodes: ['manage_businesses'] }), target: '/admin/my-businesses' },
    { path: '/staff', user: sessionUser({ role: 'admin', primaryDashboard: 'vendor' }), target: '/admin/vendor/dashboard' },
    { path: '/admin', user: sessionUser({ role: 'project-client' }), target: '/client/dashboard' },
    { path: '/staff/profile', user: sessionUser({ role: 'support-staff' }), target: '/super-admin' },
    { path: '/super-admin', user: doctor, target: '/doctor/dashboard' },
    { path: '/client/invoices', user: sessionUser({ role: 'affiliate' }), target: '/affiliate' },
    { path: '/support-staff', user: sessionUser({ role: 'super-admin' }), target: '/super-admin' },
    { path: '/doctor/attendance', user: sessionUser({ role: 'staff', permissionCodes: ['rider_access'] }), target: '/staff/rider/dashboard' },
  ])('opening $path sends the user to $target, replacing the entry', async ({ path, user, target }) => {
    const app = open(path, user ?? undefined);
    await waitFor(() => expect(app.where()).toBe(target));
    expect(app.router.state.historyAction).toBe('REPLACE');
  });

  it.each([
    { path: '/doctor/patients/p1/prescriptions/new', user: doctor, title: 'New Prescription' },
    // "/admin" excludes only operators, support staff and project clients.
    { path: '/admin/settings', user: doctor, title: 'Business Settings' },
    { path: '/staff/attendance', user: sessionUser({ role: 'cashier', businessPermissionCodes: ['manage_attendance'] }), title: 'My Attendance' },
    { path: '/client', user: sessionUser({ role: 'project-client' }), title: 'Dashboard' },
    { path: '/support-staff', user: sessionUser({ role: 'support-staff' }), title: 'Customer Support' },
    { path: '/super-admin/affiliate', user: sessionUser({ role: 'super-admin', permissionCodes: ['sa_dashboard'] }), title: 'Affiliate Program' },
  ])('lets $user.role open $path', async ({ path, user, title }) => {
    open(path, user);
    expect(await placeholder(title)).toBeTruthy();
    expect(screen.getByRole('button', { name: 'User menu' })).toBeTruthy();
  });
});

it('shows the not-found page for a path below a portal that names no route', async () => {
  open('/admin/no-such-view', owner);
  expect(await placeholder('Page Not Found')).toBeTruthy();
});

describe('PermissionGuard and BusinessFeatureGuard', () => {
  it.each([
    { path: '/admin/pos', user: cashier, shows: 'Access Denied' },
    { path: '/admin/orders', user: cashier, shows: 'Invoices' },
    { path: '/admin/categories', user: sessionUser({ role: 'staff', permissionCodes: ['manage_products'] }), shows: 'Categories' },
    { path: '/admin/hrms', user: sessionUser({ role: 'staff', permissionCodes: ['manage_trainings'] }), shows: 'HRMS Dashboard' },
    { path: '/admin/real-estate/dashboard', user: sessionUser({ role: 'staff', permissionCodes: ['manage_re_leads'] }), shows: 'Real Estate Dashboard' },
    { path: '/admin/real-estate/leases', user: sessionUser({ role: 'staff', permissionCodes: ['manage_re_leads'] }), shows: 'Access Denied' },
    { path: '/admin/ecommerce-integrations', user: sessionUser({ role: 'admin', permissionCodes: ['ecommerce_daraz'] }), shows: 'Ecommerce Integrations' },
    { path: '/admin/activity-logs', user: cashier, shows: 'Activity Logs' },
    { path: '/admin/medical/patients/p1/prescriptions/rx9', user: doctor, shows: 'Access Denied' },
    { path: '/staff/medical/doctors', user: sessionUser({ role: 'staff', permissionCodes: ['access_medical'] }), shows: 'Doctors' },
    { path: '/super-admin/team', user: sessionUser({ role: 'support-staff', permissionCodes: ['chat_support'] }), shows: 'Access Denied' },
    { path: '/super-admin/support-tickets', user: sessionUser({ role: 'support-staff', permissionCodes: ['chat_support'] }), shows: 'Support Tickets' },
    { path: '/super-admin/businesses/b7', user: sessionUser({ role: 'super-admin' }), shows: 'Business Details' },
    { path: '/staff/leave', user: hrStaff, shows: 'My Leave' },
    { path: '/staff/leave', user: plainShopStaff, shows: 'Not Available' },
    { path: '/staff/payslips', user: sessionUser({ role: 'staff', businessPermissionCodes: [] }), shows: 'Not Available' },
  ])('$path shows "$shows" to $user.permissionCodes', async ({ path, user, shows }) => {
    open(path, user);
    const panel = shows === 'Access Denied' || shows === 'Not Available';
    expect(await screen.findByRole('heading', { level: panel ? 2 : 1, name: shows }, { timeout: 5000 })).toBeTruthy();
    if (shows === 'Access Denied') expect(screen.getByText("You don't have permission to view this page.")).toBeTruthy();
    if (shows === 'Not Available') expect(screen.getByText('This feature is not available for your business type.')).toBeTruthy();
  });

  it('lets an owner with an empty code list open every route of the business portal', async () => {
    const app = open('/admin', owner);
    await placeholder(/^Welcome back, /);
    for (const route of PortalRouteTable.filter((entry) => entry.portal === '/admin')) {
      const title = PortalViews[route.path];
      if (typeof title !== 'string') continue;
      await act(() => app.router.navigate(route.path.replace(/:[a-zA-Z]+/g, 'x1')));
      expect(await placeholder(title), route.path).toBeTruthy();
      expect(screen.queryByText('Access Denied'), route.path).toBeNull();
    }
  });
});

describe('StaffHome', () => {
  it.each([
    { codes: ['rider_access', 'access_medical'], target: '/staff/rider/dashboard', title: 'My Dashboard' },
    { codes: ['access_medical'], target: '/staff/medical/dashboard', title: 'Medical Dashboard' },
    { codes: ['pos_sales'], target: '/staff', title: /^Welcome, / },
  ])('with $codes shows $target', async ({ codes, target, title }) => {
    const app = open('/staff', sessionUser({ role: 'staff', permissionCodes: codes }));
    expect(await placeholder(title)).toBeTruthy();
    expect(app.where()).toBe(target);
  });
});
