// Permission codes as data: every business and platform code with its display
// name, its role-editor category and the routes it admits; the code groups the
// menu and the guards share; the role lists of each portal; and the checks
// every guard and view applies (an empty permission list is unrestricted).

export type PermissionCategory =
  | 'Sales'
  | 'Inventory'
  | 'Tickets & Customers'
  | 'HRMS'
  | 'Finance & Projects'
  | 'Real Estate'
  | 'Reporting'
  | 'Settings'
  | 'Integrations'
  | 'Vendor'
  | 'Advanced'
  | 'Medical'
  | 'Delivery'
  | 'Modules';

export interface PermissionCodeEntry {
  code: string;
  /** Display name; absent for the few codes no view names. */
  name?: string;
  /** Group in the role editor; absent for codes the editor does not offer. */
  category?: PermissionCategory;
  /** Business codes belong to a business's users; platform codes to operators and support staff. */
  scope: 'business' | 'platform';
  /** Full paths of the routes the code admits. */
  routes: readonly string[];
}

type Row = readonly [code: string, name: string, routes?: readonly string[]];

/** A business route: relative to "/admin" unless it begins with "/". */
const businessPath = (path: string) => (path.startsWith('/') ? path : `/admin/${path}`);
/** A console route: relative to "/super-admin", "" being its index. */
const consolePath = (path: string) => (path ? `/super-admin/${path}` : '/super-admin');

const RE_DASHBOARD = 'real-estate/dashboard';
const MEDICAL_ROUTES = [
  'medical/dashboard',
  'medical/appointments',
  'medical/patients',
  'medical/patients/:patientId/prescriptions',
  'medical/patients/:patientId/prescriptions/new',
  'medical/patients/:patientId/prescriptions/:rxId',
  'medical/doctors',
  'medical/appointment-types',
  '/staff/medical/dashboard',
  '/staff/medical/appointments',
  '/staff/medical/patients',
  '/staff/medical/doctors',
  '/staff/medical/appointment-types',
];
const SOCIAL_ROUTES = ['social-platforms', 'social-media/connected-accounts', 'social-media/posts', 'social-media/comments', 'social-media/messages'];

const ecommerce = (platform: string, name: string): Row => [`ecommerce_${platform}`, `${name} Integration`, ['ecommerce-integrations']];

/** The role editor's catalogue, in its order: categories, and codes within each. */
const catalogue: ReadonlyArray<readonly [PermissionCategory, readonly Row[]]> = [
  [
    'Sales',
    [
      ['pos_sales', 'POS / Sales', ['pos']],
      ['view_orders', 'View Orders', ['orders']],
      ['process_refunds', 'Process Refunds'],
      ['access_referral', 'Referral Access'],
    ],
  ],
  [
    'Inventory',
    [
      ['manage_products', 'Manage Products', ['products', 'categories']],
      ['view_products', 'View Products'],
      ['manage_categories', 'Manage Categories', ['categories']],
      ['manage_suppliers', 'Manage Suppliers', ['suppliers']],
      ['manage_manufacturers', 'Manage Manufacturers', ['manufacturers']],
      ['manage_conditions', 'Device Conditions', ['device-conditions']],
      ['manage_misc', 'Misc Charges', ['misc-charges']],
    ],
  ],
  [
    'Tickets & Customers',
    [
      ['create_tickets', 'Create Tickets', ['tickets', 'tickets/new', 'ticket-statuses']],
      ['update_tickets', 'Update Tickets'],
      ['manage_customers', 'Manage Customers', ['customers']],
    ],
  ],
  [
    'HRMS',
    [
      ['manage_staff', 'Manage Staff', ['staff', 'roles', 'org-chart']],
      ['manage_departments', 'Departments', ['hrms', 'departments']],
      ['manage_attendance', 'Attendance & Check-In', ['attendance', 'medical/staff-checkin', 'hrms']],
      ['manage_leave', 'Leave Management', ['hrms', 'leave']],
      ['manage_claims', 'Claims Management', ['hrms', 'claims', 'claim-categories']],
      ['manage_payroll', 'Payroll', ['hrms', 'payroll', 'salary-advances', 'fines']],
      ['manage_announcements', 'Announcements', ['hrms', 'announcements']],
      ['manage_tasks', 'Tasks', ['tasks']],
      ['manage_reviews', 'Annual Reviews', ['hrms', 'reviews']],
      ['manage_internal_jobs', 'Internal Job Postings', ['hrms', 'internal-jobs']],
      ['manage_documents', 'Document Library', ['hrms', 'hr-documents']],
      ['manage_trainings', 'Upcoming Trainings', ['hrms', 'trainings']],
      ['manage_transport', 'Company Transport'],
      ['manage_commissions', 'Commission Structures & Entries'],
      ['manage_kpi_incentives', 'KPI Commission & Incentives'],
    ],
  ],
  [
    'Finance & Projects',
    [
      ['manage_budgets', 'Personal Income', ['expense-categories', 'budgets', 'expenses']],
      ['manage_projects', 'Manage Projects', ['projects', 'projects/:id', 'finance/reports']],
      ['manage_kanban', 'Kanban Board', ['kanban-board']],
      ['manage_project_sales', 'Project Sales Entries'],
      ['manage_milestones', 'Project Milestones'],
      ['manage_clients', 'Manage Clients', ['project-clients']],
      ['manage_marketplaces', 'Manage Marketplaces', ['project-marketplaces']],
      ['manage_supplier_bills', 'Supplier Bills', ['supplier-bills']],
      ['manage_payment_accounts', 'Payment Accounts', ['payment-accounts']],
      ['manage_gaming_tickets', 'Gaming Tickets', ['gaming-tickets', 'gaming-ticket-rates', 'gaming-ticket-template']],
    ],
  ],
  [
    'Real Estate',
    [
      ['manage_re_properties', 'Properties & Units', [RE_DASHBOARD, 'real-estate/properties', 'real-estate/property-options']],
      ['manage_re_leads', 'Leads / CRM', [RE_DASHBOARD, 'leads/dashboard', 'real-estate/leads', 'email-inbox']],
      ['manage_re_deals', 'Deals & Pipeline', [RE_DASHBOARD, 'real-estate/deals']],
      ['manage_re_leases', 'Leases', [RE_DASHBOARD, 'real-estate/leases']],
      ['manage_re_rent', 'Rent Collection', [RE_DASHBOARD, 'real-estate/rent-invoices', 'real-estate/rent-invoice-template']],
      ['manage_re_maintenance', 'Maintenance Requests', [RE_DASHBOARD, 'real-estate/maintenance']],
      ['manage_re_viewings', 'Property Viewings', [RE_DASHBOARD, 'real-estate/viewings']],
    ],
  ],
  [
    'Reporting',
    [
      ['view_reports', 'Reports & Analytics', ['reports']],
      ['view_finance_reports', 'Finance / Profit & Loss', ['finance/reports']],
      ['view_team_overview', 'Finance Team Overview', ['finance/reports']],
      ['view_ar_aging', 'AR Aging Report', ['finance/reports']],
      ['view_tax_summary', 'Tax Summary Report', ['finance/reports']],
      // The activity-log route itself is open; the code only shows its menu entry.
      ['view_activity_logs', 'Activity Logs'],
    ],
  ],
  [
    'Settings',
    [
      ['system_settings', 'System Settings'],
      ['manage_invoices', 'Invoice Print Template'],
      ['manage_taxes', 'Manage Taxes', ['taxes']],
      ['manage_businesses', 'Manage Businesses', ['my-businesses']],
    ],
  ],
  [
    'Integrations',
    [
      ecommerce('shopify', 'Shopify'),
      ecommerce('bigcommerce', 'BigCommerce'),
      ecommerce('wix', 'Wix'),
      ecommerce('woocommerce', 'WooCommerce'),
      ecommerce('squarespace', 'Squarespace'),
      ecommerce('magento', 'Magento'),
      ecommerce('opencart', 'OpenCart'),
      ecommerce('prestashop', 'PrestaShop'),
      ecommerce('amazon', 'Amazon'),
      ecommerce('ebay', 'eBay'),
      ecommerce('tiktokshop', 'TikTok Shop'),
      ecommerce('etsy', 'Etsy'),
      ecommerce('walmart', 'Walmart Marketplace'),
      ecommerce('metashops', 'Facebook & Instagram Shops'),
      ecommerce('googleshopping', 'Google Shopping'),
      ecommerce('daraz', 'Daraz'),
      ecommerce('lazada', 'Lazada'),
      ecommerce('shopee', 'Shopee'),
      ['manage_email_accounts', 'Email Accounts', ['email-accounts', 'email-templates', 'bulk-email']],
      ['manage_google_sheet_connections', 'Google Sheet Connections'],
    ],
  ],
  [
    'Vendor',
    [
      ['access_vendor_buyer', 'Vendor Buyer Access', ['marketplace', 'wholesale-orders']],
      ['access_vendor_seller', 'Vendor Seller Access', ['vendor/dashboard', 'vendor-profile', 'vendor/listings', 'vendor/orders']],
    ],
  ],
  [
    'Advanced',
    [
      ['access_advanced_analytics', 'Advanced Analytics', ['advanced-analytics']],
      ['access_bulk_operations', 'Bulk Operations'],
    ],
  ],
  [
    'Medical',
    [
      ['access_medical', 'Medical Module', MEDICAL_ROUTES],
      ['manage_patients', 'Manage Patients'],
      ['manage_doctors', 'Manage Doctors'],
      ['manage_appointments', 'Manage Appointments'],
      ['manage_prescriptions', 'Manage Prescriptions'],
      ['access_medical_reminders', 'Medical Reminders', ['medical/reminders']],
      ['access_medical_patient_tracking', 'Patient Tracking', ['medical/patient-tracking']],
      ['access_medical_insurance', 'Insurance Management', ['medical/insurance']],
    ],
  ],
  [
    'Delivery',
    [
      ['rider_access', 'Rider Access', ['/staff/rider/dashboard', '/staff/rider/deliveries']],
      ['handle_deliveries', 'Delivery Management'],
    ],
  ],
  [
    'Modules',
    [
      ['access_restaurant', 'Restaurant Module', ['restaurant/dashboard', 'restaurant/menu', 'restaurant/orders', 'restaurant/tables']],
      ['access_facebook', 'Facebook Platform', SOCIAL_ROUTES],
      ['access_instagram', 'Instagram Platform', SOCIAL_ROUTES],
      ['access_whatsapp', 'WhatsApp Platform', SOCIAL_ROUTES],
      ['access_factory', 'Factory Module'],
      ['access_pharmacy', 'Pharmacy Module'],
      ['internal_chat', 'Internal Chat', ['chat']],
      ['internal_chat_groups', 'Internal Chat — Group Chat'],
    ],
  ],
];

/** Business codes the role editor does not offer. */
const unlisted: ReadonlyArray<readonly [code: string, routes: readonly string[]]> = [
  ['device_attendance', ['fingerprint-devices']],
  ['manage_gaming_sessions', ['snooker/dashboard', 'snooker/sessions', 'arcade/dashboard', 'arcade/sessions']],
  ['manage_gaming_stations', ['snooker/tables', 'snooker/session-types', 'arcade/stations', 'arcade/session-types']],
  ['access_client_portal', []],
  ['access_vendor', []],
  ['access_multi_branch_view', ['multi-branch-view']],
];

/** Platform codes with their labels in the platform-team view. */
const platform: readonly Row[] = [
  ['sa_dashboard', 'Dashboard', ['', 'demo-requests']],
  ['sa_manage_businesses', 'Manage Businesses', ['businesses', 'businesses/:id']],
  ['sa_view_activity_logs', 'Activity Logs', ['activity-logs']],
  ['sa_manage_business_types', 'Business Types', ['business-types']],
  ['sa_manage_business_categories', 'Business Categories', ['business-categories']],
  ['sa_view_revenue_reports', 'Revenue Reports', ['revenue-reports']],
  ['sa_manage_settings', 'Platform Settings', ['settings']],
  ['sa_manage_legal_pages', 'Legal Pages', ['legal-pages']],
  ['sa_manage_documents', 'Documents', ['documents']],
  ['sa_manage_team', 'Manage Team', ['team', 'roles']],
  ['chat_support', 'Chat Support', ['customer-support', 'support-tickets']],
  ['view_customers', 'View Conversations', ['customer-support']],
  ['sa_manage_demo_requests', 'Demo Requests', ['demo-requests']],
  ['sa_manage_guides', 'Manage Guides', ['learn-guides']],
  ['allow_impersonation', 'Business Portal Access'],
  ['manage_support_tickets', 'Support Tickets', ['support-tickets']],
  ['monitor_error_logs', 'Error Logs', ['error-logs']],
];

/** Every permission code: the catalogue in its order, the unlisted business codes, the platform codes. */
export const PermissionCodes: readonly PermissionCodeEntry[] = [
  ...catalogue.flatMap(([category, rows]) =>
    rows.map(([code, name, routes = []]): PermissionCodeEntry => ({ code, name, category, scope: 'business', routes: routes.map(businessPath) })),
  ),
  ...unlisted.map(([code, routes]): PermissionCodeEntry => ({ code, scope: 'business', routes: routes.map(businessPath) })),
  ...platform.map(([code, name, routes = []]): PermissionCodeEntry => ({ code, name, scope: 'platform', routes: routes.map(consolePath) })),
  { code: 'sa_manage_vendors', scope: 'platform', routes: [consolePath('vendors')] },
];

const byCode: ReadonlyMap<string, PermissionCodeEntry> = new Map(PermissionCodes.map((entry) => [entry.code, entry]));

export function permissionCode(code: string): PermissionCodeEntry | undefined {
  return byCode.get(code);
}

/** The display name of a code, or the code itself when it has none. */
export function permissionName(code: string): string {
  return byCode.get(code)?.name ?? code;
}

/** Role-editor categories, in the editor's order. */
export const PermissionCategories: readonly PermissionCategory[] = catalogue.map(([category]) => category);

/** The role editor's assignable codes, in its order. */
export const PermissionCatalogue: readonly PermissionCodeEntry[] = PermissionCodes.filter((entry) => entry.category !== undefined);

/** The codes whose badges the employee list labels with their display names. */
export const StaffBadgeCodes: readonly string[] = [
  'pos_sales',
  'view_orders',
  'process_refunds',
  'manage_products',
  'view_products',
  'manage_categories',
  'create_tickets',
  'update_tickets',
  'manage_customers',
  'view_reports',
  'view_finance_reports',
  'access_medical',
  'manage_patients',
  'manage_doctors',
  'manage_appointments',
  'manage_prescriptions',
  'access_medical_reminders',
  'access_medical_patient_tracking',
  'access_medical_insurance',
  'access_restaurant',
  'access_facebook',
  'access_instagram',
  'access_whatsapp',
  'rider_access',
];

/** The codes that admit a route, in table order. */
export function codesAdmitting(path: string): string[] {
  return PermissionCodes.filter((entry) => entry.routes.includes(path)).map((entry) => entry.code);
}

/** Any of these opens the HRMS dashboard. */
export const HrmsCodes: readonly string[] = codesAdmitting('/admin/hrms');
/** Any of these opens the real-estate dashboard. */
export const RealEstateCodes: readonly string[] = codesAdmitting(businessPath(RE_DASHBOARD));
/** Any of these opens the e-commerce integrations. */
export const EcommerceCodes: readonly string[] = codesAdmitting('/admin/ecommerce-integrations');
/** Any of these opens the social-media desks. */
export const SocialMediaCodes: readonly string[] = codesAdmitting('/admin/social-platforms');

/** Who may open a portal: only the allowed roles, or every role but the excluded ones. */
export type RoleRule = { allow: readonly string[]; exclude?: never } | { exclude: readonly string[]; allow?: never };

export type PortalBase = '/super-admin' | '/affiliate' | '/admin' | '/support-staff' | '/staff' | '/client' | '/doctor';

export const PortalRoles: Readonly<Record<PortalBase, RoleRule>> = {
  '/super-admin': { allow: ['super-admin', 'support-staff'] },
  '/affiliate': { allow: ['affiliate'] },
  '/admin': { exclude: ['super-admin', 'support-staff', 'project-client'] },
  '/support-staff': { allow: ['support-staff'] },
  '/staff': { exclude: ['admin', 'super-admin', 'support-staff', 'project-client'] },
  '/client': { allow: ['project-client'] },
  '/doctor': { allow: ['doctor'] },
};

export function roleAdmitted(rule: RoleRule, role: string): boolean {
  return rule.allow ? rule.allow.includes(role) : !rule.exclude.includes(role);
}

/** A user's own check: an empty (or missing) list is unrestricted, else it must hold one of the codes. */
export function permits(permissionCodes: readonly string[] | null | undefined, codes: string | readonly string[]): boolean {
  if (!permissionCodes || permissionCodes.length === 0) return true;
  const wanted = typeof codes === 'string' ? [codes] : codes;
  return wanted.some((code) => permissionCodes.includes(code));
}

/** A business feature is on when the business's own codes hold it. */
export function hasBusinessFeature(businessPermissionCodes: readonly string[] | null | undefined, code: string): boolean {
  return (businessPermissionCodes ?? []).includes(code);
}
