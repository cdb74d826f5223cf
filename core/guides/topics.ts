// The fixed list of guide topics, by group, and the rule deciding which of
// them a reader's hub lists.

import { HrmsCodes } from '../portals/permission-codes';

export interface GuideKey {
  key: string;
  label: string;
  group: GuideGroup;
  /** Any one of these codes admits. */
  requiredAnyPerm?: readonly string[];
  /** Values of primaryDashboard that admit. */
  allowedDashboards?: readonly string[];
}

export type GuideGroup =
  | 'Core'
  | 'Staff & Roles'
  | 'HRMS'
  | 'Restaurant'
  | 'Medical'
  | 'Social Media'
  | 'Factory & Pharmacy'
  | 'Finance & Projects'
  | 'Settings'
  | 'Super Admin';

type Entry = [key: string, label: string, codes?: readonly string[], dashboards?: readonly string[]];

const TICKETS = ['create_tickets', 'manage_tickets'];
const SOCIAL = ['access_facebook', 'access_instagram', 'access_whatsapp'];
const HRMS_ONLY = ['hrms'];

const groups: readonly [GuideGroup, readonly Entry[]][] = [
  [
    'Core',
    [
      ['dashboard', 'Dashboard'],
      ['pos', 'Point of Sale (POS)'],
      ['products', 'Products & Inventory'],
      ['categories', 'Categories'],
      ['customers', 'Customers'],
      ['orders', 'Invoices & Orders'],
      ['reports', 'Reports & Analytics'],
      ['tickets', 'Ticket System', TICKETS],
      ['marketplace', 'Wholesale Marketplace', ['access_vendor_buyer']],
      ['wholesale-orders', 'Wholesale Orders', ['access_vendor_buyer']],
      ['vendor-profile', 'Vendor Profile & Listings', ['access_vendor_seller']],
      ['my-businesses', 'My Businesses & Branches'],
      ['activity-logs', 'Activity Logs'],
    ],
  ],
  [
    'Staff & Roles',
    [
      ['staff', 'Staff Management'],
      ['roles', 'Roles & Permissions'],
    ],
  ],
  [
    'HRMS',
    [
      ['hrms-dashboard', 'HRMS Dashboard', HrmsCodes],
      ['attendance', 'Attendance Tracking', ['manage_attendance']],
      ['leave', 'Leave Management', ['manage_leave']],
      ['payroll', 'Payroll & Salary Slips', ['manage_payroll']],
      ['claims', 'Expense Claims', ['manage_claims']],
      ['claim-categories', 'Claim Categories', ['manage_claims']],
      ['departments', 'Departments', ['manage_departments']],
      ['announcements', 'Announcements', ['manage_announcements']],
      ['tasks', 'Tasks', ['manage_tasks']],
      ['reviews', 'Annual Reviews', ['manage_reviews']],
      ['internal-jobs', 'Internal Jobs', ['manage_internal_jobs']],
      ['hr-documents', 'HR Documents', ['manage_documents']],
      ['trainings', 'Trainings', ['manage_trainings']],
      ['fingerprint-devices', 'Fingerprint Devices', ['manage_attendance']],
      ['hrms-settings', 'HRMS Settings', undefined, HRMS_ONLY],
    ],
  ],
  [
    'Restaurant',
    [
      ['restaurant-dashboard', 'Restaurant Dashboard', ['access_restaurant']],
      ['restaurant-menu', 'Menu Management', ['access_restaurant']],
      ['restaurant-orders', 'Restaurant Orders', ['access_restaurant']],
      ['restaurant-tables', 'Table Management', ['access_restaurant']],
    ],
  ],
  [
    'Medical',
    [
      ['medical-dashboard', 'Medical Dashboard', ['access_medical']],
      ['medical-appointments', 'Appointments', ['access_medical']],
      ['medical-patients', 'Patients', ['access_medical']],
      ['medical-doctors', 'Doctors', ['access_medical']],
      ['medical-appointment-types', 'Appointment Types', ['access_medical']],
      ['medical-reminders', 'Reminders', ['access_medical_reminders']],
      ['medical-patient-tracking', 'Patient Tracking', ['access_medical_patient_tracking']],
      ['medical-insurance', 'Insurance', ['access_medical_insurance']],
    ],
  ],
  [
    'Social Media',
    [
      ['social-platforms', 'Connected Accounts', SOCIAL],
      ['social-posts', 'Posts', SOCIAL],
      ['social-messages', 'Messages', SOCIAL],
    ],
  ],
  [
    'Factory & Pharmacy',
    [
      ['factory-medicines', 'Factory — Medicines', ['access_factory']],
      ['factory-orders', 'Factory — Order Inbox', ['access_factory']],
      ['factory-connections', 'Factory — Connections', ['access_factory']],
      ['pharmacy-factories', 'Pharmacy — Browse Factories', ['access_pharmacy']],
      ['pharmacy-orders', 'Pharmacy — My Orders', ['access_pharmacy']],
      ['pharmacy-connections', 'Pharmacy — Connections', ['access_pharmacy']],
    ],
  ],
  [
    'Finance & Projects',
    [
      ['finance-dashboard', 'Finance Dashboard', undefined, ['finance']],
      ['projects', 'Projects & P&L', ['manage_projects']],
      ['budgets', 'Budgets', ['manage_budgets']],
      ['expenses', 'Expenses & Approvals', ['manage_budgets']],
      ['expense-categories', 'Expense Categories', ['manage_budgets']],
      ['supplier-bills', 'Supplier Bills (AP)', ['manage_supplier_bills']],
      ['finance-reports', 'Finance Reports & Team Overview', ['manage_budgets', 'manage_projects', 'manage_supplier_bills', 'view_finance_reports']],
    ],
  ],
  [
    'Settings',
    [
      ['suppliers', 'Suppliers'],
      ['manufacturers', 'Manufacturers'],
      ['taxes', 'Taxes'],
      ['device-conditions', 'Device Conditions'],
      ['misc-charges', 'Misc Charges'],
      ['ecommerce-integrations', 'E-commerce Integrations'],
      ['ticket-statuses', 'Ticket Statuses', TICKETS],
      ['hrms-settings', 'HRMS Settings', undefined, HRMS_ONLY],
    ],
  ],
  [
    'Super Admin',
    [
      ['sa-dashboard', 'Platform Dashboard'],
      ['sa-businesses', 'Business Management'],
      ['sa-business-types', 'Business Types'],
      ['sa-platform-settings', 'Platform Settings'],
      ['sa-revenue-reports', 'Revenue Reports'],
      ['sa-vendors', 'Vendors'],
      ['sa-legal-pages', 'Legal Pages'],
      ['sa-documents', 'Documents'],
      ['sa-team', 'Platform Team'],
      ['sa-activity-logs', 'Activity Logs'],
      ['sa-demo-requests', 'Demo Requests'],
      ['sa-customer-support', 'Customer Support'],
      ['sa-support-tickets', 'Support Tickets'],
      ['sa-permissions', 'Permissions'],
      ['sa-roles', 'Role Management'],
      ['sa-error-logs', 'Error Logs / Monitoring'],
      ['sa-business-categories', 'Business Categories'],
    ],
  ],
];

/** Every topic in its defined order ("hrms-settings" is listed in two groups). */
export const GuideKeys: readonly GuideKey[] = groups.flatMap(([group, entries]) =>
  entries.map(([key, label, codes, dashboards]) => ({
    key,
    label,
    group,
    ...(codes ? { requiredAnyPerm: codes } : {}),
    ...(dashboards ? { allowedDashboards: dashboards } : {}),
  })),
);

export const BusinessGuideGroups: readonly GuideGroup[] = [
  'Core',
  'Finance & Projects',
  'Staff & Roles',
  'HRMS',
  'Restaurant',
  'Medical',
  'Social Media',
  'Factory & Pharmacy',
  'Settings',
];
export const OperatorGuideGroups: readonly GuideGroup[] = ['Super Admin'];

/** The topic's label, or undefined for a key outside the list. */
export function guideLabel(key: string): string | undefined {
  return GuideKeys.find((topic) => topic.key === key)?.label;
}

export interface GuideReader {
  primaryDashboard?: string | null;
  permissionCodes?: readonly string[] | null;
  businessPermissionCodes?: readonly string[] | null;
}

/**
 * Whether the hub lists `topic` for `reader`: its dashboards (when given)
 * hold the reader's primaryDashboard; one of its codes (when given) is among
 * the reader's own or business codes; and the service's codes for the key
 * (when any) meet the reader's own codes, unless the reader has none.
 */
export function topicShown(topic: GuideKey, reader: GuideReader, serverCodes?: readonly string[]): boolean {
  if (topic.allowedDashboards && !topic.allowedDashboards.includes(reader.primaryDashboard ?? '')) return false;
  const own = reader.permissionCodes ?? [];
  if (topic.requiredAnyPerm) {
    const business = reader.businessPermissionCodes ?? [];
    if (!topic.requiredAnyPerm.some((code) => own.includes(code) || business.includes(code))) return false;
  }
  if (serverCodes && serverCodes.length > 0 && own.length > 0 && !serverCodes.some((code) => own.includes(code))) return false;
  return true;
}

export interface GuideSection {
  group: GuideGroup;
  topics: GuideKey[];
}

/** The groups of a portal with the topics shown to `reader`; empty groups left out. */
export function hubSections(
  groupOrder: readonly GuideGroup[],
  reader: GuideReader,
  serverCodes: Readonly<Record<string, readonly string[]>> = {},
): GuideSection[] {
  return groupOrder
    .map((group) => ({
      group,
      topics: GuideKeys.filter((topic) => topic.group === group && topicShown(topic, reader, serverCodes[topic.key])),
    }))
    .filter((section) => section.topics.length > 0);
}
