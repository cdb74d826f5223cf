// The "Document Categories" card of the HRMS settings tab: the categories
// offered when uploading HR documents, as removable chips.

import { useEffect, useState } from 'react';
import { Plus, X } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { useDeleteConfirm } from '../../core/widgets/useDeleteConfirm';
import { fieldClass, labelClass, Modal, outlineButton, ModalButtons } from '../../core/widgets/Modal';
import { CardPlaceholders, HrmsCard } from '../settings/HrmsCard';
import { addDocumentCategory, deleteDocumentCategory, fetchDocumentCategories } from './directory-store';
import type { DocumentCategory } from './types';

export function DocumentCategoriesCard() {
  const dispatch = useAppDispatch();
  const { items, loading, actionLoading } = useAppSelector((state) => state.admin.documentCategories);
  const [adding, setAdding] = useState(false);
  const [name, setName] = useState('');
  useEffect(() => {
    void dispatch(fetchDocumentCategories());
  }, [dispatch]);
  const add = async () => {
    const result = await dispatch(addDocumentCategory(name.trim()));
    if (addDocumentCategory.fulfilled.match(result)) {
      toast.success('Category added');
      setAdding(false);
      setName('');
    } else toast.error('Failed to add category');
  };
  const { deleting, setDeleting, dialog: deleteDialog } = useDeleteConfirm<DocumentCategory>({
    operation: deleteDocumentCategory,
    deleted: 'Category deleted',
    failure: 'Failed to delete category',
  });
  return (
    <HrmsCard
      title="Document Categories"
      caption="Custom categories used when uploading HR documents"
      action={
        <button type="button" className={outlineButton} onClick={() => setAdding(true)}>
          <Plus aria-hidden className="h-4 w-4" /> Add
        </button>
      }
    >
      {loading ? (
        <CardPlaceholders count={1} />
      ) : items.length === 0 ? (
        <p className="text-sm text-gray-500">No categories yet. Add categories like Policy, Handbook, Contract…</p>
      ) : (
        <ul className="flex flex-wrap gap-2">
          {items.map((c) => (
            <li key={c.id} className="inline-flex items-center gap-1 rounded-full bg-gray-100 px-3 py-1 text-sm dark:bg-gray-800">
              {c.name}
              <button type="button" aria-label={`Delete ${c.name}`} className="rounded-full p-0.5 text-gray-500 hover:text-red-600" onClick={() => setDeleting(c)}>
                <X className="h-3 w-3" />
              </button>
            </li>
          ))}
        </ul>
      )}
      {adding ? (
        <Modal
          title="Add Document Category"
          onClose={() => setAdding(false)}
          footer={<ModalButtons onCancel={() => setAdding(false)} onConfirm={() => void add()} disabled={actionLoading || !name.trim()} confirm={actionLoading ? 'Adding…' : 'Add'} />}
        >
          <label className={labelClass} htmlFor="doc-category-name">
            Category Name *
          </label>
          <input id="doc-category-name" className={fieldClass} placeholder="e.g. Policy, Contract, Handbook" value={name} onChange={(e) => setName(e.target.value)} />
        </Modal>
      ) : null}
      <DeleteDialog
        {...deleteDialog}
        loading={actionLoading}
        title="Delete Category"
        description={`Delete ${deleting?.name ?? ''} category?`}
      />
    </HrmsCard>
  );
}
