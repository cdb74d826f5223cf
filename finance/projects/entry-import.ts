// Spreadsheet rows to entry bodies for the bulk imports of a project, and
// the templates offered beside them. The service checks every row again and
// answers the bad ones with their row number.

import { categoryOf } from './types';
import { sheetDateText } from './types';

export type SheetRow = Record<string, string>;

/** The rows of a sheet (first row the header) as records keyed by header. */
export function rowsByHeader(cells: string[][]): SheetRow[] {
  const [header, ...rows] = cells;
  if (!header) return [];
  return rows
    .filter((r) => r.some((c) => String(c ?? '').trim() !== ''))
    .map((r) => Object.fromEntries(header.map((h, i) => [String(h).trim(), String(r[i] ?? '').trim()])));
}

const pick = (row: SheetRow, ...keys: string[]) => {
  for (const k of keys) if (row[k] !== undefined && row[k] !== '') return row[k];
  return '';
};
const number = (text: string) => (text === '' ? NaN : Number(text.replace(/,/g, '')));
const today = () => new Date().toISOString().slice(0, 10);

/** Whether any row carries a tax column. */
export function hasTaxColumn(rows: SheetRow[]): boolean {
  return rows.some((r) => 'Tax' in r || 'taxAmount' in r);
}

/** Sale lines from sheet rows: rows without a numeric payout are skipped. */
export function saleRows(rows: SheetRow[], businessCurrency: string): Record<string, unknown>[] {
  const out: Record<string, unknown>[] = [];
  for (const row of rows) {
    const payout = number(pick(row, 'Payout', 'amount', 'receivedAmount'));
    if (!Number.isFinite(payout)) continue;
    const date = sheetDateText(pick(row, 'Date', 'incomeDate')) || today();
    const year = Number(date.slice(0, 4)) || undefined;
    const customer = pick(row, 'Customer', 'customerName');
    const entry: Record<string, unknown> = {
      title: pick(row, 'title', 'Title') || (customer ? `Sale – ${customer}` : `Sale – ${date}`),
      amount: payout,
      receivedAmount: payout,
      incomeDate: date,
      status: pick(row, 'status', 'Status', 'Order Status') || 'Paid',
      currency: (pick(row, 'currency', 'Currency') || businessCurrency || 'USD').toUpperCase(),
      itemCostType: 'per_unit',
      taxAmountType: 'per_unit',
    };
    const text = (key: string, ...cols: string[]) => {
      const v = pick(row, ...cols);
      if (v) entry[key] = v;
    };
    text('customerName', 'Customer', 'customerName');
    text('customerOrderNumber', 'Customer Order Number', 'customerOrderNumber');
    text('orderNumber', 'Order Number', 'orderNumber');
    text('trackingNumber', 'Tracking Number', 'trackingNumber');
    text('cardUsed', 'Card Used', 'cardUsed');
    text('notes', 'Notes', 'notes');
    text('paymentMethod', 'Payment Method', 'paymentMethod');
    text('employeeName', 'Employee', 'employee', 'employeeName');
    const delivery = sheetDateText(pick(row, 'Delivery Date', 'deliveryDate'), year);
    if (delivery) entry.deliveryDate = delivery;
    for (const [key, cols] of [['quantity', ['QTY', 'quantity']], ['itemCost', ['Unit Cost', 'itemCost']], ['taxAmount', ['Tax', 'taxAmount']]] as const) {
      const v = number(pick(row, ...cols));
      if (Number.isFinite(v)) entry[key] = key === 'quantity' ? Math.round(v) : v;
    }
    out.push(entry);
  }
  return out;
}

/** Call-center days from sheet rows: rows without a date are skipped. */
export function callCenterRows(rows: SheetRow[], businessCurrency: string): Record<string, unknown>[] {
  const out: Record<string, unknown>[] = [];
  for (const row of rows) {
    const date = sheetDateText(pick(row, 'Date', 'entryDate', 'incomeDate'));
    if (!date) continue;
    const whole = (...cols: string[]) => {
      const v = number(pick(row, ...cols));
      return Number.isFinite(v) ? Math.round(v) : 0;
    };
    const entry: Record<string, unknown> = {
      entryDate: date,
      calls: whole('Calls', 'calls'),
      sale: whole('Sale', 'sale'),
      timeMinutes: whole('Time', 'timeMinutes'),
      pauseMinutes: whole('Pause', 'pauseMinutes'),
      talkMinutes: whole('Talk', 'talkMinutes'),
      dispoMinutes: whole('Dispo', 'dispoMinutes'),
      deadMinutes: whole('Dead', 'deadMinutes'),
      currency: (pick(row, 'Currency', 'currency') || businessCurrency).toUpperCase(),
    };
    const amount = number(pick(row, 'Amount', 'amount'));
    if (Number.isFinite(amount)) entry.amount = amount;
    const notes = pick(row, 'Notes', 'notes');
    if (notes) entry.notes = notes;
    const employee = pick(row, 'Employee', 'employeeName');
    if (employee) entry.employeeName = employee;
    out.push(entry);
  }
  return out;
}

/** Generic category entries from sheet rows: a date and an amount above 0 are needed. */
export function categoryRows(rows: SheetRow[], category: string, businessCurrency: string): Record<string, unknown>[] {
  const fields = categoryOf(category).extra;
  const out: Record<string, unknown>[] = [];
  for (const row of rows) {
    const date = sheetDateText(pick(row, 'Date', 'entryDate'));
    const amount = number(pick(row, 'Amount', 'amount'));
    if (!date || !(amount > 0)) continue;
    const extraFields: Record<string, unknown> = {};
    for (const f of fields) {
      const v = pick(row, f.label, f.key);
      if (!v) continue;
      extraFields[f.key] = f.type === 'text' ? v : f.type === 'number' ? Math.round(number(v)) : number(v);
    }
    const entry: Record<string, unknown> = {
      title: pick(row, 'Title', 'title') || `${categoryOf(category).label} entry`,
      amount,
      entryDate: date,
      currency: (pick(row, 'Currency', 'currency') || businessCurrency).toUpperCase(),
      extraFields,
    };
    const notes = pick(row, 'Notes', 'notes');
    if (notes) entry.notes = notes;
    const employee = pick(row, 'Employee', 'employeeName');
    if (employee) entry.employeeName = employee;
    out.push(entry);
  }
  return out;
}

export function salesTemplate() {
  return {
    filename: 'sales-entries-template.xlsx',
    sheetName: 'Sales Entries',
    columnWidth: 18,
    rows: [
      ['Date', 'Customer', 'Customer Order Number', 'Payout', 'QTY', 'Tracking Number', 'Order Number', 'Delivery Date', 'Unit Cost', 'Tax', 'Card Used', 'Title', 'Employee'],
      ['2026-06-01', 'John Doe', 'CUST-ORD-001', '500', '10', 'TRK-001', 'ORD-001', '2026-06-05', '40', '0', '5435', 'Sale – Product A', 'Jane Smith'],
    ],
  };
}

export function callCenterTemplate(currency: string) {
  return {
    filename: 'call-center-entries-template.xlsx',
    sheetName: 'Call Center Entries',
    columnWidth: 14,
    rows: [
      ['Date', 'Calls', 'Sale', 'Time', 'Pause', 'Talk', 'Dispo', 'Dead', 'Amount', 'Currency', 'Notes', 'Employee'],
      ['2026-06-01', '80', '5', '420', '30', '300', '60', '30', '150', currency, '', 'Jane Smith'],
    ],
  };
}

export function categoryTemplate(category: string, currency: string) {
  const c = categoryOf(category);
  return {
    filename: `${c.key}-entries-template.xlsx`,
    sheetName: 'Entries',
    columnWidth: 18,
    rows: [
      ['Date', 'Title', 'Amount', 'Currency', 'Notes', 'Employee', ...c.extra.map((f) => f.label)],
      ['2026-06-01', `${c.label} entry`, '500', currency, '', 'Jane Smith', ...c.extra.map(() => '')],
    ],
  };
}
