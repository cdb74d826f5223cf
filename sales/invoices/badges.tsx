// Type and status badges of the invoices list.

import { badgeClass, type BadgeTone } from '../../core/widgets/badge-tones';

export const TypeLabels: Readonly<Record<string, { label: string; tone: BadgeTone }>> = {
  sales: { label: 'Sales Invoice', tone: 'blue' },
  repair: { label: 'Repair Ticket', tone: 'orange' },
  medical: { label: 'Medical Invoice', tone: 'emerald' },
  installment: { label: 'Installment', tone: 'purple' },
  refund: { label: 'Refund', tone: 'red' },
};

const StatusTones: Readonly<Record<string, BadgeTone>> = {
  Paid: 'green',
  'Partially Paid': 'blue',
  Pending: 'yellow',
  Refunded: 'purple',
  Cancelled: 'red',
  Completed: 'green',
};

export const typeLabel = (type: string) => TypeLabels[type]?.label ?? type;

export function TypeBadge({ type }: { type: string }) {
  return <span className={badgeClass(TypeLabels[type]?.tone ?? 'gray')}>{typeLabel(type)}</span>;
}

export function StatusBadge({ status }: { status: string }) {
  return <span className={badgeClass(StatusTones[status] ?? 'gray')}>{status}</span>;
}
