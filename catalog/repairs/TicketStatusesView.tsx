// TicketStatusesView ("/admin/ticket-statuses"): the business's own ticket
// statuses with a name filter, the add/edit dialog with a colour preview,
// and deletion.

import { useEffect, useState } from 'react';
import { Check, Pencil, Plus, Trash2 } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { AccessDeniedPanel } from '../../core/portals/guards';
import { permits } from '../../core/portals/permission-codes';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { SearchInput } from '../../core/widgets/SearchInput';
import {
  createTicketStatus,
  deleteTicketStatus,
  fetchTicketStatuses,
  updateTicketStatus,
  type StatusFields,
  type TicketsRoot,
} from './tickets-store';
import { DEFAULT_STATUS_COLOR, type TicketStatusRecord } from './types';
import { fieldClass, labelClass, Modal, outlineButton, primaryButton, StatusBadge } from './ui';

interface Draft {
  name: string;
  color: string;
  sortOrder: string;
  isDefault: boolean;
}

/** The request body of a draft: trimmed name, colour left out when empty. */
export function statusBody(draft: Draft): StatusFields {
  const body: StatusFields = { name: draft.name.trim(), isDefault: draft.isDefault, sortOrder: Math.max(0, parseInt(draft.sortOrder, 10) || 0) };
  if (draft.color.trim() !== '') body.color = draft.color.trim();
  return body;
}

function StatusDialog({ editing, busy, onClose, onSave }: { editing: TicketStatusRecord | null; busy: boolean; onClose: () => void; onSave: (d: Draft) => void }) {
  const [draft, setDraft] = useState<Draft>(() => ({
    name: editing?.name ?? '',
    color: editing?.color ?? '',
    sortOrder: String(editing?.sortOrder ?? 0),
    isDefault: editing?.isDefault ?? false,
  }));
  const preview = /^#[0-9a-fA-F]{6}$/.test(draft.color) ? draft.color : DEFAULT_STATUS_COLOR;
  const previewStatus: TicketStatusRecord = { id: 'preview', name: draft.name.trim() || 'Preview', color: preview, isDefault: false, sortOrder: 0 };
  return (
    <Modal
      title={editing ? 'Edit Status' : 'Add Status'}
      onClose={onClose}
      footer={
        <>
          <button type="button" className={outlineButton} onClick={onClose}>
            Cancel
          </button>
          <button type="button" className={primaryButton} disabled={busy || draft.name.trim() === ''} onClick={() => onSave(draft)}>
            {busy ? 'Saving...' : 'Save'}
          </button>
        </>
      }
    >
      <div className="space-y-4">
        <div>
          <label htmlFor="status-name" className={labelClass}>
            Name *
          </label>
          <input id="status-name" className={fieldClass} placeholder="e.g. In Progress, Waiting for Parts" value={draft.name} onChange={(e) => setDraft({ ...draft, name: e.target.value })} />
        </div>
        <div>
          <label htmlFor="status-color" className={labelClass}>
            Color
          </label>
          <div className="flex items-center gap-2">
            <input type="color" aria-label="Color picker" value={preview} onChange={(e) => setDraft({ ...draft, color: e.target.value })} />
            <input id="status-color" className={fieldClass} placeholder="#3B82F6" maxLength={7} value={draft.color} onChange={(e) => setDraft({ ...draft, color: e.target.value })} />
            <span className="text-xs text-gray-500">Preview</span>
            <StatusBadge name={previewStatus.name} statuses={[previewStatus]} />
          </div>
        </div>
        <div>
          <label htmlFor="status-order" className={labelClass}>
            Sort Order
          </label>
          <input id="status-order" type="number" min={0} step={1} className={fieldClass} value={draft.sortOrder} onChange={(e) => setDraft({ ...draft, sortOrder: e.target.value })} />
        </div>
        <div>
          <span className={labelClass}>Default Status</span>
          <label className="flex items-center gap-2 text-sm">
            <input type="checkbox" checked={draft.isDefault} onChange={(e) => setDraft({ ...draft, isDefault: e.target.checked })} /> Is Default
          </label>
        </div>
      </div>
    </Modal>
  );
}

export default function TicketStatusesView() {
  const dispatch = useAppDispatch();
  const user = useAppSelector((state) => state.auth.user);
  const store = useAppSelector((state) => (state as unknown as TicketsRoot).admin.ticketStatuses);
  const allowed = permits(user?.permissionCodes, 'create_tickets');
  const [filter, setFilter] = useState('');
  const [editing, setEditing] = useState<TicketStatusRecord | null | undefined>(undefined);
  const [deleting, setDeleting] = useState<TicketStatusRecord | null>(null);

  useEffect(() => {
    if (allowed) void dispatch(fetchTicketStatuses());
  }, [allowed, dispatch]);

  if (!allowed) return <AccessDeniedPanel />;

  const shown = store.items.filter((s) => s.name.toLowerCase().includes(filter.trim().toLowerCase()));

  const save = async (draft: Draft) => {
    const body = statusBody(draft);
    const result = editing ? await dispatch(updateTicketStatus({ id: editing.id, ...body })) : await dispatch(createTicketStatus(body));
    if (result.meta.requestStatus === 'rejected') {
      toast.error('Failed to save status');
      return;
    }
    toast.success(editing ? 'Status updated' : 'Status added');
    setEditing(undefined);
    void dispatch(fetchTicketStatuses());
  };

  const remove = async () => {
    if (!deleting) return;
    const result = await dispatch(deleteTicketStatus(deleting.id));
    if (deleteTicketStatus.rejected.match(result)) {
      toast.error(result.payload || 'Failed to delete status');
      return;
    }
    toast.success('Status deleted');
    setDeleting(null);
    void dispatch(fetchTicketStatuses());
  };

  return (
    <div className="space-y-5 p-6">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-2xl font-bold text-gray-900 dark:text-gray-100">Ticket Statuses</h1>
          <p className="text-sm text-gray-500">Manage status options for repair tickets</p>
        </div>
        <button type="button" className={primaryButton} onClick={() => setEditing(null)}>
          <Plus className="h-4 w-4" /> Add Status
        </button>
      </div>
      <SearchInput placeholder="Search statuses..." aria-label="Search statuses" onSearch={setFilter} delay={0} />
      <table className="w-full text-sm">
        <thead>
          <tr className="border-b text-left text-xs uppercase text-gray-500">
            <th className="py-2">Status</th>
            <th>Color</th>
            <th>Default</th>
            <th>Order</th>
            <th className="text-right">Actions</th>
          </tr>
        </thead>
        <tbody>
          {shown.length === 0 ? (
            <tr>
              <td colSpan={5} className="py-8 text-center text-gray-500">
                {store.items.length > 0 ? 'No statuses match your search.' : store.loading ? '' : 'No statuses yet.'}
              </td>
            </tr>
          ) : (
            shown.map((s) => (
              <tr key={s.id} className="border-b">
                <td className="py-2">
                  <StatusBadge name={s.name} statuses={store.items} />
                </td>
                <td>
                  <span className="inline-flex items-center gap-2">
                    <span className="inline-block h-4 w-4 rounded" style={{ backgroundColor: s.color || DEFAULT_STATUS_COLOR }} />
                    {s.color || DEFAULT_STATUS_COLOR}
                  </span>
                </td>
                <td>{s.isDefault && <Check aria-label="Default" className="h-4 w-4 text-green-600" />}</td>
                <td>{s.sortOrder}</td>
                <td className="text-right">
                  <button type="button" aria-label={`Edit ${s.name}`} className="p-1" onClick={() => setEditing(s)}>
                    <Pencil className="h-4 w-4" />
                  </button>
                  <button type="button" aria-label={`Delete ${s.name}`} className="p-1 text-red-600" onClick={() => setDeleting(s)}>
                    <Trash2 className="h-4 w-4" />
                  </button>
                </td>
              </tr>
            ))
          )}
        </tbody>
      </table>
      {editing !== undefined && <StatusDialog editing={editing} busy={store.actionLoading} onClose={() => setEditing(undefined)} onSave={(d) => void save(d)} />}
      <DeleteDialog
        open={deleting !== null}
        onOpenChange={(o) => !o && setDeleting(null)}
        onConfirm={() => void remove()}
        title="Delete Ticket Status"
        description={deleting ? `Delete the status "${deleting.name}"? This action cannot be undone.` : undefined}
        loading={store.actionLoading}
      />
    </div>
  );
}
