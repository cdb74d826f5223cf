// Redirect targets: PortalHome for every role, never a portal that refuses
// the same user again, and the staff index's redirects.
import { describe, expect, it } from 'vitest';
import { PortalRoles, roleAdmitted, type PortalBase } from './permission-codes';
import { PortalHome, StaffHomeRedirect } from './portal-home';
import { PortalRouteTable } from './portal-routes';

describe('PortalHome', () => {
  it.each([
    ['super-admin', [], undefined, '/super-admin'],
    ['support-staff', ['chat_support'], undefined, '/super-admin'],
    ['admin', ['manage_businesses', 'pos_sales'], 'medical', '/admin/my-businesses'],
    ['admin', [], 'medical', '/admin/medical/dashboard'],
    ['admin', [], 'restaurant', '/admin/restaurant/dashboard'],
    ['admin', [], 'hrms', '/admin/hrms'],
    ['admin', [], 'finance', '/admin/finance/dashboard'],
    ['admin', [], 'vendor', '/admin/vendor/dashboard'],
    ['admin', [], 'snooker', '/admin/snooker/dashboard'],
    ['admin', [], 'arcade', '/admin/arcade/dashboard'],
    ['admin', [], 'real_estate', '/admin'],
    ['admin', [], 'leads', '/admin'],
    ['admin', [], 'toString', '/admin'],
    ['admin', [], undefined, '/admin'],
    ['project-client', [], undefined, '/client/dashboard'],
    ['staff', ['rider_access'], undefined, '/staff/rider/dashboard'],
    ['staff', ['pos_sales'], undefined, '/staff'],
    ['cashier', ['rider_access'], undefined, '/staff/rider/dashboard'],
    ['affiliate', [], undefined, '/affiliate'],
    ['doctor', ['rider_access'], undefined, '/doctor/dashboard'],
  ])('sends %s with %j (%s) to %s', (role, permissionCodes, primaryDashboard, target) => {
    expect(PortalHome({ role, permissionCodes, primaryDashboard })).toBe(target);
  });

  const portalOf = (path: string) => PortalRouteTable.find((route) => route.path === path)?.portal;

  it.each(['super-admin', 'support-staff', 'admin', 'staff', 'cashier', 'technician', 'manager', 'doctor', 'project-client', 'affiliate', 'stranger'])(
    'sends %s to a route of a portal that admits the role',
    (role) => {
      for (const permissionCodes of [[], ['rider_access'], ['manage_businesses']]) {
        const target = PortalHome({ role, permissionCodes });
        const portal = portalOf(target) as PortalBase;
        expect(portal, target).toBeDefined();
        expect(roleAdmitted(PortalRoles[portal], role), `${role} → ${target}`).toBe(true);
      }
    },
  );
});

describe('StaffHomeRedirect', () => {
  it.each([
    [['rider_access', 'access_medical'], '/staff/rider/dashboard'],
    [['access_medical'], '/staff/medical/dashboard'],
    [['pos_sales'], null],
    [[], null],
  ])('with %j goes to %s', (codes, target) => {
    expect(StaffHomeRedirect(codes)).toBe(target);
  });
});
