// The landing tables: after sign-in (full and reduced), after a sign-up code,
// and for a signed-in user opening a public page.
import { describe, expect, it } from 'vitest';
import { PrimaryDashboardRoute, PublicPageRedirect, SignInLanding, SignupLanding } from './landing';

describe('SignInLanding', () => {
  it.each([
    { role: 'super-admin', codes: ['rider_access'], full: '/super-admin', reduced: '/super-admin' },
    { role: 'support-staff', codes: [], full: '/super-admin/customer-support', reduced: '/super-admin/customer-support' },
    { role: 'admin', codes: ['manage_businesses'], primary: 'medical', full: '/admin/my-businesses', reduced: '/admin/my-businesses' },
    { role: 'admin', codes: [], primary: 'real_estate', full: '/admin/real-estate/dashboard', reduced: '/admin/real-estate/dashboard' },
    { role: 'admin', codes: ['rider_access'], primary: 'vendor', full: '/admin', reduced: '/admin' },
    { role: 'project-client', codes: [], full: '/client/dashboard', reduced: '/staff' },
    { role: 'doctor', codes: ['rider_access'], full: '/doctor/dashboard', reduced: '/staff/rider/dashboard' },
    { role: 'staff', codes: ['pos_sales', 'rider_access'], full: '/staff/rider/dashboard', reduced: '/staff/rider/dashboard' },
    { role: 'cashier', codes: ['pos_sales'], full: '/staff', reduced: '/staff' },
    { role: 'affiliate', codes: [], full: '/staff', reduced: '/staff' },
  ])('$role with $codes lands on $full (reduced $reduced)', ({ role, codes, primary, full, reduced }) => {
    const user = { role, permissionCodes: codes, primaryDashboard: primary };
    expect(SignInLanding(user)).toBe(full);
    expect(SignInLanding(user, { reduced: true })).toBe(reduced);
  });

  it('treats missing codes as none', () => {
    expect(SignInLanding({ role: 'staff', permissionCodes: null })).toBe('/staff');
  });
});

describe('PrimaryDashboardRoute', () => {
  it.each([
    ['medical', '/admin/medical/dashboard'],
    ['restaurant', '/admin/restaurant/dashboard'],
    ['hrms', '/admin/hrms'],
    ['finance', '/admin/finance/dashboard'],
    ['snooker', '/admin/snooker/dashboard'],
    ['arcade', '/admin/arcade/dashboard'],
    ['real_estate', '/admin/real-estate/dashboard'],
    ['leads', '/admin/leads/dashboard'],
    ['pos', '/admin'],
    ['vendor', '/admin'],
    ['toString', '/admin'],
    [undefined, '/admin'],
  ])('%s goes to %s', (primary, route) => {
    expect(PrimaryDashboardRoute(primary)).toBe(route);
  });
});

describe('after a sign-up code and on public pages', () => {
  it.each([
    ['admin', '/admin', '/admin'],
    ['super-admin', '/super-admin', '/super-admin'],
    ['support-staff', '/staff', '/staff'],
    ['doctor', '/staff', '/staff'],
    [undefined, '/staff', '/staff'],
  ])('%s: sign-up %s, public page %s', (role, signup, publicPage) => {
    expect(SignupLanding(role)).toBe(signup);
    expect(PublicPageRedirect({ role: role ?? '' })).toBe(publicPage);
  });
});
