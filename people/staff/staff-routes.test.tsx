// The staff routes in the mounted interface: which code sets open
// "/admin/staff" and "/admin/roles" and which see the access panel.
import { screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { codesAdmitting } from '../../core/portals/permission-codes';
import { openApp, sessionUser } from '../../core/session/testing/open-app';
import { stubService } from '../../core/session/testing/service-stub';

describe('staff routes', { timeout: 20_000 }, () => {
  it('are admitted by "manage_staff" alone', () => {
    expect(codesAdmitting('/admin/staff')).toEqual(['manage_staff']);
    expect(codesAdmitting('/admin/roles')).toEqual(['manage_staff']);
  });

  it.each([
    { path: '/admin/staff', codes: [], role: 'admin', heading: 'Employee Management' },
    { path: '/admin/staff', codes: ['manage_staff'], role: 'staff', heading: 'Employee Management' },
    { path: '/admin/roles', codes: ['manage_staff', 'pos_sales'], role: 'staff', heading: 'Role Management' },
    { path: '/admin/staff', codes: ['pos_sales'], role: 'staff', heading: 'Access Denied' },
    { path: '/admin/roles', codes: ['manage_attendance'], role: 'staff', heading: 'Access Denied' },
  ])('$path with $codes shows "$heading"', async ({ path, codes, role, heading }) => {
    stubService({ 'GET /admin/staff': { body: { data: [] } }, 'GET /admin/custom-roles': { body: { data: [] } } });
    openApp(path, { user: sessionUser({ role, permissionCodes: codes }) });
    expect(await screen.findByRole('heading', { name: heading })).toBeTruthy();
  });
});
