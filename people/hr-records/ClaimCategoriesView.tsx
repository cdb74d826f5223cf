// ClaimCategoriesView ("/admin/claim-categories") and the "Claim Categories"
// card of the HRMS settings tab: the claim types with their default
// amounts, added in a dialog and deleted after a confirmation.

import { useEffect, useState } from 'react';
import { Plus, Trash2 } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useManager } from '../../core/portals/manager-mode';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DataTable } from '../../core/widgets/DataTable';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { useDeleteConfirm } from '../../core/widgets/useDeleteConfirm';
import { fieldClass, FormField, Modal, outlineButton, ModalButtons } from '../../core/widgets/Modal';
import { PageHeader } from '../../core/widgets/page-parts';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { CardPlaceholders, HrmsCard } from '../settings/HrmsCard';
import { addClaimCategory, deleteClaimCategory, fetchClaimCategories } from './claims-store';
import type { ClaimCategory } from './types';

interface DialogTexts {
  namePlaceholder: string;
  descriptionPlaceholder: string;
  confirm: string;
}

function AddCategoryDialog({ texts, onClose }: { texts: DialogTexts; onClose: () => void }) {
  const dispatch = useAppDispatch();
  const { symbol } = useCurrency();
  const [name, setName] = useState('');
  const [description, setDescription] = useState('');
  const [amount, setAmount] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const save = async () => {
    setBusy(true);
    setError(null);
    const result = await dispatch(
      addClaimCategory({ name: name.trim(), ...(description.trim() ? { description: description.trim() } : {}), amount: amount.trim() ? Number(amount) : 0 }),
    );
    setBusy(false);
    if (addClaimCategory.fulfilled.match(result)) {
      toast.success('Category added');
      onClose();
    } else {
      setError('Failed to add category');
      toast.error('Failed to add category');
    }
  };
  return (
    <Modal
      title="Add Claim Category"
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void save()} disabled={busy || !name.trim()} confirm={busy ? 'Adding…' : texts.confirm} />}
    >
      <div className="space-y-4">
        <FormField id="category-name" label="Name *">
          <input id="category-name" className={fieldClass} placeholder={texts.namePlaceholder} value={name} onChange={(e) => setName(e.target.value)} />
        </FormField>
        <FormField id="category-description" label="Description">
          <input id="category-description" className={fieldClass} placeholder={texts.descriptionPlaceholder} value={description} onChange={(e) => setDescription(e.target.value)} />
        </FormField>
        <FormField id="category-amount" label={`Default Amount (${symbol})`}>
          <input id="category-amount" type="number" min={0} step={0.01} className={fieldClass} placeholder="0.00" value={amount} onChange={(e) => setAmount(e.target.value)} />
        </FormField>
        {error ? <p className="text-sm text-red-600">{error}</p> : null}
      </div>
    </Modal>
  );
}

/** The categories, the add dialog and the delete confirmation, as both places use them. */
function useCategories() {
  const dispatch = useAppDispatch();
  const state = useAppSelector((s) => s.admin.claimCategories);
  useEffect(() => {
    void dispatch(fetchClaimCategories());
  }, [dispatch]);
  const { deleting, setDeleting, dialog: deleteDialog } = useDeleteConfirm<ClaimCategory>({
    operation: deleteClaimCategory,
    deleted: 'Category deleted',
    failure: 'Failed to delete category',
  });
  return { ...state, deleting, setDeleting, deleteDialog };
}

export function ClaimCategoriesCard() {
  const { items, loading, actionLoading, deleting, setDeleting, deleteDialog } = useCategories();
  const { fmt } = useCurrency();
  const [adding, setAdding] = useState(false);
  return (
    <HrmsCard
      title="Claim Categories"
      caption="Define expense types staff can select when submitting claims"
      action={
        <button type="button" className={outlineButton} onClick={() => setAdding(true)}>
          <Plus aria-hidden className="h-4 w-4" /> Add
        </button>
      }
    >
      {loading ? (
        <CardPlaceholders count={2} />
      ) : items.length === 0 ? (
        <p className="text-sm text-gray-500">No categories yet.</p>
      ) : (
        <ul className="divide-y divide-gray-100 dark:divide-gray-800">
          {items.map((c) => (
            <li key={c.id} className="flex items-center justify-between py-2">
              <div>
                <p className="text-sm font-medium">{c.name}</p>
                <p className="text-xs text-gray-500">{c.description ? `${c.description} · ${fmt(c.amount)}` : fmt(c.amount)}</p>
              </div>
              <button type="button" aria-label={`Delete ${c.name}`} className="rounded p-1 text-red-600 hover:bg-red-50" onClick={() => setDeleting(c)}>
                <Trash2 className="h-4 w-4" />
              </button>
            </li>
          ))}
        </ul>
      )}
      {adding ? <AddCategoryDialog texts={{ namePlaceholder: 'e.g. Transport, Overtime', descriptionPlaceholder: 'Optional', confirm: 'Add' }} onClose={() => setAdding(false)} /> : null}
      <DeleteDialog
        {...deleteDialog}
        loading={actionLoading}
        title="Delete Category"
        description={`Delete ${deleting?.name ?? ''}? This cannot be undone.`}
      />
    </HrmsCard>
  );
}

export default function ClaimCategoriesView() {
  const { items, loading, actionLoading, deleting, setDeleting, deleteDialog } = useCategories();
  const manager = useManager('manage_claims');
  const { fmt } = useCurrency();
  const [adding, setAdding] = useState(false);
  return (
    <div className="space-y-4 p-6">
      <PageHeader
        title="Claim Categories"
        subtitle="Define expense claim types with preset amounts for employees to select"
        action={manager ? ' Add Category' : undefined}
        onAction={() => setAdding(true)}
      />
      <div className="overflow-hidden rounded-xl border border-gray-200 bg-white dark:border-gray-700 dark:bg-gray-900">
        <DataTable
          rows={items}
          rowKey={(c) => c.id}
          loading={loading}
          emptyText="No claim categories yet."
          columns={[
            { key: 'name', header: 'Name', cell: (c) => c.name },
            { key: 'description', header: 'Description', cell: (c) => c.description || '—' },
            { key: 'amount', header: 'Default Amount', nowrap: true, cell: (c) => fmt(c.amount) },
            ...(manager
              ? [
                  {
                    key: 'actions',
                    header: '',
                    cell: (c: ClaimCategory) => (
                      <button type="button" aria-label={`Delete ${c.name}`} className="rounded p-1 text-red-600 hover:bg-red-50" onClick={() => setDeleting(c)}>
                        <Trash2 className="h-4 w-4" />
                      </button>
                    ),
                  },
                ]
              : []),
          ]}
        />
      </div>
      {adding ? (
        <AddCategoryDialog texts={{ namePlaceholder: 'e.g. Overtime, Transport, Meal', descriptionPlaceholder: 'Brief description...', confirm: 'Add Category' }} onClose={() => setAdding(false)} />
      ) : null}
      <DeleteDialog
        {...deleteDialog}
        loading={actionLoading}
        title="Delete Category"
        description={`Delete the ${deleting?.name ?? ''} category? This cannot be undone.`}
      />
    </div>
  );
}
