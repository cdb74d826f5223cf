// The route table of every portal as data, and its route entries. Each portal
// is entered through RoleRoute with the role list of its base path; inside, a
// route is open, behind PermissionGuard with the codes the code table names
// for it, or behind BusinessFeatureGuard with one business code. Every view
// comes from PortalViews and renders inside PortalLayout.

import type { ReactNode } from 'react';
import { comingSoon, type RouteEntry } from '../app/route-table';
import { BusinessFeatureGuard, PermissionGuard, RoleRoute, StaffHome } from './guards';
import { codesAdmitting, PortalRoles, type PortalBase } from './permission-codes';
import { PortalViews } from './placeholders';

interface PortalDefinition {
  base: PortalBase;
  /** Routes without a guard; "" is the index. */
  open: readonly string[];
  /** Routes behind PermissionGuard, admitted by the codes that name them in the code table. */
  byCode?: readonly string[];
  /** Routes behind BusinessFeatureGuard, by the business code they need. */
  byFeature?: Readonly<Record<string, readonly string[]>>;
  /** Target of the index for portals without an index view. */
  indexRedirect?: string;
}

export const PortalDefinitions: readonly PortalDefinition[] = [
  {
    base: '/super-admin',
    open: ['affiliate', 'profile', 'learn', 'learn/:key'],
    byCode: [
      '',
      'businesses',
      'businesses/:id',
      'business-types',
      'business-categories',
      'roles',
      'revenue-reports',
      'settings',
      'documents',
      'legal-pages',
      'customer-support',
      'team',
      'activity-logs',
      'vendors',
      'demo-requests',
      'learn-guides',
      'support-tickets',
      'error-logs',
    ],
  },
  { base: '/affiliate', open: ['', 'businesses', 'payouts', 'profile'] },
  {
    base: '/admin',
    open: [
      '',
      'settings',
      'profile',
      'activity-logs',
      'finance/dashboard',
      'factory/medicines',
      'factory/orders',
      'factory/connections',
      'pharmacy/factories',
      'pharmacy/orders',
      'pharmacy/connections',
      'learn',
      'learn/:key',
      'invoice-template',
      'payslip-template',
    ],
    byCode: [
      'pos',
      'orders',
      'products',
      'categories',
      'suppliers',
      'manufacturers',
      'taxes',
      'payment-accounts',
      'device-conditions',
      'misc-charges',
      'tickets',
      'tickets/new',
      'ticket-statuses',
      'customers',
      'staff',
      'roles',
      'org-chart',
      'attendance',
      'medical/staff-checkin',
      'hrms',
      'leave',
      'claims',
      'claim-categories',
      'payroll',
      'salary-advances',
      'fines',
      'announcements',
      'departments',
      'reviews',
      'internal-jobs',
      'hr-documents',
      'trainings',
      'tasks',
      'fingerprint-devices',
      'expense-categories',
      'budgets',
      'expenses',
      'projects',
      'projects/:id',
      'finance/reports',
      'kanban-board',
      'project-clients',
      'project-marketplaces',
      'supplier-bills',
      'gaming-tickets',
      'gaming-ticket-rates',
      'gaming-ticket-template',
      'snooker/dashboard',
      'snooker/sessions',
      'snooker/tables',
      'snooker/session-types',
      'arcade/dashboard',
      'arcade/sessions',
      'arcade/stations',
      'arcade/session-types',
      'real-estate/dashboard',
      'real-estate/properties',
      'real-estate/property-options',
      'leads/dashboard',
      'real-estate/leads',
      'email-inbox',
      'real-estate/deals',
      'real-estate/leases',
      'real-estate/rent-invoices',
      'real-estate/rent-invoice-template',
      'real-estate/maintenance',
      'real-estate/viewings',
      'email-accounts',
      'email-templates',
      'bulk-email',
      'reports',
      'my-businesses',
      'ecommerce-integrations',
      'marketplace',
      'wholesale-orders',
      'vendor/dashboard',
      'vendor-profile',
      'vendor/listings',
      'vendor/orders',
      'advanced-analytics',
      'multi-branch-view',
      'medical/dashboard',
      'medical/appointments',
      'medical/patients',
      'medical/patients/:patientId/prescriptions',
      'medical/patients/:patientId/prescriptions/new',
      'medical/patients/:patientId/prescriptions/:rxId',
      'medical/doctors',
      'medical/appointment-types',
      'medical/reminders',
      'medical/patient-tracking',
      'medical/insurance',
      'restaurant/dashboard',
      'restaurant/menu',
      'restaurant/orders',
      'restaurant/tables',
      'social-platforms',
      'social-media/connected-accounts',
      'social-media/posts',
      'social-media/comments',
      'social-media/messages',
      'chat',
    ],
  },
  { base: '/support-staff', open: ['', 'profile'] },
  {
    base: '/staff',
    // The index is StaffHome, which may send the user on before the dashboard shows.
    open: ['', 'profile'],
    byFeature: {
      manage_attendance: ['attendance', 'leave', 'payslips', 'claims', 'announcements', 'tasks', 'reviews', 'job-board', 'documents', 'trainings'],
    },
    byCode: [
      'rider/dashboard',
      'rider/deliveries',
      'medical/dashboard',
      'medical/appointments',
      'medical/patients',
      'medical/doctors',
      'medical/appointment-types',
    ],
  },
  { base: '/client', open: ['dashboard', 'projects', 'projects/:id', 'invoices', 'profile'], indexRedirect: '/client/dashboard' },
  {
    base: '/doctor',
    open: [
      'dashboard',
      'appointments',
      'patients',
      'patients/:patientId/prescriptions',
      'patients/:patientId/prescriptions/new',
      'patients/:patientId/prescriptions/:rxId',
      'attendance',
      'profile',
    ],
    indexRedirect: '/doctor/dashboard',
  },
];

/** Routes outside every portal and outside the sign-in frame; signed-in users are not redirected. */
export const PublicPortalRoutes: readonly string[] = ['/sign/:token', '/portal-invite/:token'];

export type RouteGuard = { kind: 'open' } | { kind: 'permission'; codes: readonly string[] } | { kind: 'feature'; code: string };

export interface PortalRoute {
  /** Full path. */
  path: string;
  portal: PortalBase;
  guard: RouteGuard;
}

export function fullPath(base: string, path: string): string {
  return path ? `${base}/${path}` : base;
}

function portalRoutes(portal: PortalDefinition): PortalRoute[] {
  const route = (path: string, guard: RouteGuard): PortalRoute => ({ path: fullPath(portal.base, path), portal: portal.base, guard });
  return [
    ...portal.open.map((path) => route(path, { kind: 'open' })),
    ...(portal.byCode ?? []).map((path) => route(path, { kind: 'permission', codes: codesAdmitting(fullPath(portal.base, path)) })),
    ...Object.entries(portal.byFeature ?? {}).flatMap(([code, paths]) => paths.map((path) => route(path, { kind: 'feature', code }))),
  ];
}

/** Every portal route with its guard, portal by portal. */
export const PortalRouteTable: readonly PortalRoute[] = PortalDefinitions.flatMap(portalRoutes);

function viewEntry(path: string, relative: string): RouteEntry {
  const view = PortalViews[path];
  if (view === undefined) throw new Error(`No view for the route ${path}`);
  const entry = typeof view === 'string' ? comingSoon(relative, view) : { path: relative, load: view };
  return relative ? entry : { ...entry, path: undefined, index: true };
}

function guarded(element: ReactNode, child: RouteEntry): RouteEntry {
  return { element, children: [child] };
}

function routeEntry(route: PortalRoute, relative: string): RouteEntry {
  const view = viewEntry(route.path, relative);
  if (route.path === '/staff') return guarded(<StaffHome />, view);
  switch (route.guard.kind) {
    case 'open':
      return view;
    case 'permission':
      return guarded(<PermissionGuard codes={route.guard.codes} />, view);
    case 'feature':
      return guarded(<BusinessFeatureGuard code={route.guard.code} />, view);
  }
}

const loadPortalLayout = () => import('../layout/PortalLayout').then((m) => ({ default: m.PortalLayout }));

function portalEntry(portal: PortalDefinition): RouteEntry {
  const children = portalRoutes(portal).map((route) => routeEntry(route, route.path.slice(portal.base.length + 1)));
  if (portal.indexRedirect) children.push({ index: true, redirect: portal.indexRedirect });
  return {
    path: portal.base,
    element: <RoleRoute {...PortalRoles[portal.base]} />,
    // The portal frame (menu, header, tours) loads with the first portal view, not with the sign-in page.
    children: [{ load: loadPortalLayout, children }],
  };
}

/** The route entries of the public routes and every portal. */
export const portalRouteEntries: RouteEntry[] = [
  ...PublicPortalRoutes.map((path) => viewEntry(path, path)),
  ...PortalDefinitions.map(portalEntry),
];
