// The code tables against the route table: every code and every guarded route
// agree, the role editor's catalogue is complete, and the checks treat empty
// lists as the conventions say.
import { describe, expect, it } from 'vitest';
import {
  EcommerceCodes,
  HrmsCodes,
  PermissionCatalogue,
  PermissionCategories,
  PermissionCodes,
  RealEstateCodes,
  SocialMediaCodes,
  StaffBadgeCodes,
  codesAdmitting,
  hasBusinessFeature,
  permissionCode,
  permissionName,
  permits,
} from './permission-codes';
import { PortalRouteTable } from './portal-routes';

const guardedPaths = new Set(PortalRouteTable.filter((route) => route.guard.kind === 'permission').map((route) => route.path));

describe('permission-code table', () => {
  it('names every code once', () => {
    const codes = PermissionCodes.map((entry) => entry.code);
    expect(new Set(codes).size).toBe(codes.length);
  });

  it('offers the 98 assignable codes of the role editor in its 14 categories', () => {
    expect(PermissionCatalogue).toHaveLength(98);
    expect(PermissionCategories).toEqual([
      'Sales',
      'Inventory',
      'Tickets & Customers',
      'HRMS',
      'Finance & Projects',
      'Real Estate',
      'Reporting',
      'Settings',
      'Integrations',
      'Vendor',
      'Advanced',
      'Medical',
      'Delivery',
      'Modules',
    ]);
    expect(PermissionCatalogue.every((entry) => entry.scope === 'business' && entry.name)).toBe(true);
    expect(StaffBadgeCodes.filter((code) => permissionCode(code)?.category === undefined)).toEqual([]);
  });

  it('admits only routes that exist behind a permission guard, and every such route has a code', () => {
    const named = PermissionCodes.flatMap((entry) => entry.routes.map((path) => ({ code: entry.code, path })));
    expect(named.filter(({ path }) => !guardedPaths.has(path))).toEqual([]);
    expect(PortalRouteTable.filter((route) => route.guard.kind === 'permission' && route.guard.codes.length === 0)).toEqual([]);
  });

  it('guards business features only with business codes it knows', () => {
    const features = PortalRouteTable.flatMap((route) => (route.guard.kind === 'feature' ? [route.guard.code] : []));
    expect(features.filter((code) => permissionCode(code)?.scope !== 'business')).toEqual([]);
  });

  it.each([
    ['/admin/pos', ['pos_sales']],
    ['/admin/categories', ['manage_products', 'manage_categories']],
    ['/admin/finance/reports', ['manage_projects', 'view_finance_reports', 'view_team_overview', 'view_ar_aging', 'view_tax_summary']],
    ['/admin/leads/dashboard', ['manage_re_leads']],
    ['/admin/medical/staff-checkin', ['manage_attendance']],
    ['/admin/fingerprint-devices', ['device_attendance']],
    ['/staff/medical/patients', ['access_medical']],
    ['/staff/rider/deliveries', ['rider_access']],
    ['/super-admin', ['sa_dashboard']],
    ['/super-admin/demo-requests', ['sa_dashboard', 'sa_manage_demo_requests']],
    ['/super-admin/customer-support', ['chat_support', 'view_customers']],
    ['/super-admin/support-tickets', ['chat_support', 'manage_support_tickets']],
    ['/super-admin/vendors', ['sa_manage_vendors']],
    ['/admin/activity-logs', []],
  ])('%s is admitted by %j', (path, codes) => {
    expect(codesAdmitting(path)).toEqual(codes);
  });

  it.each([
    ['HRMS dashboard', HrmsCodes, 10],
    ['real-estate dashboard', RealEstateCodes, 7],
    ['e-commerce integrations', EcommerceCodes, 18],
    ['social media', SocialMediaCodes, 3],
  ])('opens the %s with any of %i codes', (_name, codes, count) => {
    expect(codes).toHaveLength(count as number);
  });

  it.each([
    ['pos_sales', 'POS / Sales'],
    ['ecommerce_metashops', 'Facebook & Instagram Shops Integration'],
    ['internal_chat_groups', 'Internal Chat — Group Chat'],
    ['allow_impersonation', 'Business Portal Access'],
    ['sa_manage_vendors', 'sa_manage_vendors'],
    ['manage_gaming_sessions', 'manage_gaming_sessions'],
    ['no_such_code', 'no_such_code'],
  ])('names %s "%s"', (code, name) => {
    expect(permissionName(code)).toBe(name);
  });
});

describe('checks', () => {
  it.each([
    { codes: [], wanted: 'pos_sales', admitted: true },
    { codes: null, wanted: ['pos_sales'], admitted: true },
    { codes: ['view_orders'], wanted: 'pos_sales', admitted: false },
    { codes: ['view_orders'], wanted: ['pos_sales', 'view_orders'], admitted: true },
    { codes: ['view_orders'], wanted: [], admitted: false },
  ])('permits $wanted to $codes: $admitted', ({ codes, wanted, admitted }) => {
    expect(permits(codes, wanted)).toBe(admitted);
  });

  it.each([
    { codes: [], admitted: false },
    { codes: undefined, admitted: false },
    { codes: ['manage_leave'], admitted: false },
    { codes: ['manage_leave', 'manage_attendance'], admitted: true },
  ])('finds the business feature in $codes: $admitted', ({ codes, admitted }) => {
    expect(hasBusinessFeature(codes, 'manage_attendance')).toBe(admitted);
  });
});
