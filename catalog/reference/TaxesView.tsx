// TaxesView ("/admin/taxes"): the taxes with their rate and a status badge
// that switches them on and off, the add/edit dialog and deletion.

import { toast } from '../../core/feedback/toast';
import { PermissionGuard } from '../../core/portals/guards';
import { useAppDispatch } from '../../core/store/hooks';
import { StatusBadge } from '../../core/widgets/ListPage';
import { ResourceList, type ResourceForm } from '../../core/widgets/ResourceList';
import { createTax, deleteTax, fetchTaxes, updateTax, type TaxBody, type TaxesState } from './taxes-store';
import type { TaxRecord } from './types';

type Root = { admin: { taxes: TaxesState } };

/** The rate with two decimals and "%": 7.5 gives "7.50%". */
export function rateText(percentage: unknown): string {
  const value = Number(percentage);
  return `${(Number.isFinite(value) ? value : 0).toFixed(2)}%`;
}

const operations = { fetch: fetchTaxes, create: createTax, update: updateTax, remove: deleteTax };

const form: ResourceForm<TaxRecord, { name: string; percentage: string }, TaxBody> = {
  titles: ['Add Tax', 'Edit Tax'],
  confirms: ['Add Tax', 'Save Changes'],
  fields: [
    { key: 'name', label: 'Name *', required: true, placeholder: 'e.g. VAT, GST, Sales Tax' },
    { key: 'percentage', label: 'Percentage *', kind: 'number', required: true, min: 0, max: 100, step: 0.01, placeholder: '0.00', suffix: '%' },
  ],
  initial: (editing) => ({ name: editing?.name ?? '', percentage: editing ? String(editing.percentage) : '' }),
  ready: (f) => {
    const value = Number(f.percentage);
    return f.name.trim() !== '' && f.percentage.trim() !== '' && Number.isFinite(value) && value >= 0 && value <= 100;
  },
  body: (f, editing) => ({ name: f.name.trim(), percentage: Number(f.percentage), isActive: editing ? Boolean(editing.isActive) : true }),
};

const messages = {
  created: 'Tax added',
  updated: 'Tax updated',
  deleted: 'Tax deleted',
  createFailed: 'Failed to save tax',
  updateFailed: 'Failed to save tax',
  deleteFailed: 'Failed to delete tax',
};

function Taxes() {
  const dispatch = useAppDispatch();
  const toggle = async (tax: TaxRecord, reload: () => void) => {
    const result = await dispatch(updateTax({ id: String(tax.id), body: { isActive: !tax.isActive } }));
    if (updateTax.fulfilled.match(result)) reload();
    else toast.error('Failed to update status');
  };
  return (
    <ResourceList
      title="Tax Configuration"
      subtitle="Define taxes applied to invoices"
      addLabel="Add Tax"
      select={(s) => (s as unknown as Root).admin.taxes}
      operations={operations}
      columns={({ reload, busy }) => [
        { key: 'name', header: 'Name', cell: (t) => <span className="font-medium">{t.name}</span> },
        { key: 'rate', header: 'Rate', cell: (t) => rateText(t.percentage) },
        { key: 'status', header: 'Status', cell: (t) => <StatusBadge active={Boolean(t.isActive)} onToggle={() => void toggle(t, reload)} disabled={busy} /> },
      ]}
      rowName={(t) => t.name}
      form={form}
      messages={messages}
      emptyText="No taxes configured yet."
      deleteTitle="Delete Tax"
    />
  );
}

export default function TaxesView() {
  return (
    <PermissionGuard codes="manage_taxes">
      <Taxes />
    </PermissionGuard>
  );
}
