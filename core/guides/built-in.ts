// The help built into the client for the main topics. A record written by an
// operator replaces these texts part by part; the icon and colour always come
// from here.

import {
  BarChart3,
  BookOpen,
  Building2,
  LayoutDashboard,
  MonitorSmartphone,
  Package,
  Receipt,
  ShoppingCart,
  Store,
  UserCog,
  Users,
  type LucideIcon,
} from 'lucide-react';

export interface GuideItem {
  title: string;
  description: string;
}

export interface BuiltInGuide {
  icon: LucideIcon;
  /** Tailwind classes of the icon's tile. */
  color: string;
  title: string;
  subtitle: string;
  overview: string;
  cards: readonly GuideItem[];
  screenshotLabel: string;
  screenshotDescription: string;
  steps: readonly GuideItem[];
}

export const DefaultGuideIcon: LucideIcon = BookOpen;
export const DefaultGuideColor = 'bg-blue-100 text-blue-600 dark:bg-blue-900/40 dark:text-blue-300';

export const BuiltInGuides: Readonly<Record<string, BuiltInGuide>> = {
  dashboard: {
    icon: LayoutDashboard,
    color: 'bg-indigo-100 text-indigo-600 dark:bg-indigo-900/40 dark:text-indigo-300',
    title: 'Dashboard',
    subtitle: 'Your business at a glance — revenue, activity, and key metrics all in one place.',
    overview:
      'The Dashboard is the first page you see after signing in. It adds up the sales of the branch you are working in, shows how today compares with earlier days, and lists what needs attention, such as products running low on stock. Switch the branch at the top of the window to see another branch.',
    cards: [
      { title: 'Revenue and orders', description: 'Today’s takings, the number of invoices and the average sale, next to the figures of the chosen period.' },
      { title: 'Trends', description: 'A chart of sales over the period, so a slow day or a busy week stands out at once.' },
      { title: 'Alerts', description: 'Low-stock products and recent activity, each linking to the page where you can act on it.' },
    ],
    screenshotLabel: 'The Dashboard',
    screenshotDescription: 'Figures across the top, the sales chart below and the alerts at the side.',
    steps: [
      { title: 'Open the Dashboard', description: 'Choose Dashboard at the top of the side menu; it also opens by itself after you sign in.' },
      { title: 'Pick the branch', description: 'Use the branch switcher in the header to choose the branch whose figures you want.' },
      { title: 'Choose a period', description: 'Select today, this week, this month or a custom range to change every figure on the page.' },
      { title: 'Follow up', description: 'Click a low-stock product or a recent invoice to open it and take action.' },
    ],
  },
  pos: {
    icon: ShoppingCart,
    color: 'bg-emerald-100 text-emerald-600 dark:bg-emerald-900/40 dark:text-emerald-300',
    title: 'Point of Sale (POS)',
    subtitle: 'Process sales fast — search products, scan barcodes, apply discounts, and accept payments.',
    overview:
      'The POS is the till. Add products to the cart by searching or scanning, attach a customer if you want the sale on their history, take the payment and print the receipt. Every completed sale becomes an invoice and takes the sold quantities out of the branch’s stock.',
    cards: [
      { title: 'Search and scan', description: 'Type a name or SKU, or scan a barcode with a scanner; the product goes straight into the cart.' },
      { title: 'Discounts and charges', description: 'Give a discount on a line or on the whole sale and add misc charges such as delivery.' },
      { title: 'Payments and receipts', description: 'Take cash, card or a split payment; the change is worked out and the receipt prints at once.' },
    ],
    screenshotLabel: 'The POS screen',
    screenshotDescription: 'Products on the left, the cart with totals and the payment button on the right.',
    steps: [
      { title: 'Open the POS', description: 'Choose POS in the side menu. Make sure the right branch is selected in the header.' },
      { title: 'Add products', description: 'Search by name or scan the barcode. Change the quantity in the cart if a customer buys several.' },
      { title: 'Pick the customer (optional)', description: 'Search for a customer by name or phone, or add a new one, so the sale shows on their history.' },
      { title: 'Apply a discount (optional)', description: 'Enter a discount on a line or on the total; the totals update as you type.' },
      { title: 'Take the payment', description: 'Choose the payment method, enter the amount received and complete the sale. The receipt prints and the invoice is saved.' },
    ],
  },
  products: {
    icon: Package,
    color: 'bg-amber-100 text-amber-600 dark:bg-amber-900/40 dark:text-amber-300',
    title: 'Products & Inventory',
    subtitle: 'Manage your entire product catalog — add items, set prices, track stock, and import in bulk.',
    overview:
      'Products holds everything you sell: names, SKUs and barcodes, categories, cost and sale prices and the stock of each branch. Keep it up to date and the POS, invoices and reports stay right. Large catalogues can be brought in at once from a spreadsheet.',
    cards: [
      { title: 'Prices and stock', description: 'Set cost and sale price, the tax that applies and the quantity on hand in each branch.' },
      { title: 'Categories', description: 'Group products so they are quick to find at the till and easy to compare in reports.' },
      { title: 'Bulk import', description: 'Bring in many products from a CSV or Excel file, or keep them in step with a linked spreadsheet.' },
    ],
    screenshotLabel: 'The product list',
    screenshotDescription: 'Search and filters above a table of products with their price and stock.',
    steps: [
      { title: 'Open Products', description: 'In the side menu open Inventory and choose Products.' },
      { title: 'Add a product', description: 'Press the add button, fill in the name, SKU or barcode, category and prices, then save.' },
      { title: 'Set the stock', description: 'Enter the quantity on hand for the branch. Sales at the POS then lower it by themselves.' },
      { title: 'Organise with categories', description: 'Under Inventory choose Categories to add the groups your products belong to.' },
      { title: 'Import in bulk', description: 'Use the import button on the product list to upload a file and check the preview before the products are created.' },
    ],
  },
  customers: {
    icon: Users,
    color: 'bg-sky-100 text-sky-600 dark:bg-sky-900/40 dark:text-sky-300',
    title: 'Customers',
    subtitle: 'Build lasting relationships — track customer profiles, purchase history, and loyalty.',
    overview:
      'Customers keeps the people you sell to: contact details, what they bought and what they still owe. Pick a customer at the POS and every sale lands on their history, so you can look up a past purchase or follow up on a balance.',
    cards: [
      { title: 'Profiles', description: 'Name, phone, e-mail and address in one place, searchable from the POS.' },
      { title: 'Purchase history', description: 'Every invoice of the customer, with totals and what is still due.' },
      { title: 'Loyalty', description: 'See your best customers by what they spend and how often they come back.' },
    ],
    screenshotLabel: 'The customer list',
    screenshotDescription: 'A searchable table of customers with their contact details and totals.',
    steps: [
      { title: 'Open Customers', description: 'Choose Customers in the side menu.' },
      { title: 'Add a customer', description: 'Press the add button, enter the name and phone number (and e-mail if you have it) and save.' },
      { title: 'Find a customer', description: 'Search by name, phone or e-mail; the list narrows as you type.' },
      { title: 'Look at the history', description: 'Open a customer to see their invoices and any balance still due.' },
    ],
  },
  orders: {
    icon: Receipt,
    color: 'bg-violet-100 text-violet-600 dark:bg-violet-900/40 dark:text-violet-300',
    title: 'Invoices & Orders',
    subtitle: 'Review all transactions, manage invoices, and process refunds from one place.',
    overview:
      'Invoices lists every sale of the branch: from the POS, from repairs and from connected online stores. Open an invoice to print it again, take a further payment on a balance or refund items; a refund puts the stock back.',
    cards: [
      { title: 'Every sale', description: 'Search by invoice number or customer and filter by date, status or payment method.' },
      { title: 'Reprint and share', description: 'Print an invoice again or save it as a PDF for the customer.' },
      { title: 'Refunds', description: 'Refund a whole invoice or some lines; the amounts and stock are corrected for you.' },
    ],
    screenshotLabel: 'The invoice list',
    screenshotDescription: 'Invoices with their number, customer, total and status.',
    steps: [
      { title: 'Open Invoices', description: 'Choose Invoices in the side menu.' },
      { title: 'Find the invoice', description: 'Search by number or customer name, or narrow the list with the date and status filters.' },
      { title: 'Open it', description: 'Click the invoice to see its lines, payments and balance.' },
      { title: 'Print or refund', description: 'Use the print button for a copy, or the refund button to return items and money.' },
    ],
  },
  staff: {
    icon: UserCog,
    color: 'bg-rose-100 text-rose-600 dark:bg-rose-900/40 dark:text-rose-300',
    title: 'Staff Management',
    subtitle: 'Add team members, assign roles and permissions, and control who can do what.',
    overview:
      'Employee holds the people who work in your business. Each one signs in with their own account and sees only the pages their permissions allow — a cashier can be given the POS and nothing else, a manager the reports too. Assign each member to the branches they work in.',
    cards: [
      { title: 'Accounts', description: 'Every member signs in with their own e-mail and password, so each action is on record.' },
      { title: 'Permissions', description: 'Tick the permission codes a member needs; the menu shows them only what they may use.' },
      { title: 'Branches', description: 'Give a member one branch or several, and they work only in those.' },
    ],
    screenshotLabel: 'The employee list',
    screenshotDescription: 'Team members with their role, branches and status.',
    steps: [
      { title: 'Open Employee', description: 'Choose Employee in the side menu.' },
      { title: 'Add a member', description: 'Press the add button and enter the name, e-mail and a first password.' },
      { title: 'Choose permissions', description: 'Tick what the member may do, for example POS sales and viewing invoices for a cashier.' },
      { title: 'Assign branches', description: 'Pick the branches the member works in, then save.' },
      { title: 'Hand over the sign-in', description: 'Give the member their e-mail and password; they can change the password from their profile.' },
    ],
  },
  reports: {
    icon: BarChart3,
    color: 'bg-teal-100 text-teal-600 dark:bg-teal-900/40 dark:text-teal-300',
    title: 'Reports & Analytics',
    subtitle: 'Understand your business deeply — revenue trends, top products, staff performance, and more.',
    overview:
      'Reports turns your sales into figures you can act on: revenue and profit over a period, the products that sell best, the payment methods used and how each staff member sells. Every report can be exported for your accountant.',
    cards: [
      { title: 'Revenue and profit', description: 'Sales, costs and profit by day, week or month for the period you choose.' },
      { title: 'Top products', description: 'What sells most by quantity and by revenue, so you know what to reorder.' },
      { title: 'Staff performance', description: 'Sales by team member, to see who sells what and when.' },
    ],
    screenshotLabel: 'The reports page',
    screenshotDescription: 'The period chooser above charts and tables of the chosen report.',
    steps: [
      { title: 'Open Reports', description: 'Choose Reports in the side menu.' },
      { title: 'Choose the period', description: 'Pick today, this week, this month or your own dates.' },
      { title: 'Read the figures', description: 'Look through revenue, top products and staff; hover over a chart for the exact values.' },
      { title: 'Export', description: 'Use the export button to save the figures as CSV or PDF.' },
    ],
  },
  marketplace: {
    icon: Store,
    color: 'bg-orange-100 text-orange-600 dark:bg-orange-900/40 dark:text-orange-300',
    title: 'Wholesale Marketplace',
    subtitle: 'Buy products in bulk from approved vendors at discounted wholesale prices.',
    overview:
      'The Marketplace lists stock offered by approved vendors at wholesale prices. Browse the listings, order in bulk and follow the order until it arrives; what you receive can then be added to your own inventory.',
    cards: [
      { title: 'Approved vendors', description: 'Only vendors checked by the platform can list, so you know who you buy from.' },
      { title: 'Bulk prices', description: 'Each listing shows its wholesale price and the least quantity you can order.' },
      { title: 'Order tracking', description: 'My Orders shows every wholesale order and where it stands.' },
    ],
    screenshotLabel: 'The Marketplace',
    screenshotDescription: 'Vendor listings with their price, least order and vendor name.',
    steps: [
      { title: 'Open the Marketplace', description: 'Choose Marketplace in the side menu, under the Marketplace section.' },
      { title: 'Find a product', description: 'Search or browse the listings and open one for its details.' },
      { title: 'Place the order', description: 'Enter the quantity (at least the listed minimum) and send the order.' },
      { title: 'Follow it', description: 'Open My Orders to see the order’s status until it is delivered.' },
    ],
  },
  'sa-dashboard': {
    icon: MonitorSmartphone,
    color: 'bg-indigo-100 text-indigo-600 dark:bg-indigo-900/40 dark:text-indigo-300',
    title: 'Platform Dashboard',
    subtitle: 'Monitor the entire platform — business growth, revenue, and key health metrics.',
    overview:
      'The Platform Dashboard shows how the whole platform is doing: how many businesses are registered and active, how many joined recently, what the subscriptions bring in and what needs an operator’s attention.',
    cards: [
      { title: 'Growth', description: 'New and active businesses over time.' },
      { title: 'Revenue', description: 'Subscription income for the period, next to earlier periods.' },
      { title: 'Health', description: 'Open support conversations and recent errors, each a click away.' },
    ],
    screenshotLabel: 'The Platform Dashboard',
    screenshotDescription: 'Platform figures across the top with growth and revenue charts below.',
    steps: [
      { title: 'Open the dashboard', description: 'Choose Dashboard at the top of the side menu.' },
      { title: 'Read the figures', description: 'Check businesses, subscriptions and revenue for the chosen period.' },
      { title: 'Act on what needs attention', description: 'Follow the links to support conversations or error logs.' },
      { title: 'Go deeper', description: 'Open Revenue Reports for the earnings in detail.' },
    ],
  },
  'sa-businesses': {
    icon: Building2,
    color: 'bg-cyan-100 text-cyan-600 dark:bg-cyan-900/40 dark:text-cyan-300',
    title: 'Business Management',
    subtitle: 'View, manage, and support every business registered on the platform.',
    overview:
      'Businesses lists every business on the platform with its type, owner, plan and status. Open one to see its details, change its modules, suspend or reactivate it, or sign in on its behalf to help the owner.',
    cards: [
      { title: 'Every business', description: 'Search by name or owner and filter by type and status.' },
      { title: 'Modules and plan', description: 'Switch the features a business may use and see its subscription.' },
      { title: 'Support', description: 'Sign in as the business to see what the owner sees; every action is recorded in the activity log.' },
    ],
    screenshotLabel: 'The business list',
    screenshotDescription: 'Businesses with their owner, type, plan and status.',
    steps: [
      { title: 'Open Businesses', description: 'Choose Businesses in the side menu.' },
      { title: 'Find the business', description: 'Search by name or owner e-mail, or filter by type and status.' },
      { title: 'Open its details', description: 'Click the business to see its branches, modules and subscription.' },
      { title: 'Make the change', description: 'Edit modules, suspend or reactivate, and save.' },
      { title: 'Help the owner', description: 'Use sign in as business to look at a problem from their side.' },
    ],
  },
};
