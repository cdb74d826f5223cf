// Type and status badges of the invoices list.

export const TypeLabels: Readonly<Record<string, { label: string; colour: string }>> = {
  sales: { label: 'Sales Invoice', colour: 'bg-blue-100 text-blue-700' },
  repair: { label: 'Repair Ticket', colour: 'bg-orange-100 text-orange-700' },
  medical: { label: 'Medical Invoice', colour: 'bg-emerald-100 text-emerald-700' },
  installment: { label: 'Installment', colour: 'bg-purple-100 text-purple-700' },
  refund: { label: 'Refund', colour: 'bg-red-100 text-red-700' },
};

const StatusColours: Readonly<Record<string, string>> = {
  Paid: 'bg-green-100 text-green-700',
  'Partially Paid': 'bg-blue-100 text-blue-700',
  Pending: 'bg-yellow-100 text-yellow-700',
  Refunded: 'bg-purple-100 text-purple-700',
  Cancelled: 'bg-red-100 text-red-700',
  Completed: 'bg-green-100 text-green-700',
};

export const typeLabel = (type: string) => TypeLabels[type]?.label ?? type;

export function TypeBadge({ type }: { type: string }) {
  return <span className={`rounded px-2 py-0.5 text-xs ${TypeLabels[type]?.colour ?? 'bg-gray-100 text-gray-700'}`}>{typeLabel(type)}</span>;
}

export function StatusBadge({ status }: { status: string }) {
  return <span className={`rounded px-2 py-0.5 text-xs ${StatusColours[status] ?? 'bg-gray-100 text-gray-700'}`}>{status}</span>;
}
