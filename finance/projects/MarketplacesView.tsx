// MarketplacesView ("/admin/project-marketplaces"): the sales channels an
// online-store project names, each with a colour.

import { useEffect, useState } from 'react';
import { Pencil, Trash2 } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { PermissionGuard } from '../../core/portals/guards';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { ColorSwatches } from '../../core/widgets/ColorSwatches';
import { DataTable, type DataTableColumn } from '../../core/widgets/DataTable';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { Field, ListPage, iconButton, primaryButton } from '../../core/widgets/ListPage';
import { Modal, fieldClass, outlineButton } from '../../core/widgets/Modal';
import { CategoryDot } from '../expenses/ExpenseCategoriesView';
import { marketplaceOperations } from './projects-store';
import { MarketplaceColors, type Marketplace } from './types';

interface Draft {
  id: string | null;
  name: string;
  description: string;
  color: string;
}

function MarketplacesPage() {
  const dispatch = useAppDispatch();
  const { items, loading, actionLoading } = useAppSelector((s) => s.admin.projectMarketplaces);
  const [draft, setDraft] = useState<Draft | null>(null);
  const [removing, setRemoving] = useState<Marketplace | null>(null);
  const load = () => void dispatch(marketplaceOperations.fetch());
  useEffect(load, [dispatch]);
  const fresh = () => setDraft({ id: null, name: '', description: '', color: MarketplaceColors[0] });

  const outcome = (result: { meta: { requestStatus: string }; payload?: unknown }, success: string, failure: string) => {
    if (result.meta.requestStatus === 'rejected') {
      toast.error((result.payload as string) || failure);
      return false;
    }
    toast.success(success);
    load();
    return true;
  };

  const save = async () => {
    if (!draft || !draft.name.trim()) return;
    const body = { name: draft.name.trim(), description: draft.description.trim() || (draft.id ? null : undefined), color: draft.color };
    const result = draft.id ? await dispatch(marketplaceOperations.update({ id: draft.id, body })) : await dispatch(marketplaceOperations.create(body));
    if (outcome(result, draft.id ? 'Marketplace updated' : 'Marketplace created', 'Failed to save')) setDraft(null);
  };

  const columns: DataTableColumn<Marketplace>[] = [
    {
      header: 'Marketplace',
      cell: (m) => (
        <span className="flex items-center gap-2 font-medium">
          <CategoryDot color={m.color} />
          {m.name}
        </span>
      ),
    },
    { header: 'Description', cell: (m) => m.description || '' },
    {
      header: '',
      pinned: true,
      cell: (m) => (
        <span className="flex justify-end gap-1">
          <button type="button" aria-label={`Edit ${m.name}`} className={iconButton} onClick={() => setDraft({ id: m.id, name: m.name, description: m.description ?? '', color: m.color || MarketplaceColors[0] })}>
            <Pencil className="h-4 w-4" />
          </button>
          <button type="button" aria-label={`Delete ${m.name}`} className={iconButton} onClick={() => setRemoving(m)}>
            <Trash2 className="h-4 w-4 text-red-600" />
          </button>
        </span>
      ),
    },
  ];

  return (
    <ListPage title="Marketplaces" subtitle="Manage your sales channels — TikTok, Daraz, Amazon, etc." addLabel="Add Marketplace" onAdd={fresh}>
      {!loading && items.length === 0 ? (
        <div className="rounded-xl border border-dashed border-gray-300 p-8 text-center text-sm text-gray-500">
          <p>No marketplaces yet. Add your first sales channel.</p>
          <button type="button" className={`${primaryButton} mt-3`} onClick={fresh}>
            Add Marketplace
          </button>
        </div>
      ) : (
        <DataTable columns={columns} rows={items} rowKey={(m) => m.id} loading={loading} placeholderRows={4} />
      )}
      {draft && (
        <Modal
          title={draft.id ? 'Edit Marketplace' : 'Add Marketplace'}
          onClose={() => setDraft(null)}
          footer={
            <>
              <button type="button" className={outlineButton} onClick={() => setDraft(null)}>
                Cancel
              </button>
              <button type="button" className={primaryButton} disabled={!draft.name.trim() || actionLoading} onClick={() => void save()}>
                {actionLoading ? 'Saving...' : draft.id ? 'Update' : 'Create'}
              </button>
            </>
          }
        >
          <div className="space-y-4">
            <Field label="Name *">{(id) => <input id={id} className={fieldClass} placeholder="e.g. TikTok Shop" value={draft.name} onChange={(e) => setDraft({ ...draft, name: e.target.value })} />}</Field>
            <Field label="Description">{(id) => <input id={id} className={fieldClass} placeholder="Optional note" value={draft.description} onChange={(e) => setDraft({ ...draft, description: e.target.value })} />}</Field>
            <ColorSwatches colors={MarketplaceColors} value={draft.color} onChange={(color) => setDraft({ ...draft, color })} />
          </div>
        </Modal>
      )}
      <DeleteDialog
        open={removing !== null}
        onOpenChange={(o) => !o && setRemoving(null)}
        loading={actionLoading}
        title="Delete Marketplace"
        description={`Are you sure you want to delete "${removing?.name ?? ''}"? Projects using this marketplace will keep their existing value.`}
        onConfirm={() => removing && void dispatch(marketplaceOperations.remove(removing.id)).then((r) => outcome(r, 'Marketplace deleted', 'Failed to delete') && setRemoving(null))}
      />
    </ListPage>
  );
}

export default function MarketplacesView() {
  return (
    <PermissionGuard codes={['manage_marketplaces', 'manage_projects']}>
      <MarketplacesPage />
    </PermissionGuard>
  );
}
