// The desk's rules that are not layout: reading the typed order items, the
// actions an order's status allows, the counters, the chip colours, the
// menu's page after a deletion and the card texts.

import type { RestaurantOrder, RestaurantOrderLine } from './types';

const LinePattern = /^(\d+)x?\s+(.+)$/i;

/** Order lines from "2x Grilled Salmon, 1x Caesar Salad"; every line priced "0" (the service prices them). */
export function parseOrderItems(text: string): RestaurantOrderLine[] {
  return text
    .split(',')
    .map((piece) => piece.trim())
    .filter((piece) => piece !== '')
    .map((piece) => {
      const match = LinePattern.exec(piece);
      if (match) return { quantity: parseInt(match[1], 10), name: match[2].trim(), price: '0' };
      return { quantity: 1, name: piece, price: '0' };
    });
}

export interface OrderAction {
  label: 'Mark Ready' | 'Mark Served' | 'Cancel';
  status: 'Ready' | 'Served' | 'Cancelled';
}

/** The buttons an order card shows, by its status as written. */
export function orderActions(status: string): OrderAction[] {
  const out: OrderAction[] = [];
  if (status === 'Pending' || status === 'Preparing') out.push({ label: 'Mark Ready', status: 'Ready' });
  if (status === 'Ready') out.push({ label: 'Mark Served', status: 'Served' });
  if (status !== 'Served' && status !== 'Cancelled') out.push({ label: 'Cancel', status: 'Cancelled' });
  return out;
}

/** The orders view's counters over the loaded orders. */
export function orderCounters(orders: RestaurantOrder[]): { preparing: number; ready: number; served: number } {
  const lower = orders.map((o) => String(o.status).toLowerCase());
  return {
    preparing: lower.filter((s) => s === 'pending' || s === 'preparing').length,
    ready: lower.filter((s) => s === 'ready').length,
    served: lower.filter((s) => s === 'served').length,
  };
}

/** The loaded list narrowed to the filter ("all" keeps everything). */
export function visibleOrders(orders: RestaurantOrder[], filter: string): RestaurantOrder[] {
  if (filter === 'all') return orders;
  return orders.filter((o) => String(o.status).toLowerCase() === filter.toLowerCase());
}

const Green = 'bg-green-100 text-green-800';
const Red = 'bg-red-100 text-red-800';
const Yellow = 'bg-yellow-100 text-yellow-800';
const Blue = 'bg-blue-100 text-blue-800';
const Grey = 'bg-gray-100 text-gray-800';

export function tableStatusColour(status: string): string {
  return { available: Green, occupied: Red, reserved: Yellow }[status] ?? Grey;
}

/** Chip colours of orders; the dashboard shows cancelled orders grey. */
export function orderStatusColour(status: string, onDashboard = false): string {
  const s = String(status).toLowerCase();
  if (s === 'pending' || s === 'preparing') return Yellow;
  if (s === 'ready') return Blue;
  if (s === 'served') return Green;
  if (s === 'cancelled') return onDashboard ? Grey : Red;
  return Grey;
}

export const MenuPageSize = 20;

export function totalPages(total: number): number {
  return Math.ceil(total / MenuPageSize);
}

/** The page to show after deleting one of `total` items while on `page`. */
export function pageAfterDelete(page: number, total: number): number {
  const last = Math.max(1, Math.ceil((total - 1) / MenuPageSize));
  return page > last ? last : page;
}

/** The order's lines; a value that is not a list is no lines. */
export function orderLines(order: RestaurantOrder): RestaurantOrderLine[] {
  return Array.isArray(order.items) ? (order.items as RestaurantOrderLine[]) : [];
}

/** "2x Grilled Salmon, 1x Caesar Salad". */
export function linesSummary(order: RestaurantOrder): string {
  return orderLines(order)
    .map((line) => `${line.quantity}x ${line.name}`)
    .join(', ');
}

/** "RO-0001 - Table 4", or "RO-0001 - Table —" without a table. */
export function orderHeading(order: RestaurantOrder): string {
  return `${order.orderNumber} - Table ${order.table ? order.table.tableNumber : '—'}`;
}

const TimeFormat = new Intl.DateTimeFormat('en-US', { hour: '2-digit', minute: '2-digit', hour12: true });

/** "09:05 PM", or "—" when there is no valid time. */
export function orderTime(createdAt: string | null | undefined): string {
  if (!createdAt) return '—';
  const date = new Date(createdAt);
  return Number.isNaN(date.getTime()) ? '—' : TimeFormat.format(date);
}
