// The reports the service aggregates, as they arrive, and the pure figures
// the desk computes from them when the user narrows a list.

export interface ReportInvoice {
  id: string;
  orderNumber: string;
  customerName: string;
  type: 'sale' | 'ticket' | 'refund' | string;
  status: string;
  paymentMethod: string | null;
  totalAmount: number | string;
  amountPaid: number | string | null;
  balanceDue?: number | string;
  taxAmount: number | string;
  placedAt: string;
}

export interface SalesReport {
  totalInvoices: number;
  grossRevenue: number;
  netRevenue: number;
  totalPaid: number;
  totalRefunded: number;
  outstanding: number;
  revenueTrend: number | null;
  collectedTrend: number | null;
  outstandingTrend: number | null;
  typeBreakdown: { type: string; label: string; count: number; amount: number }[];
  paymentBreakdown: { method: string; amount: number }[];
  statusBreakdown: { status: string; count: number }[];
  /** The newest entries (a first page); the rest page through sales/entries. */
  invoices: ReportInvoice[];
  /** Asks sales/entries for the page after `invoices`; null when none follows. */
  invoicesNext?: string | null;
}

/** What a filtered list of entries adds up to (the first page of sales/entries). */
export interface EntryFigures {
  totalEntries: number;
  grossRevenue: number;
  netRevenue: number;
  collected: number;
  outstanding: number;
  refunded: number;
  taxes?: number;
}

/** One page of GET /admin/reports/sales/entries. */
export interface EntriesPage {
  entries: ReportInvoice[];
  next: string | null;
  figures?: EntryFigures;
}

export interface InventoryProduct {
  id: string;
  name: string;
  sku: string | null;
  stock: number;
  price: number;
  cost: number;
  lowStockThreshold: number;
}

export interface InventoryReport {
  totalProducts: number;
  totalStockValue: number;
  totalRetailValue: number;
  lowStockCount: number;
  outOfStockCount: number;
  products: InventoryProduct[];
  lowStockItems: { id: string; name: string; sku: string | null; stock: number; lowStockThreshold: number }[];
}

export interface ProductSalesReport {
  product: { name: string; sku: string | null; stock: number; price: number; cost: number; category: string | null };
  summary: { totalUnitsSold: number; totalRevenue: number; totalCOGS: number; grossProfit: number; margin: number };
  period: string;
  salesByDay: { date: string; revenue: number; unitsSold: number }[];
  recentSales: { orderNumber: string; customerName: string; quantity: number; unitPrice: number; date: string }[];
}

export interface ProductProfit {
  id: string | null;
  name: string;
  unitsSold: number;
  revenue: number;
  cogs: number;
  profit: number;
  margin: number;
}

export interface FinanceReport {
  grossRevenue?: number;
  totalRevenue?: number;
  totalTaxes?: number;
  netRevenue?: number;
  totalCOGS?: number;
  grossProfit?: number;
  profitMargin?: number;
  profitTrend?: number | null;
  marginTrend?: number | null;
  revenueByDay?: { date: string; revenue: number }[];
  topProductsByProfit?: ProductProfit[];
  projectIncomeUSD?: number;
  projectExpenseUSD?: number;
  period?: string;
}

export interface ProjectSalesReport {
  totalEntries: number;
  totalSales: number;
  salesTrend: number | null;
  totalReceived: number;
  collectedTrend: number | null;
  totalOutstanding: number;
  totalProfit: number;
  totalCOGS: number;
  profitMargin: number;
  byStatus: { status: string; amount: number; count: number }[];
  salesByDay: { date: string; amount: number }[];
  byProject: {
    projectId: string;
    projectName: string;
    marketplace: string | null;
    count: number;
    sales: number;
    received: number;
    outstanding: number;
    cogs: number;
    profit: number;
    roi: number | null;
  }[];
  invoices: {
    id: string;
    incomeDate: string;
    title: string;
    projectName: string;
    marketplace: string | null;
    customerName: string | null;
    status: string;
    amount: number;
    receivedAmount: number;
  }[];
}

export const ReportPeriods = [
  { label: 'Last 7 Days', code: '7d' },
  { label: 'Last 30 Days', code: '30d' },
  { label: 'Last 90 Days', code: '90d' },
  { label: 'Last Year', code: '1y' },
] as const;

const num = (v: unknown) => {
  const n = typeof v === 'number' ? v : Number(v);
  return Number.isFinite(n) ? n : 0;
};

export interface InvoiceFigures {
  totalEntries: number;
  grossRevenue: number;
  netRevenue: number;
  collected: number;
  outstanding: number;
  refunded: number;
}

/**
 * The invoice cards over the entries a filter keeps: gross over non-refunds,
 * net over all (refunds are negative), collected the non-refunds' payments,
 * outstanding a running sum of what each still owes, never below 0 (a
 * refunded sale owes nothing: its balanceDue is 0).
 */
export function invoiceFigures(entries: readonly ReportInvoice[]): InvoiceFigures {
  const f: InvoiceFigures = { totalEntries: entries.length, grossRevenue: 0, netRevenue: 0, collected: 0, outstanding: 0, refunded: 0 };
  for (const e of entries) {
    const total = num(e.totalAmount);
    f.netRevenue += total;
    if (e.type === 'refund') {
      f.refunded += Math.abs(total);
      continue;
    }
    f.grossRevenue += total;
    f.collected += num(e.amountPaid);
    const owed = e.balanceDue !== undefined ? num(e.balanceDue) : total - num(e.amountPaid);
    f.outstanding = Math.max(0, f.outstanding + owed);
  }
  return f;
}

/** Taxable entries' gross, taxes and net. */
export function taxFigures(entries: readonly ReportInvoice[]): { gross: number; taxes: number; net: number } {
  let gross = 0;
  let taxes = 0;
  for (const e of entries) {
    gross += num(e.totalAmount);
    taxes += num(e.taxAmount);
  }
  return { gross, taxes, net: gross - taxes };
}

export const isTaxable = (e: ReportInvoice) => num(e.taxAmount) > 0;

/** The distinct customer names, sorted. */
export function customerNames(entries: readonly ReportInvoice[]): string[] {
  return [...new Set(entries.map((e) => e.customerName).filter(Boolean))].sort((a, b) => a.localeCompare(b));
}

/** The margin pill: green from 30, amber from 10, red below. */
export function marginTone(margin: number): 'green' | 'amber' | 'red' {
  if (margin >= 30) return 'green';
  if (margin >= 10) return 'amber';
  return 'red';
}

export interface ReportAccess {
  report: boolean;
  finance: boolean;
  pos: boolean;
  projects: boolean;
}

export type ReportTab = 'sales' | 'taxes' | 'inventory' | 'finance' | 'projects';

export const ReportTabs: { key: ReportTab; label: string }[] = [
  { key: 'sales', label: 'Invoices' },
  { key: 'taxes', label: 'Taxes' },
  { key: 'inventory', label: 'Inventory' },
  { key: 'finance', label: 'Profit & Loss' },
  { key: 'projects', label: 'Project Sales' },
];

/** The tabs the user may open, in order. */
export function visibleTabs(a: ReportAccess): ReportTab[] {
  const shown: ReportTab[] = [];
  if (a.report && a.pos) shown.push('sales', 'taxes');
  if (a.report) shown.push('inventory');
  if (a.finance && (a.pos || a.projects)) shown.push('finance');
  if (a.projects) shown.push('projects');
  return shown;
}

/** The tab shown first: Invoices with POS access, else Project Sales, else Inventory. */
export function firstTab(a: ReportAccess): ReportTab {
  if (a.pos && a.report) return 'sales';
  if (a.projects) return 'projects';
  return 'inventory';
}
