// ExpenseCategoriesView ("/admin/expense-categories"): the colour-coded
// categories expenses are sorted into, with the dialog that adds or edits
// one and the question before deleting one.

import { useEffect, useState } from 'react';
import { Pencil, Trash2 } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { PermissionGuard } from '../../core/portals/guards';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { ColorSwatches } from '../../core/widgets/ColorSwatches';
import { DataTable, type DataTableColumn } from '../../core/widgets/DataTable';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { Field, ListPage, iconButton } from '../../core/widgets/ListPage';
import { Modal, fieldClass, ModalButtons } from '../../core/widgets/Modal';
import { categoryOperations } from './expenses-store';
import { DefaultExpenseColor, ExpenseColors, type ExpenseCategory } from './types';

interface Draft {
  id: string | null;
  name: string;
  description: string;
  color: string;
}

export function CategoryDot({ color }: { color: string | null | undefined }) {
  return <span aria-hidden className="inline-block h-3 w-3 shrink-0 rounded-full" style={{ backgroundColor: color || DefaultExpenseColor }} />;
}

function CategoriesPage() {
  const dispatch = useAppDispatch();
  const { items, loading, actionLoading } = useAppSelector((s) => s.admin.expenseCategories);
  const [draft, setDraft] = useState<Draft | null>(null);
  const [removing, setRemoving] = useState<ExpenseCategory | null>(null);

  const load = () => void dispatch(categoryOperations.fetch());
  useEffect(load, [dispatch]);

  const save = async () => {
    if (!draft || !draft.name.trim()) return;
    const body = { name: draft.name.trim(), description: draft.description.trim() || (draft.id ? null : undefined), color: draft.color };
    const result = draft.id
      ? await dispatch(categoryOperations.update({ id: draft.id, body }))
      : await dispatch(categoryOperations.create(body));
    if (result.meta.requestStatus === 'rejected') {
      toast.error((result.payload as string) || 'Failed to save');
      return;
    }
    toast.success(draft.id ? 'Category updated' : 'Category created');
    setDraft(null);
    load();
  };

  const remove = async () => {
    if (!removing) return;
    const result = await dispatch(categoryOperations.remove(removing.id));
    if (result.meta.requestStatus === 'rejected') {
      toast.error((result.payload as string) || 'Failed to delete');
      return;
    }
    toast.success('Category deleted');
    setRemoving(null);
    load();
  };

  const columns: DataTableColumn<ExpenseCategory>[] = [
    {
      header: 'Category',
      cell: (c) => (
        <span className="flex items-center gap-2 font-medium">
          <CategoryDot color={c.color} />
          {c.name}
        </span>
      ),
    },
    { header: 'Description', cell: (c) => c.description || '—' },
    {
      header: '',
      pinned: true,
      cell: (c) => (
        <span className="flex justify-end gap-1">
          <button type="button" aria-label={`Edit ${c.name}`} className={iconButton}
            onClick={() => setDraft({ id: c.id, name: c.name, description: c.description ?? '', color: c.color || DefaultExpenseColor })}>
            <Pencil className="h-4 w-4" />
          </button>
          <button type="button" aria-label={`Delete ${c.name}`} className={iconButton} onClick={() => setRemoving(c)}>
            <Trash2 className="h-4 w-4 text-red-600" />
          </button>
        </span>
      ),
    },
  ];

  return (
    <ListPage
      title="Expense Categories"
      subtitle="Organise expenses by type (Rent, Internet, Salaries…)"
      addLabel="Add Category"
      onAdd={() => setDraft({ id: null, name: '', description: '', color: DefaultExpenseColor })}
    >
      <DataTable columns={columns} rows={items} rowKey={(c) => c.id} loading={loading} emptyText="No expense categories yet." />
      {draft && (
        <Modal
          title={draft.id ? 'Edit Category' : 'Add Category'}
          onClose={() => setDraft(null)}
          footer={<ModalButtons onCancel={() => setDraft(null)} onConfirm={() => void save()} disabled={!draft.name.trim() || actionLoading} confirm={actionLoading ? 'Saving...' : draft.id ? 'Save Changes' : 'Add Category'} />}
        >
          <div className="space-y-4">
            <Field label="Name *">
              {(id) => (
                <input id={id} className={fieldClass} placeholder="e.g. Internet, Rent, Salaries" value={draft.name}
                  onChange={(e) => setDraft({ ...draft, name: e.target.value })} />
              )}
            </Field>
            <Field label="Description">
              {(id) => (
                <textarea id={id} className={fieldClass} rows={2} placeholder="Optional description" value={draft.description}
                  onChange={(e) => setDraft({ ...draft, description: e.target.value })} />
              )}
            </Field>
            <ColorSwatches colors={ExpenseColors} value={draft.color} onChange={(color) => setDraft({ ...draft, color })} />
          </div>
        </Modal>
      )}
      <DeleteDialog
        open={removing !== null}
        onOpenChange={(open) => !open && setRemoving(null)}
        onConfirm={() => void remove()}
        loading={actionLoading}
        title="Delete Category"
        description={`Delete ${removing?.name ?? ''}? Expenses in this category will become uncategorised.`}
      />
    </ListPage>
  );
}

export default function ExpenseCategoriesView() {
  return (
    <PermissionGuard codes="manage_budgets">
      <CategoriesPage />
    </PermissionGuard>
  );
}
