// MiscChargesView ("/admin/misc-charges"): labour charges, service fees and
// other invoice line items, fixed or a percentage, with the add/edit dialog
// and deletion. Only active charges are offered at the POS.

import { PermissionGuard } from '../../core/portals/guards';
import { changeBody, optional } from '../../core/store/resource';
import { StatusBadge } from '../../core/widgets/ListPage';
import { ResourceList, type ResourceForm } from '../../core/widgets/ResourceList';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { createMiscCharge, deleteMiscCharge, fetchMiscCharges, updateMiscCharge, type MiscChargeBody, type MiscChargesState } from './misc-charges-store';
import type { ChargeType, MiscChargeRecord } from './types';

type Root = { admin: { miscCharges: MiscChargesState } };

interface ChargeForm {
  [key: string]: string | boolean;
  name: string;
  amount: string;
  type: ChargeType;
  description: string;
  isActive: boolean;
}

export function chargeBody(form: ChargeForm, editing: MiscChargeRecord | null = null): MiscChargeBody {
  const amount = parseFloat(form.amount);
  return changeBody(
    {
      name: form.name.trim(),
      amount: Number.isFinite(amount) ? amount : 0,
      type: form.type,
      isActive: form.isActive,
      description: optional(form.description),
    },
    editing !== null,
  );
}

const operations = { fetch: fetchMiscCharges, create: createMiscCharge, update: updateMiscCharge, remove: deleteMiscCharge };

const messages = {
  created: 'Charge created',
  updated: 'Charge updated',
  deleted: 'Charge deleted',
  createFailed: 'Failed to save charge',
  updateFailed: 'Failed to save charge',
  deleteFailed: 'Failed to delete charge',
};

function MiscCharges() {
  const { fmt, symbol } = useCurrency();
  const form: ResourceForm<MiscChargeRecord, ChargeForm, MiscChargeBody> = {
    titles: ['Add Charge', 'Edit Charge'],
    confirms: ['Add Charge', 'Save Changes'],
    noValidate: true,
    fields: [
      { key: 'name', label: 'Name *', placeholder: 'e.g. Labour Charge, Service Fee' },
      {
        key: 'amount',
        label: (f) => `Amount * ${f.type === 'percentage' ? '(%)' : `(${symbol})`}`,
        kind: 'decimal',
        step: 0.01,
        placeholder: (f) => (f.type === 'percentage' ? 'e.g. 10' : 'e.g. 5.00'),
      },
      { key: 'type', label: 'Type', kind: 'select', options: [{ value: 'fixed', label: 'Fixed' }, { value: 'percentage', label: 'Percentage' }] },
      { key: 'description', label: 'Description', placeholder: 'Optional description' },
      { key: 'isActive', label: 'Active (available for invoices)', kind: 'checkbox' },
    ],
    initial: (editing) => ({
      name: editing?.name ?? '',
      amount: editing ? String(editing.amount) : '',
      type: editing?.type === 'percentage' ? 'percentage' : 'fixed',
      description: editing?.description ?? '',
      isActive: editing ? Boolean(editing.isActive) : true,
    }),
    ready: (f) => f.name.trim() !== '' && f.amount.trim() !== '',
    body: chargeBody,
  };
  return (
    <ResourceList
      title="Misc Charges"
      subtitle="Labour charges, service fees, and other invoice line items"
      addLabel="Add Charge"
      select={(s) => (s as unknown as Root).admin.miscCharges}
      operations={operations}
      columns={() => [
        { key: 'name', header: 'Name', cell: (c) => <span className="font-medium">{c.name}</span> },
        { key: 'amount', header: 'Amount', cell: (c) => (c.type === 'percentage' ? `${c.amount}%` : fmt(c.amount)) },
        {
          key: 'type',
          header: 'Type',
          cell: (c) =>
            c.type === 'percentage' ? (
              <span className="rounded-full bg-purple-100 px-2.5 py-0.5 text-xs font-medium text-purple-800">Percentage</span>
            ) : (
              <span className="rounded-full bg-blue-100 px-2.5 py-0.5 text-xs font-medium text-blue-800">Fixed</span>
            ),
        },
        { key: 'status', header: 'Status', cell: (c) => <StatusBadge active={Boolean(c.isActive)} /> },
        { key: 'description', header: 'Description', cell: (c) => c.description || '—' },
      ]}
      rowName={(c) => c.name}
      form={form}
      messages={messages}
      emptyText="No charges yet. Add your first misc charge."
      deleteTitle="Delete Misc Charge"
    />
  );
}

export default function MiscChargesView() {
  return (
    <PermissionGuard codes="manage_misc">
      <MiscCharges />
    </PermissionGuard>
  );
}
