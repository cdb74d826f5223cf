// The menu's filter and order rule for each portal and a few code sets, the
// highlight of the current path, and the values the layout derives for the
// user (effective codes inside an operator's entry, the names shown).
import { describe, expect, it } from 'vitest';
import { sessionUser } from '../session/testing/open-app';
import {
  actingRole,
  displayedBusiness,
  displayedRole,
  effectivePermissions,
  headerLogoLink,
  settingsPath,
  showsSettings,
} from './layout-values';
import { NavigationMenu, entryIsActive, filterNavigationMenu, pathIsActive, type MenuUser, type ShownEntry } from './navigation-menu';

const menu = (user: Partial<MenuUser> & { role: string }) =>
  filterNavigationMenu({ permissionCodes: [], businessPermissionCodes: [], ...user });

const labels = (entries: ShownEntry[]) => entries.map((entry) => entry.label);
const paths = (entries: ShownEntry[]) => entries.map((entry) => entry.path ?? `(${entry.label})`);
/** The sections in the order they are met. */
function sectionsInOrder(entries: ShownEntry[]): string[] {
  const seen: string[] = [];
  let current = '—';
  for (const entry of entries) {
    if (entry.sectionLabel) current = entry.sectionLabel;
    if (seen.at(-1) !== current) seen.push(current);
  }
  return seen;
}

describe('NavigationMenu', () => {
  it('has the entries of every portal in their defined order', () => {
    expect(NavigationMenu).toHaveLength(156);
    expect(NavigationMenu.filter((entry) => entry.tourKey).map((entry) => entry.tourKey)).toEqual([
      'sa-dashboard', 'dashboard', 'sa-businesses', 'sa-activity-logs', 'sa-business-types', 'sa-business-categories',
      'sa-revenue-reports', 'sa-settings', 'sa-legal-pages', 'sa-documents', 'pos', 'customers', 'orders', 'staff',
      'reports', 'marketplace', 'sa-vendors', 'sa-demo-requests', 'sa-chat-support', 'sa-team',
    ]);
  });
});

describe('filterNavigationMenu', () => {
  it('gives an owner with no codes every owner entry but the gaming ones, in defined order', () => {
    const entries = menu({ role: 'admin', primaryDashboard: 'pos' });
    expect(entries[0]).toMatchObject({ label: 'Dashboard', path: '/admin' });
    expect(entries).toHaveLength(NavigationMenu.filter((entry) => entry.allowedRoles?.includes('admin') && !entry.gamingModule).length);
    expect(labels(entries).slice(0, 6)).toEqual(['Dashboard', 'My Businesses', 'POS', 'Inventory', 'Tickets', 'Customers']);
    expect(entries.find((entry) => entry.label === 'Inventory')?.subItems?.map((sub) => sub.label)).toEqual(['Products', 'Misc Charges', 'Categories']);
    expect(paths(entries)).toContain('/admin/reports');
    expect(labels(entries).at(-1)).toBe('Learn & Guides');
    expect(paths(entries)).not.toContain('/admin/snooker/dashboard');
  });

  it.each([
    { kind: 'snooker', first: 'Snooker', shown: ['/admin/snooker/dashboard', '/admin/snooker/sessions', '/admin/snooker/tables'], hidden: ['/admin/arcade/dashboard', '/admin/arcade/stations'] },
    { kind: 'arcade', first: 'Arcade', shown: ['/admin/arcade/dashboard', '/admin/arcade/sessions', '/admin/arcade/stations'], hidden: ['/admin/snooker/dashboard'] },
  ])('puts the $first section first for a $kind business and hides its primary Dashboard link', ({ kind, first, shown, hidden }) => {
    const entries = menu({ role: 'admin', primaryDashboard: kind });
    expect(entries[0].sectionLabel).toBe(first);
    expect(paths(entries).slice(0, 3)).toEqual(shown);
    for (const path of hidden) expect(paths(entries)).not.toContain(path);
    expect(entries.filter((entry) => entry.label === 'Dashboard')).toHaveLength(0);
    // Then the entries outside every section, then the rest in defined order.
    // Team Chat follows the module's last entry in defined order, so it belongs to its section.
    expect(labels(entries).slice(3, 10)).toEqual(['Team Chat', 'My Businesses', 'POS', 'Inventory', 'Tickets', 'Customers', 'Invoices']);
  });

  it.each([
    { kind: 'hrms', first: 'HRMS', dashboard: null },
    { kind: 'vendor', first: 'Vendor (Seller)', dashboard: null },
    { kind: 'finance', first: 'Finance & Projects', dashboard: '/admin/finance/dashboard' },
    { kind: 'leads', first: 'Leads & CRM', dashboard: '/admin/leads/dashboard' },
    { kind: 'medical', first: 'Medical', dashboard: null },
  ])('for a $kind business orders $first first; its Dashboard link goes to $dashboard', ({ kind, first, dashboard }) => {
    const entries = menu({ role: 'admin', primaryDashboard: kind });
    expect(sectionsInOrder(entries)[0]).toBe(first);
    const link = entries.find((entry) => entry.label === 'Dashboard');
    expect(link?.path ?? null).toBe(dashboard);
  });

  it('keeps the defined order for pos and unknown modules', () => {
    expect(paths(menu({ role: 'admin', primaryDashboard: 'pos' }))).toEqual(paths(menu({ role: 'admin', primaryDashboard: 'kiosk' })));
    expect(sectionsInOrder(menu({ role: 'admin' }))[0]).toBe('—');
  });

  it('drops the owner entries that belong to the main location in branch mode', () => {
    const entries = menu({ role: 'admin', primaryDashboard: 'pos', branchMode: true });
    expect(paths(entries)).not.toContain('/admin');
    expect(paths(entries)).not.toContain('/admin/my-businesses');
    expect(paths(entries)).not.toContain('/admin/ecommerce-integrations');
    expect(paths(entries)).toContain('/admin/pos');
  });

  it.each([
    {
      name: 'a cashier with pos_sales and view_orders',
      user: { role: 'cashier', permissionCodes: ['pos_sales', 'view_orders'], businessPermissionCodes: ['pos_sales'] },
      expected: ['/admin/pos', '/admin/orders', '/staff'],
    },
    {
      name: 'staff with an empty list in a business without attendance',
      user: { role: 'staff', businessPermissionCodes: ['pos_sales'] },
      expected: ['/staff'],
    },
    {
      name: 'a custom role holding only pos_sales in a business without attendance',
      user: { role: 'staff', permissionCodes: ['pos_sales'], businessPermissionCodes: ['pos_sales', 'create_tickets'] },
      expected: ['/admin/pos', '/staff'],
    },
    {
      name: 'staff with an empty list in a business with attendance and leave',
      user: { role: 'staff', businessPermissionCodes: ['manage_attendance', 'manage_leave'] },
      expected: ['/staff', '/staff/attendance', '/staff/leave'],
    },
    {
      name: 'a manager holding manage_attendance in a business without it',
      user: { role: 'manager', permissionCodes: ['manage_attendance', 'view_reports'], businessPermissionCodes: ['pos_sales'] },
      expected: ['/admin/reports', '/admin/attendance', '/staff'],
    },
    {
      name: 'a rider',
      user: { role: 'staff', permissionCodes: ['rider_access'], businessPermissionCodes: ['pos_sales'] },
      expected: ['/staff/rider/dashboard', '/staff/rider/deliveries'],
    },
    {
      name: 'staff who may only view products',
      user: { role: 'staff', permissionCodes: ['view_products', 'view_finance_reports'], businessPermissionCodes: ['pos_sales'] },
      expected: ['(Inventory)', '/admin/reports', '/staff'],
    },
    {
      name: 'a doctor with no codes',
      user: { role: 'doctor', businessPermissionCodes: ['access_medical'] },
      expected: ['/doctor/dashboard', '/doctor/appointments', '/doctor/patients', '/doctor/attendance'],
    },
    {
      name: 'an affiliate',
      user: { role: 'affiliate' },
      expected: ['/affiliate', '/affiliate/businesses', '/affiliate/payouts'],
    },
    {
      name: 'a project client, whatever their codes',
      user: { role: 'project-client', permissionCodes: ['pos_sales'] },
      expected: ['/client/dashboard', '/client/projects', '/client/invoices'],
    },
    {
      name: 'support staff holding chat_support',
      user: { role: 'support-staff', permissionCodes: ['chat_support'] },
      expected: ['/super-admin/customer-support', '/super-admin/support-tickets', '/super-admin/learn'],
    },
  ])('gives $name exactly their entries', ({ user, expected }) => {
    expect(paths(menu(user))).toEqual(expected);
  });

  it('gives an operator with no codes the whole console, and the affiliate programme only to super-admins', () => {
    const operator = paths(menu({ role: 'super-admin' }));
    expect(operator[0]).toBe('/super-admin');
    expect(operator).toContain('/super-admin/affiliate');
    expect(operator).toContain('/super-admin/learn-guides');
    expect(operator.every((path) => path.startsWith('/super-admin'))).toBe(true);
    expect(paths(menu({ role: 'support-staff' }))).not.toContain('/super-admin/affiliate');
  });

  it("bounds an owner with no codes of their own by the business's codes, and only then", () => {
    const every = (entries: ShownEntry[]) => entries.flatMap((entry) => [entry.path, ...(entry.subItems ?? []).map((sub) => sub.path)]).filter(Boolean);
    const shop = menu({ role: 'admin', primaryDashboard: 'pos', businessPermissionCodes: ['pos_sales', 'manage_products', 'create_tickets'] });
    expect(every(shop)).toEqual(['/admin', '/admin/pos', '/admin/products', '/admin/tickets', '/admin/learn']);
    expect(every(menu({ role: 'admin', primaryDashboard: 'pos' })).length).toBeGreaterThan(40);
    // The owner's own codes, when they have some, decide as before.
    const own = every(menu({ role: 'admin', permissionCodes: ['access_restaurant'], businessPermissionCodes: ['pos_sales'] }));
    expect(own).toContain('/admin/restaurant/menu');
    expect(own).not.toContain('/admin/pos');
  });

  it('keeps only the groups with a sub-entry the codes pass', () => {
    const entries = menu({ role: 'admin', permissionCodes: ['manage_supplier_bills', 'access_whatsapp'] });
    expect(entries.find((entry) => entry.label === 'Finance')?.subItems?.map((sub) => sub.label)).toEqual(['Supplier Bills']);
    expect(entries.find((entry) => entry.label === 'Social Media')?.subItems?.map((sub) => sub.label)).toEqual(['Connected Accounts', 'Messages']);
    expect(labels(entries)).not.toContain('Inventory');
  });

  it('puts the leads entries in their own section unless the business has properties', () => {
    const leads = { role: 'admin', permissionCodes: ['manage_re_leads', 'manage_re_properties'] };
    const own = menu({ ...leads, businessPermissionCodes: ['manage_re_leads'] });
    expect(own.find((entry) => entry.label === 'Leads / CRM')?.sectionLabel).toBe('Leads & CRM');
    const inside = menu({ ...leads, businessPermissionCodes: ['manage_re_leads', 'manage_re_properties'] });
    expect(inside.find((entry) => entry.label === 'Leads / CRM')?.sectionLabel).toBeUndefined();
    expect(sectionsInOrder(inside)).not.toContain('Leads & CRM');
  });

  it.each([
    { role: 'admin', kind: 'pos', codes: ['view_finance_reports'], shown: false },
    { role: 'admin', kind: 'pos', codes: ['view_reports'], shown: true },
    { role: 'staff', kind: 'pos', codes: ['view_finance_reports'], shown: true },
    { role: 'admin', kind: 'finance', codes: ['manage_projects'], shown: true },
  ])('shows Reports to a $role of a $kind business holding $codes: $shown', ({ role, kind, codes, shown }) => {
    const reports = menu({ role, primaryDashboard: kind, permissionCodes: codes }).find((entry) => entry.label === 'Reports');
    expect(Boolean(reports)).toBe(shown);
    if (reports) expect(reports.path).toBe(kind === 'finance' ? '/admin/finance/reports' : '/admin/reports');
  });
});

describe('the current path', () => {
  it.each([
    { path: '/admin/products', at: '/admin/products', active: true },
    { path: '/admin/products', at: '/admin/products/import', active: true },
    { path: '/admin/products', at: '/admin/products-old', active: false },
    { path: '/admin', at: '/admin/pos', active: false },
    { path: '/staff', at: '/staff/leave', active: false },
    { path: '/super-admin/learn', at: '/super-admin/learn/sa-team', active: true },
  ])('$at highlights $path: $active', ({ path, at, active }) => {
    expect(pathIsActive(path, at)).toBe(active);
  });

  it('highlights a group holding the current path', () => {
    const inventory = menu({ role: 'admin' }).find((entry) => entry.label === 'Inventory')!;
    expect(entryIsActive(inventory, '/admin/products/p7')).toBe(true);
    expect(entryIsActive(inventory, '/admin/customers')).toBe(false);
  });
});

describe('layout values', () => {
  const entry = { id: 'b9', name: 'Harbour Foods', isMain: false, isSuperAdmin: true, permissions: JSON.stringify([{ code: 'pos_sales' }, 'view_orders']) };

  it('takes the codes of an operator’s entry and acts as an owner inside it', () => {
    const operator = sessionUser({ role: 'super-admin', permissionCodes: ['sa_dashboard'] });
    expect(effectivePermissions(operator, entry)).toEqual(['pos_sales', 'view_orders']);
    expect(actingRole(operator, entry)).toBe('admin');
    expect(effectivePermissions(sessionUser({ role: 'admin', permissionCodes: ['x'] }), entry)).toEqual(['x']);
    expect(effectivePermissions(operator, { ...entry, permissions: 'not json' })).toEqual([]);
    expect(effectivePermissions(operator, null)).toEqual(['sa_dashboard']);
  });

  it.each([
    { user: sessionUser({ role: 'super-admin' }), role: 'Platform Admin' },
    { user: sessionUser({ role: 'admin' }), role: 'Business Admin' },
    { user: sessionUser({ role: 'support-staff' }), role: 'Support Staff' },
    { user: sessionUser({ role: 'staff', businessPermissionCodes: ['manage_attendance'] }), role: 'Employee' },
    { user: sessionUser({ role: 'cashier', permissionCodes: ['manage_attendance'] }), role: 'Employee' },
    { user: sessionUser({ role: 'staff', permissionCodes: ['manage_attendance'], businessPermissionCodes: ['pos_sales'] }), role: 'Staff' },
  ])('names the role of a $user.role "$role"', ({ user, role }) => {
    expect(displayedRole(user)).toBe(role);
  });

  it('names the business, the settings entry and the logo link', () => {
    const owner = sessionUser({ role: 'admin', businessName: 'Corner Shop', primaryDashboard: 'restaurant' });
    expect(displayedBusiness(owner, null)).toBe('Corner Shop');
    expect(displayedBusiness(owner, { id: '2', name: 'Downtown', isMain: false })).toBe('Downtown');
    expect(displayedBusiness(owner, { id: '1', name: 'Head Office', isMain: true })).toBe('Corner Shop');
    expect(displayedBusiness(sessionUser({ role: 'staff' }), null)).toBe('Business');
    expect(headerLogoLink(owner)).toBe('/admin/restaurant/dashboard');
    expect(headerLogoLink(sessionUser({ role: 'staff', permissionCodes: ['rider_access'] }))).toBe('/staff/rider/dashboard');
    expect(headerLogoLink(sessionUser({ role: 'doctor' }))).toBe('/staff/profile');
    expect([showsSettings('admin', ['pos_sales']), showsSettings('staff', []), showsSettings('staff', ['system_settings']), showsSettings('super-admin', [])]).toEqual([
      true,
      false,
      true,
      false,
    ]);
    expect(settingsPath('staff')).toBe('/admin/settings');
  });
});
