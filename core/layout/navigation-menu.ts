// NavigationMenu: every entry of the portal sidebar in its defined order, and
// the rule that filters and orders it for one user (role, effective codes,
// the business's codes and primary module, branch mode).

import {
  Activity,
  Armchair,
  Award,
  BadgeDollarSign,
  Banknote,
  Bike,
  BookMarked,
  BookOpen,
  Boxes,
  Briefcase,
  Bug,
  Building,
  Building2,
  CalendarCheck,
  CalendarDays,
  ChartColumn,
  ChefHat,
  CircleDot,
  ClipboardList,
  Clock,
  Contact,
  CreditCard,
  Crown,
  Factory,
  FileText,
  FolderKanban,
  Gamepad2,
  GitBranch,
  GraduationCap,
  Handshake,
  HandCoins,
  Headset,
  Home,
  Hospital,
  Inbox,
  Joystick,
  Kanban,
  KeyRound,
  LayoutDashboard,
  Link,
  ListTodo,
  Mail,
  Megaphone,
  MessagesSquare,
  Monitor,
  Network,
  Package,
  Pill,
  Plug,
  Receipt,
  Route,
  Scale,
  Settings,
  Share2,
  ShoppingCart,
  Star,
  Stethoscope,
  Store,
  Table2,
  Tags,
  Ticket,
  Timer,
  Truck,
  UserCheck,
  UserCog,
  UserRound,
  Users,
  UsersRound,
  UtensilsCrossed,
  Wallet,
  Wrench,
  type LucideIcon,
} from 'lucide-react';
import { EcommerceCodes, HrmsCodes } from '../portals/permission-codes';
import { PortalHome, StaffHomeRedirect } from '../portals/portal-home';

export type Codes = string | readonly string[];

export interface MenuSubEntry {
  label: string;
  path: string;
  permissionCode?: Codes;
}

export interface MenuEntry {
  label: string;
  /** Absent for a group, and for the two entries whose route is derived (primary dashboard, reports). */
  path?: string;
  allowedRoles?: readonly string[];
  /** Seen by staff-like users. */
  staffItem?: boolean;
  permissionCode?: Codes;
  /** The entry starts a titled section. */
  sectionLabel?: string;
  subItems?: readonly MenuSubEntry[];
  isPrimaryDashboardLink?: boolean;
  /** The reports link: its route and codes depend on the business. */
  isReportsLink?: boolean;
  gamingModule?: 'snooker' | 'arcade';
  /** Staff self-service; `ownerPermissionCode` is the business code it needs. */
  hrmsPersonalItem?: boolean;
  ownerPermissionCode?: string;
  /** The staff dashboard: kept for every user whose home it is, with or without self-service. */
  staffHomeLink?: boolean;
  /** Anchor of a tour step. */
  tourKey?: string;
  icon: LucideIcon;
}

const OPERATORS = ['super-admin', 'support-staff'] as const;
const ADMIN = ['admin'] as const;
const DOCTOR = ['doctor'] as const;
const AFFILIATE = ['affiliate'] as const;

const op = (label: string, path: string, permissionCode: Codes | undefined, icon: LucideIcon, extra: Partial<MenuEntry> = {}): MenuEntry => ({
  label,
  path,
  allowedRoles: OPERATORS,
  ...(permissionCode === undefined ? {} : { permissionCode }),
  icon,
  ...extra,
});
const admin = (label: string, path: string, permissionCode: Codes | undefined, icon: LucideIcon, extra: Partial<MenuEntry> = {}): MenuEntry => ({
  label,
  path,
  allowedRoles: ADMIN,
  ...(permissionCode === undefined ? {} : { permissionCode }),
  icon,
  ...extra,
});
const staff = (label: string, path: string, permissionCode: Codes | undefined, icon: LucideIcon, extra: Partial<MenuEntry> = {}): MenuEntry => ({
  label,
  path,
  staffItem: true,
  ...(permissionCode === undefined ? {} : { permissionCode }),
  icon,
  ...extra,
});
const selfService = (label: string, path: string, ownerPermissionCode: string | undefined, icon: LucideIcon): MenuEntry => ({
  label,
  path,
  staffItem: true,
  sectionLabel: 'Staff',
  hrmsPersonalItem: true,
  ...(ownerPermissionCode ? { ownerPermissionCode } : {}),
  icon,
});

const HRMS = { sectionLabel: 'HRMS' };
const FINANCE_GROUP: readonly MenuSubEntry[] = [
  { label: 'Personal Income', path: '/admin/budgets', permissionCode: 'manage_budgets' },
  { label: 'Expenses', path: '/admin/expenses', permissionCode: 'manage_budgets' },
  { label: 'Supplier Bills', path: '/admin/supplier-bills', permissionCode: 'manage_supplier_bills' },
];
const FINANCE_CODES = ['manage_budgets', 'manage_supplier_bills'];
const LEADS_SECTION = 'Leads & CRM';
/** The real-estate dashboard's menu codes (leads have their own section). */
const REAL_ESTATE_CODES = ['manage_re_properties', 'manage_re_deals', 'manage_re_leases', 'manage_re_rent', 'manage_re_maintenance', 'manage_re_viewings'];

/** The complete menu in its defined order. */
export const NavigationMenu: readonly MenuEntry[] = [
  op('Dashboard', '/super-admin', 'sa_dashboard', LayoutDashboard, { tourKey: 'sa-dashboard' }),
  { label: 'Dashboard', allowedRoles: ADMIN, isPrimaryDashboardLink: true, icon: LayoutDashboard, tourKey: 'dashboard' },
  op('Businesses', '/super-admin/businesses', 'sa_manage_businesses', Building2, { tourKey: 'sa-businesses' }),
  op('Activity Logs', '/super-admin/activity-logs', 'sa_view_activity_logs', Activity, { tourKey: 'sa-activity-logs' }),
  op('Business Types', '/super-admin/business-types', 'sa_manage_business_types', Tags, { tourKey: 'sa-business-types' }),
  op('Business Categories', '/super-admin/business-categories', 'sa_manage_business_categories', FolderKanban, { tourKey: 'sa-business-categories' }),
  op('Revenue Reports', '/super-admin/revenue-reports', 'sa_view_revenue_reports', ChartColumn, { tourKey: 'sa-revenue-reports' }),
  op('Platform Settings', '/super-admin/settings', 'sa_manage_settings', Settings, { tourKey: 'sa-settings' }),
  op('Legal Pages', '/super-admin/legal-pages', 'sa_manage_legal_pages', Scale, { tourKey: 'sa-legal-pages' }),
  op('Documents', '/super-admin/documents', 'sa_manage_documents', FileText, { tourKey: 'sa-documents' }),
  admin('My Businesses', '/admin/my-businesses', 'manage_businesses', Building),
  admin('POS', '/admin/pos', 'pos_sales', ShoppingCart, { tourKey: 'pos' }),
  {
    label: 'Inventory',
    allowedRoles: ADMIN,
    icon: Package,
    subItems: [
      { label: 'Products', path: '/admin/products', permissionCode: 'manage_products' },
      { label: 'Misc Charges', path: '/admin/misc-charges', permissionCode: 'manage_misc' },
      { label: 'Categories', path: '/admin/categories', permissionCode: 'manage_categories' },
    ],
  },
  admin('Tickets', '/admin/tickets', 'create_tickets', Ticket),
  admin('Customers', '/admin/customers', 'manage_customers', Users, { tourKey: 'customers' }),
  admin('Invoices', '/admin/orders', 'view_orders', Receipt, { tourKey: 'orders' }),
  admin('HRMS Dashboard', '/admin/hrms', HrmsCodes, LayoutDashboard, HRMS),
  admin('Employee', '/admin/staff', 'manage_staff', UserCog, { tourKey: 'staff' }),
  admin('Attendance', '/admin/attendance', 'manage_attendance', Clock),
  admin('Leave', '/admin/leave', 'manage_leave', CalendarDays),
  admin('Claims', '/admin/claims', 'manage_claims', HandCoins),
  admin('Announcements', '/admin/announcements', 'manage_announcements', Megaphone),
  admin('Payroll', '/admin/payroll', 'manage_payroll', Wallet),
  admin('Salary Advances', '/admin/salary-advances', 'manage_payroll', Banknote),
  admin('Fines', '/admin/fines', 'manage_payroll', BadgeDollarSign),
  admin('Tasks', '/admin/tasks', 'manage_tasks', ListTodo),
  admin('Annual Reviews', '/admin/reviews', 'manage_reviews', Star),
  admin('Job Board', '/admin/internal-jobs', 'manage_internal_jobs', Briefcase),
  admin('Documents', '/admin/hr-documents', 'manage_documents', FileText),
  admin('Trainings', '/admin/trainings', 'manage_trainings', GraduationCap),
  admin('Projects', '/admin/projects', 'manage_projects', FolderKanban, { sectionLabel: 'Finance & Projects' }),
  admin('Gaming Tickets', '/admin/gaming-tickets', 'manage_gaming_tickets', Ticket),
  admin('Board', '/admin/kanban-board', 'manage_kanban', Kanban),
  admin('Clients', '/admin/project-clients', 'manage_clients', Contact),
  { label: 'Finance', allowedRoles: ADMIN, permissionCode: FINANCE_CODES, icon: Wallet, subItems: FINANCE_GROUP },
  { label: 'Reports', allowedRoles: ADMIN, isReportsLink: true, icon: ChartColumn, tourKey: 'reports' },
  admin('Real Estate Dashboard', '/admin/real-estate/dashboard', REAL_ESTATE_CODES, Home, { sectionLabel: 'Real Estate' }),
  admin('Properties & Units', '/admin/real-estate/properties', 'manage_re_properties', Building),
  admin('Leads / CRM', '/admin/real-estate/leads', 'manage_re_leads', UsersRound, { sectionLabel: LEADS_SECTION }),
  admin('Inbox', '/admin/email-inbox', 'manage_re_leads', Inbox),
  admin('Deals & Pipeline', '/admin/real-estate/deals', 'manage_re_deals', Handshake),
  admin('Leases', '/admin/real-estate/leases', 'manage_re_leases', KeyRound),
  admin('Rent Collection', '/admin/real-estate/rent-invoices', 'manage_re_rent', CreditCard),
  admin('Maintenance Requests', '/admin/real-estate/maintenance', 'manage_re_maintenance', Wrench),
  admin('Property Viewings', '/admin/real-estate/viewings', 'manage_re_viewings', CalendarCheck),
  admin('Multi-Branch View', '/admin/multi-branch-view', 'access_multi_branch_view', GitBranch, { sectionLabel: 'Enterprise' }),
  admin('Integrations', '/admin/ecommerce-integrations', EcommerceCodes, Plug),
  admin('Activity Logs', '/admin/activity-logs', 'view_activity_logs', Activity),
  {
    label: 'Social Media',
    allowedRoles: ADMIN,
    sectionLabel: 'Social Media',
    icon: Share2,
    subItems: [
      { label: 'Connected Accounts', path: '/admin/social-platforms', permissionCode: ['access_facebook', 'access_instagram', 'access_whatsapp'] },
      { label: 'Posts', path: '/admin/social-media/posts', permissionCode: ['access_facebook', 'access_instagram'] },
      { label: 'Messages', path: '/admin/social-media/messages', permissionCode: ['access_facebook', 'access_instagram', 'access_whatsapp'] },
    ],
  },
  admin('Medical Dashboard', '/admin/medical/dashboard', 'access_medical', Hospital, { sectionLabel: 'Medical' }),
  admin('Appointments', '/admin/medical/appointments', 'manage_appointments', CalendarCheck),
  admin('Patients', '/admin/medical/patients', 'manage_patients', UserRound),
  admin('Doctors', '/admin/medical/doctors', 'manage_doctors', Stethoscope),
  admin('Reminders', '/admin/medical/reminders', 'access_medical_reminders', Clock),
  admin('Patient Tracking', '/admin/medical/patient-tracking', 'access_medical_patient_tracking', Route),
  admin('Insurance', '/admin/medical/insurance', 'access_medical_insurance', FileText),
  admin('Medicines', '/admin/factory/medicines', 'access_factory', Pill, { sectionLabel: 'Factory' }),
  admin('Order Inbox', '/admin/factory/orders', 'access_factory', Inbox),
  admin('Connections', '/admin/factory/connections', 'access_factory', Link),
  admin('Browse Factories', '/admin/pharmacy/factories', 'access_pharmacy', Factory, { sectionLabel: 'Pharmacy' }),
  admin('My Orders', '/admin/pharmacy/orders', 'access_pharmacy', ClipboardList),
  admin('Connections', '/admin/pharmacy/connections', 'access_pharmacy', Link),
  admin('Restaurant Dashboard', '/admin/restaurant/dashboard', 'access_restaurant', ChefHat, { sectionLabel: 'Restaurant' }),
  admin('Menu', '/admin/restaurant/menu', 'access_restaurant', UtensilsCrossed),
  admin('Orders', '/admin/restaurant/orders', 'access_restaurant', ClipboardList),
  admin('Tables', '/admin/restaurant/tables', 'access_restaurant', Armchair),
  admin('Snooker Dashboard', '/admin/snooker/dashboard', 'manage_gaming_sessions', CircleDot, { sectionLabel: 'Snooker', gamingModule: 'snooker' }),
  admin('Sessions', '/admin/snooker/sessions', 'manage_gaming_sessions', Timer, { gamingModule: 'snooker' }),
  admin('Tables', '/admin/snooker/tables', 'manage_gaming_stations', Table2, { gamingModule: 'snooker' }),
  admin('Arcade Dashboard', '/admin/arcade/dashboard', 'manage_gaming_sessions', Gamepad2, { sectionLabel: 'Arcade', gamingModule: 'arcade' }),
  admin('Sessions', '/admin/arcade/sessions', 'manage_gaming_sessions', Timer, { gamingModule: 'arcade' }),
  admin('Stations', '/admin/arcade/stations', 'manage_gaming_stations', Joystick, { gamingModule: 'arcade' }),
  staff('POS', '/admin/pos', 'pos_sales', ShoppingCart),
  {
    label: 'Inventory',
    staffItem: true,
    icon: Package,
    subItems: [
      { label: 'Products', path: '/admin/products', permissionCode: ['manage_products', 'view_products'] },
      { label: 'Misc Charges', path: '/admin/misc-charges', permissionCode: 'manage_misc' },
      { label: 'Categories', path: '/admin/categories', permissionCode: 'manage_categories' },
    ],
  },
  staff('Tickets', '/admin/tickets', 'create_tickets', Ticket),
  staff('Customers', '/admin/customers', 'manage_customers', Users),
  staff('Invoices', '/admin/orders', 'view_orders', Receipt),
  { label: 'Reports', staffItem: true, isReportsLink: true, icon: ChartColumn },
  staff('Activity Logs', '/admin/activity-logs', 'view_activity_logs', Activity),
  staff('Attendance', '/admin/attendance', 'manage_attendance', Clock, HRMS),
  staff('Leave', '/admin/leave', 'manage_leave', CalendarDays, HRMS),
  staff('Claims', '/admin/claims', 'manage_claims', HandCoins, HRMS),
  staff('Payroll', '/admin/payroll', 'manage_payroll', Wallet, HRMS),
  staff('Salary Advances', '/admin/salary-advances', 'manage_payroll', Banknote, HRMS),
  staff('Fines', '/admin/fines', 'manage_payroll', BadgeDollarSign, HRMS),
  staff('Announcements', '/admin/announcements', 'manage_announcements', Megaphone, HRMS),
  staff('Employee', '/admin/staff', 'manage_staff', UserCog, HRMS),
  { label: 'Team Chat', path: '/admin/chat', allowedRoles: ADMIN, staffItem: true, permissionCode: 'internal_chat', icon: MessagesSquare },
  staff('Departments', '/admin/departments', 'manage_departments', Network),
  staff('Projects', '/admin/projects', 'manage_projects', FolderKanban),
  staff('Gaming Tickets', '/admin/gaming-tickets', 'manage_gaming_tickets', Ticket),
  staff('Real Estate Dashboard', '/admin/real-estate/dashboard', REAL_ESTATE_CODES, Home),
  staff('Properties & Units', '/admin/real-estate/properties', 'manage_re_properties', Building),
  staff('Leads / CRM', '/admin/real-estate/leads', 'manage_re_leads', UsersRound, { sectionLabel: LEADS_SECTION }),
  staff('Inbox', '/admin/email-inbox', 'manage_re_leads', Inbox),
  staff('Deals & Pipeline', '/admin/real-estate/deals', 'manage_re_deals', Handshake),
  staff('Leases', '/admin/real-estate/leases', 'manage_re_leases', KeyRound),
  staff('Rent Collection', '/admin/real-estate/rent-invoices', 'manage_re_rent', CreditCard),
  staff('Maintenance Requests', '/admin/real-estate/maintenance', 'manage_re_maintenance', Wrench),
  staff('Property Viewings', '/admin/real-estate/viewings', 'manage_re_viewings', CalendarCheck),
  staff('Board', '/admin/kanban-board', 'manage_kanban', Kanban),
  staff('Clients', '/admin/project-clients', 'manage_clients', Contact),
  { label: 'Finance', staffItem: true, permissionCode: FINANCE_CODES, icon: Wallet, subItems: FINANCE_GROUP },
  staff('Tasks', '/admin/tasks', 'manage_tasks', ListTodo),
  staff('Annual Reviews', '/admin/reviews', 'manage_reviews', Star),
  staff('Job Board (Admin)', '/admin/internal-jobs', 'manage_internal_jobs', Briefcase),
  staff('Documents (Admin)', '/admin/hr-documents', 'manage_documents', FileText),
  staff('Trainings (Admin)', '/admin/trainings', 'manage_trainings', GraduationCap),
  staff('My Businesses', '/admin/my-businesses', 'manage_businesses', Building, { sectionLabel: 'Business' }),
  staff('Marketplace', '/admin/marketplace', 'access_vendor_buyer', Store, { sectionLabel: 'Marketplace' }),
  staff('My Orders', '/admin/wholesale-orders', 'access_vendor_buyer', ClipboardList),
  staff('Vendor Dashboard', '/admin/vendor/dashboard', 'access_vendor_seller', LayoutDashboard, { sectionLabel: 'Vendor (Seller)' }),
  staff('Vendor Profile', '/admin/vendor-profile', 'access_vendor_seller', UserCheck),
  staff('My Listings', '/admin/vendor/listings', 'access_vendor_seller', Boxes),
  staff('Incoming Orders', '/admin/vendor/orders', 'access_vendor_seller', Inbox),
  { ...selfService('Dashboard', '/staff', undefined, LayoutDashboard), staffHomeLink: true },
  selfService('My Attendance', '/staff/attendance', 'manage_attendance', Clock),
  selfService('My Leave', '/staff/leave', 'manage_leave', CalendarDays),
  selfService('My Payslips', '/staff/payslips', 'manage_payroll', Wallet),
  selfService('My Claims', '/staff/claims', 'manage_claims', HandCoins),
  selfService('My Announcements', '/staff/announcements', 'manage_announcements', Megaphone),
  selfService('My Tasks', '/staff/tasks', 'manage_tasks', ListTodo),
  selfService('My Reviews', '/staff/reviews', 'manage_reviews', Star),
  selfService('Job Board', '/staff/job-board', 'manage_internal_jobs', Briefcase),
  selfService('Documents', '/staff/documents', 'manage_documents', FileText),
  selfService('My Trainings', '/staff/trainings', 'manage_trainings', GraduationCap),
  staff('Medical Dashboard', '/staff/medical/dashboard', 'access_medical', Hospital, { sectionLabel: 'Medical' }),
  staff('Appointments', '/staff/medical/appointments', 'access_medical', CalendarCheck),
  staff('Patients', '/staff/medical/patients', 'access_medical', UserRound),
  staff('Doctors', '/staff/medical/doctors', 'access_medical', Stethoscope),
  staff('Appointment Types', '/staff/medical/appointment-types', 'access_medical', Tags),
  { label: 'Dashboard', path: '/doctor/dashboard', allowedRoles: DOCTOR, sectionLabel: 'Doctor Portal', icon: LayoutDashboard },
  { label: 'Appointments', path: '/doctor/appointments', allowedRoles: DOCTOR, icon: CalendarCheck },
  { label: 'My Patients', path: '/doctor/patients', allowedRoles: DOCTOR, icon: UserRound },
  { label: 'Attendance', path: '/doctor/attendance', allowedRoles: DOCTOR, icon: Clock },
  admin('Marketplace', '/admin/marketplace', 'access_vendor_buyer', Store, { sectionLabel: 'Marketplace', tourKey: 'marketplace' }),
  admin('My Orders', '/admin/wholesale-orders', 'access_vendor_buyer', ClipboardList),
  admin('Vendor Dashboard', '/admin/vendor/dashboard', 'access_vendor_seller', LayoutDashboard, { sectionLabel: 'Vendor (Seller)' }),
  admin('Vendor Profile', '/admin/vendor-profile', 'access_vendor_seller', UserCheck),
  admin('My Listings', '/admin/vendor/listings', 'access_vendor_seller', Boxes),
  admin('Incoming Orders', '/admin/vendor/orders', 'access_vendor_seller', Inbox),
  staff('My Dashboard', '/staff/rider/dashboard', 'rider_access', Bike, { sectionLabel: 'Deliveries' }),
  staff('My Deliveries', '/staff/rider/deliveries', 'rider_access', Truck),
  op('Vendors', '/super-admin/vendors', 'sa_manage_vendors', Store, { tourKey: 'sa-vendors' }),
  op('Demo Requests', '/super-admin/demo-requests', ['sa_dashboard', 'sa_manage_demo_requests'], Monitor, { tourKey: 'sa-demo-requests' }),
  { label: 'Affiliate Program', path: '/super-admin/affiliate', allowedRoles: ['super-admin'], icon: Award },
  op('Chat Support', '/super-admin/customer-support', ['chat_support', 'view_customers'], Headset, { tourKey: 'sa-chat-support' }),
  op('Support Tickets', '/super-admin/support-tickets', ['manage_support_tickets', 'chat_support'], Mail),
  op('Error Logs', '/super-admin/error-logs', 'monitor_error_logs', Bug),
  op('Team', '/super-admin/team', 'sa_manage_team', Crown, { tourKey: 'sa-team' }),
  admin('Learn & Guides', '/admin/learn', undefined, BookOpen, { sectionLabel: 'Help' }),
  op('Learn & Guides', '/super-admin/learn', undefined, BookOpen, { sectionLabel: 'Help' }),
  op('Manage Guides', '/super-admin/learn-guides', 'sa_manage_guides', BookMarked),
  { label: 'Dashboard', path: '/affiliate', allowedRoles: AFFILIATE, icon: LayoutDashboard },
  { label: 'My Businesses', path: '/affiliate/businesses', allowedRoles: AFFILIATE, icon: Building },
  { label: 'Payouts', path: '/affiliate/payouts', allowedRoles: AFFILIATE, icon: Banknote },
];

/** The three entries of a project client. */
export const ProjectClientMenu: readonly MenuEntry[] = [
  { label: 'Dashboard', path: '/client/dashboard', allowedRoles: ['project-client'], icon: LayoutDashboard },
  { label: 'Projects', path: '/client/projects', allowedRoles: ['project-client'], icon: FolderKanban },
  { label: 'Invoices', path: '/client/invoices', allowedRoles: ['project-client'], icon: Receipt },
];

/** The menu's primary dashboard route of a business module. */
export function menuPrimaryDashboardRoute(primaryDashboard: string | undefined): string {
  switch (primaryDashboard) {
    case 'medical':
      return '/admin/medical/dashboard';
    case 'restaurant':
      return '/admin/restaurant/dashboard';
    case 'hrms':
      return '/admin/hrms';
    case 'finance':
      return '/admin/finance/dashboard';
    case 'snooker':
      return '/admin/snooker/dashboard';
    case 'arcade':
      return '/admin/arcade/dashboard';
    case 'real_estate':
      return '/admin/real-estate/dashboard';
    case 'leads':
      return '/admin/leads/dashboard';
    case 'vendor':
      return '/admin/vendor/dashboard';
    default:
      return '/admin';
  }
}

export function reportsRoute(primaryDashboard: string | undefined): string {
  return primaryDashboard === 'finance' ? '/admin/finance/reports' : '/admin/reports';
}

function reportsCodes(primaryDashboard: string | undefined, staffLike: boolean): readonly string[] {
  if (primaryDashboard === 'finance') return ['manage_budgets', 'manage_projects', 'manage_supplier_bills', 'view_finance_reports', 'view_reports'];
  return staffLike ? ['view_reports', 'view_finance_reports'] : ['view_reports'];
}

/** The section a primary module puts first. */
export const ModuleSections: Readonly<Record<string, string>> = {
  medical: 'Medical',
  restaurant: 'Restaurant',
  hrms: 'HRMS',
  factory: 'Factory',
  pharmacy: 'Pharmacy',
  snooker: 'Snooker',
  arcade: 'Arcade',
  real_estate: 'Real Estate',
  finance: 'Finance & Projects',
  leads: LEADS_SECTION,
  vendor: 'Vendor (Seller)',
};

/** Paths hidden while a branch (not the main location) is active. */
export const BranchModeHiddenPaths: readonly string[] = ['/admin', '/admin/my-businesses', '/admin/settings', '/admin/ecommerce-integrations'];

const UNRESTRICTED_ROLES = ['admin', 'super-admin', 'support-staff'];

export interface MenuUser {
  /** The acting role ("admin" inside an operator's entry). */
  role: string;
  /** EffectivePermissions. */
  permissionCodes: readonly string[];
  businessPermissionCodes: readonly string[];
  primaryDashboard?: string;
  branchMode?: boolean;
}

/** An entry as the sidebar draws it: a link, or a group of links. */
export interface ShownEntry {
  /** Position in the defined menu: a stable key. */
  key: string;
  label: string;
  path?: string;
  sectionLabel?: string;
  subItems?: readonly { label: string; path: string }[];
  tourKey?: string;
  icon: LucideIcon;
}

function codeList(codes: Codes | undefined): readonly string[] {
  if (codes === undefined) return [];
  return typeof codes === 'string' ? [codes] : codes;
}

/** True when `staffLike` is false and the list is empty, or the list holds one of the codes, or there are none. */
export function codesPass(codes: Codes | undefined, permissionCodes: readonly string[], staffLike: boolean): boolean {
  const wanted = codeList(codes);
  if (wanted.length === 0) return true;
  if (permissionCodes.length === 0) return !staffLike;
  return wanted.some((code) => permissionCodes.includes(code));
}

/** The business's codes, else (when it lists none) the user's own. */
function featureCodes(user: MenuUser): readonly string[] {
  return user.businessPermissionCodes.length > 0 ? user.businessPermissionCodes : user.permissionCodes;
}

/** The menu for `user`, filtered and ordered. */
export function filterNavigationMenu(user: MenuUser): ShownEntry[] {
  const { role, permissionCodes, businessPermissionCodes, primaryDashboard } = user;
  if (role === 'project-client') {
    return ProjectClientMenu.map((entry, index) => ({ key: `client-${index}`, label: entry.label, path: entry.path, icon: entry.icon }));
  }
  const staffLike = !UNRESTRICTED_ROLES.includes(role);
  const primaryRoute = menuPrimaryDashboardRoute(primaryDashboard);
  const leadsInRealEstate = featureCodes(user).includes('manage_re_properties');
  const selfServiceOn = staffLike && featureCodes(user).includes('manage_attendance');
  const staffDashboardIsHome = PortalHome({ role, permissionCodes }) === '/staff' && StaffHomeRedirect(permissionCodes) === null;

  type Resolved = { entry: MenuEntry; index: number; path?: string; codes?: Codes; sectionLabel?: string };
  const resolve = (entry: MenuEntry, index: number): Resolved => {
    let path = entry.path;
    let codes = entry.permissionCode;
    let sectionLabel = entry.sectionLabel;
    if (entry.isPrimaryDashboardLink) path = primaryRoute;
    if (entry.isReportsLink) {
      path = reportsRoute(primaryDashboard);
      codes = reportsCodes(primaryDashboard, staffLike);
    }
    if (sectionLabel === LEADS_SECTION && leadsInRealEstate) sectionLabel = undefined;
    return { entry, index, path, codes, sectionLabel };
  };

  const forRole = NavigationMenu.map(resolve).filter(
    ({ entry }) => (entry.allowedRoles ?? []).includes(role) || (entry.staffItem === true && staffLike),
  );
  // An owner with an empty list is bounded by the business's codes when it lists any.
  const menuCodes = !staffLike && permissionCodes.length === 0 ? businessPermissionCodes : permissionCodes;
  const pass = (codes: Codes | undefined) => codesPass(codes, menuCodes, staffLike);
  const primaryTaken = forRole.some(
    ({ entry, path, codes, sectionLabel }) => !entry.isPrimaryDashboardLink && sectionLabel !== undefined && path === primaryRoute && pass(codes),
  );

  const kept: ShownEntry[] = [];
  for (const { entry, index, path, codes, sectionLabel } of forRole) {
    if (entry.isPrimaryDashboardLink && primaryTaken) continue;
    if (entry.gamingModule && (primaryDashboard !== entry.gamingModule || !pass(codes))) continue;
    if (entry.staffHomeLink) {
      if (!staffDashboardIsHome) continue;
    } else if (entry.hrmsPersonalItem) {
      if (!selfServiceOn) continue;
      if (entry.ownerPermissionCode && !businessPermissionCodes.includes(entry.ownerPermissionCode)) continue;
    } else if (entry.subItems) {
      const subItems = entry.subItems.filter((sub) => pass(sub.permissionCode)).map(({ label, path: subPath }) => ({ label, path: subPath }));
      if (subItems.length === 0) continue;
      kept.push({ key: String(index), label: entry.label, sectionLabel, subItems, tourKey: entry.tourKey, icon: entry.icon });
      continue;
    } else if (!pass(codes)) {
      continue;
    }
    kept.push({ key: String(index), label: entry.label, path, sectionLabel, tourKey: entry.tourKey, icon: entry.icon });
  }

  const ordered = orderBySection(kept, primaryDashboard);
  return user.branchMode ? ordered.filter((entry) => !entry.path || !BranchModeHiddenPaths.includes(entry.path)) : ordered;
}

/** The primary module's section first, then the entries outside every section, then the rest. */
function orderBySection(entries: ShownEntry[], primaryDashboard: string | undefined): ShownEntry[] {
  const first = primaryDashboard ? ModuleSections[primaryDashboard] : undefined;
  if (!first) return entries;
  let current: string | undefined;
  const sections = entries.map((entry) => {
    if (entry.sectionLabel !== undefined) current = entry.sectionLabel;
    return current;
  });
  const part = (test: (section: string | undefined) => boolean) => entries.filter((_, index) => test(sections[index]));
  return [...part((s) => s === first), ...part((s) => s === undefined), ...part((s) => s !== undefined && s !== first)];
}

/** True when `pathname` is `path`, or lies below it and `path` has at least two segments. */
export function pathIsActive(path: string | undefined, pathname: string): boolean {
  if (!path) return false;
  if (pathname === path) return true;
  const segments = path.split('/').filter(Boolean).length;
  return segments >= 2 && pathname.startsWith(`${path}/`);
}

/** True when the entry, or one of its sub-entries, is the current path. */
export function entryIsActive(entry: Pick<ShownEntry, 'path' | 'subItems'>, pathname: string): boolean {
  return pathIsActive(entry.path, pathname) || (entry.subItems ?? []).some((sub) => pathIsActive(sub.path, pathname));
}
