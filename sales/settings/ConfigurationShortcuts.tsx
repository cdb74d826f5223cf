// ConfigurationShortcuts: one card per configuration area the user may open,
// each with its label, description and an arrow, opening its route.

import { Link } from 'react-router-dom';
import { ChevronRight } from 'lucide-react';
import { permits } from '../../core/portals/permission-codes';

export interface ShortcutEntry {
  label: string;
  description: string;
  route: string;
  code: string;
  /** Shown only when the business's primary dashboard is this module. */
  module?: string;
}

export const ConfigurationShortcutTable: readonly ShortcutEntry[] = [
  { label: 'Suppliers', description: 'Manage product suppliers and vendor contacts', route: '/admin/suppliers', code: 'manage_suppliers' },
  { label: 'Manufacturers', description: 'Manage device manufacturers and their models', route: '/admin/manufacturers', code: 'manage_manufacturers' },
  { label: 'Device Conditions', description: 'Manage condition options (New, Used, Refurbished…)', route: '/admin/device-conditions', code: 'manage_conditions' },
  { label: 'Taxes', description: 'Configure tax rates and types for your business', route: '/admin/taxes', code: 'manage_taxes' },
  { label: 'Categories', description: 'Organise products with a nested category tree', route: '/admin/categories', code: 'manage_categories' },
  { label: 'Roles & Permissions', description: 'Define staff roles and their access levels', route: '/admin/roles', code: 'manage_staff' },
  { label: 'Departments', description: 'Manage departments and organisational structure', route: '/admin/departments', code: 'manage_departments' },
  { label: 'Ticket Statuses', description: 'Manage status options for repair ticket workflows', route: '/admin/ticket-statuses', code: 'create_tickets' },
  { label: 'Vendor Profile', description: 'Submit and manage your vendor marketplace profile', route: '/admin/vendor-profile', code: 'access_vendor' },
  { label: 'Appointment Types', description: 'Manage appointment type options for medical bookings', route: '/admin/medical/appointment-types', code: 'access_medical' },
  { label: 'Invoice Print Template', description: 'Customize style, colors, header, footer and paper size of printed invoices', route: '/admin/invoice-template', code: 'manage_invoices' },
  { label: 'Payslip Template', description: 'Customize style, colors, logo and footer message of salary slips', route: '/admin/payslip-template', code: 'manage_payroll' },
  { label: 'Payment Accounts', description: 'Add bank accounts and mobile wallets (EasyPaisa, JazzCash) for receiving payments', route: '/admin/payment-accounts', code: 'manage_payment_accounts' },
  { label: 'Expense Categories', description: 'Define categories for organising business expenses (Internet, Rent, Salaries…)', route: '/admin/expense-categories', code: 'manage_budgets' },
  { label: 'Marketplaces', description: 'Manage your sales channels — TikTok, Daraz, Amazon, eBay, etc.', route: '/admin/project-marketplaces', code: 'manage_marketplaces' },
  { label: 'Supplier Bills', description: 'Track supplier invoices, record payments and view AP aging report', route: '/admin/supplier-bills', code: 'manage_supplier_bills' },
  { label: 'Snooker Session Types', description: 'Define billing methods and rates for snooker sessions (per hour, per minute, per game)', route: '/admin/snooker/session-types', code: 'manage_gaming_stations', module: 'snooker' },
  { label: 'Arcade Session Types', description: 'Define billing methods and rates for arcade sessions (per hour, per minute, per game)', route: '/admin/arcade/session-types', code: 'manage_gaming_stations', module: 'arcade' },
  { label: 'Gaming Ticket Rates', description: 'Define duration presets and prices shown when creating a gaming ticket', route: '/admin/gaming-ticket-rates', code: 'manage_gaming_tickets' },
  { label: 'Gaming Ticket Template', description: 'Customize style, colors, logo and footer message of printed gaming tickets', route: '/admin/gaming-ticket-template', code: 'manage_gaming_tickets' },
  { label: 'Property Options', description: 'Manage the Property Type, Purpose, and Furnishing dropdowns used when adding properties', route: '/admin/real-estate/property-options', code: 'manage_re_properties' },
  { label: 'Rent Invoice Template', description: 'Customize style, colors, logo and footer message of printed rent invoices', route: '/admin/real-estate/rent-invoice-template', code: 'manage_re_rent' },
  { label: 'Email Accounts', description: 'Connect Gmail, Outlook, or SMTP accounts to send emails from your own address', route: '/admin/email-accounts', code: 'manage_email_accounts' },
  { label: 'Email Templates', description: 'Create reusable email templates for sending to leads and customers', route: '/admin/email-templates', code: 'manage_email_accounts' },
  { label: 'Bulk Email', description: 'Send a personalized email to up to 10 recipients at once from your connected account', route: '/admin/bulk-email', code: 'manage_email_accounts' },
];

/** The shortcuts shown for these codes and this primary dashboard. */
export function visibleShortcuts(codes: readonly string[], primaryDashboard: string | undefined): ShortcutEntry[] {
  return ConfigurationShortcutTable.filter(
    (entry) => permits(codes, entry.code) && (entry.module === undefined || entry.module === primaryDashboard),
  );
}

export function ConfigurationShortcuts({ codes, primaryDashboard }: { codes: readonly string[]; primaryDashboard?: string }) {
  return (
    <section className="space-y-4">
      <div>
        <h2 className="text-lg font-semibold">Business Configuration</h2>
        <p className="text-sm text-gray-500 dark:text-gray-400">Manage your business modules and settings</p>
      </div>
      <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-3">
        {visibleShortcuts(codes, primaryDashboard).map((entry) => (
          <Link
            key={entry.label}
            to={entry.route}
            className="flex items-center justify-between gap-3 rounded-xl border border-gray-200 bg-white p-4 hover:border-blue-400 hover:shadow-sm dark:border-gray-700 dark:bg-gray-900"
          >
            <span>
              <span className="block font-medium">{entry.label}</span>
              <span className="block text-sm text-gray-500 dark:text-gray-400">{entry.description}</span>
            </span>
            <ChevronRight aria-hidden className="h-5 w-5 shrink-0 text-gray-400" />
          </Link>
        ))}
      </div>
    </section>
  );
}
