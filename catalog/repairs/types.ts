// Repair tickets and ticket statuses as the service sends them, the default
// statuses, badge colours and the figures the detail dialog derives.

import { BadgeTones } from '../../core/widgets/badge-tones';

export type Priority = 'Low' | 'Normal' | 'High' | 'Urgent';
export const Priorities: readonly Priority[] = ['Low', 'Normal', 'High', 'Urgent'];

export interface TicketPart {
  id?: string;
  productId: string | null;
  product?: { name: string } | null;
  quantity: number | string;
  unitPrice: number | string;
}

export interface TicketCharge {
  name: string;
  amount: number | string;
  type: 'percentage' | 'fixed' | string;
}

export interface RepairTicket {
  id: string;
  ticketNumber: string;
  customerName: string;
  customerPhone?: string | null;
  customerId?: string | null;
  assignedUser?: { id: string; name: string } | null;
  manufacturerRef?: { name: string } | null;
  deviceRef?: { name: string; model?: string | null } | null;
  deviceType?: string | null;
  brand?: string | null;
  model?: string | null;
  serialNumber?: string | null;
  physicalLocation?: string | null;
  lockType?: 'passcode' | 'pattern' | string | null;
  lockCode?: string | null;
  issue: string;
  accessories?: string | null;
  priority: Priority | string;
  status: string;
  estimatedCost: number | string;
  advancePayment: number | string;
  expectedCompletion?: string | null;
  notes?: string | null;
  products?: TicketPart[];
  miscCharges?: TicketCharge[];
  categoryId?: string | null;
  taxId?: string | null;
  isTaxExcluded?: boolean;
  warrantyDays?: number | null;
  specifications?: { key: string; value: string }[];
  createdAt: string;
}

export interface TicketStatusRecord {
  id: string;
  name: string;
  color?: string | null;
  isDefault: boolean;
  sortOrder: number;
}

export interface StaffMember {
  id: string;
  fullName: string;
}

export const DEFAULT_STATUS_COLOR = '#6B7280';

/** The statuses of a business that has defined none, with their badge classes. */
export const DefaultStatuses: readonly { name: string; badge: string }[] = [
  { name: 'New', badge: BadgeTones.blue },
  { name: 'In Progress', badge: BadgeTones.orange },
  { name: 'Waiting for Parts', badge: BadgeTones.yellow },
  { name: 'Completed', badge: BadgeTones.green },
  { name: 'Delivered', badge: BadgeTones.gray },
  { name: 'Cancelled', badge: BadgeTones.red },
];

export const PriorityClasses: Readonly<Record<string, string>> = {
  Urgent: 'text-red-600',
  High: 'text-orange-600',
  Normal: 'text-blue-600',
  Low: 'text-gray-500',
};

/** The status names to offer: the business's own, else the defaults. */
export function statusNames(statuses: readonly TicketStatusRecord[]): string[] {
  return statuses.length > 0 ? statuses.map((s) => s.name) : DefaultStatuses.map((s) => s.name);
}

export type BadgeLook = { className: string; style?: { color: string; backgroundColor: string } };

/**
 * A status badge: with defined statuses, the status colour as text and the
 * same colour with alpha 0x18 as background (grey when it has none); without,
 * the default colours.
 */
export function statusBadge(name: string, statuses: readonly TicketStatusRecord[]): BadgeLook {
  if (statuses.length > 0) {
    const color = statuses.find((s) => s.name === name)?.color;
    if (color) return { className: '', style: { color, backgroundColor: `${color}18` } };
    return { className: BadgeTones.gray };
  }
  const known = DefaultStatuses.find((s) => s.name === name);
  return { className: known?.badge ?? BadgeTones.gray };
}

export function num(value: unknown): number {
  const n = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : 0;
  return Number.isFinite(n) ? n : 0;
}

export const round2 = (n: number) => Math.round((n + Number.EPSILON) * 100) / 100;

export function partsTotal(parts: readonly TicketPart[] | undefined): number {
  return (parts ?? []).reduce((sum, p) => sum + num(p.quantity) * num(p.unitPrice), 0);
}

export function chargeValue(charge: TicketCharge, parts: number): number {
  return charge.type === 'percentage' ? (parts * num(charge.amount)) / 100 : num(charge.amount);
}

export function chargesTotal(charges: readonly TicketCharge[] | undefined, parts: number): number {
  return (charges ?? []).reduce((sum, c) => sum + chargeValue(c, parts), 0);
}

export function outstanding(ticket: Pick<RepairTicket, 'estimatedCost' | 'advancePayment'>): number {
  return Math.max(0, num(ticket.estimatedCost) - num(ticket.advancePayment));
}

/** The advance after collecting `amount`: rounded to cents, never above the estimated cost. */
export function collectedAdvance(ticket: Pick<RepairTicket, 'estimatedCost' | 'advancePayment'>, amount: number): number {
  return Math.min(round2(num(ticket.advancePayment) + amount), num(ticket.estimatedCost));
}

/** Balances up to this much do not block "Completed". */
export const BALANCE_THRESHOLD = 0.01;

export function ticketsCsvRows(items: readonly RepairTicket[]): (string | number)[][] {
  return items.map((t) => [
    t.ticketNumber,
    t.customerName,
    t.customerPhone ?? '',
    t.deviceType ?? '',
    t.brand ?? '',
    t.model ?? '',
    t.issue,
    t.priority,
    t.status,
    num(t.estimatedCost),
    num(t.advancePayment),
  ]);
}

export const TicketsCsvHeader = ['Ticket #', 'Customer', 'Phone', 'Device', 'Brand', 'Model', 'Issue', 'Priority', 'Status', 'Estimated Cost', 'Advance Paid'];
