// StationListView: the playing places of a desk (snooker tables at
// /admin/snooker/tables, arcade stations at /admin/arcade/stations) with the
// add/edit dialog and deletion.

import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { Pencil, Plus, Trash2 } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DataTable } from '../../core/widgets/DataTable';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { fieldClass, labelClass, Modal, ModalButtons, outlineButton, primaryButton } from '../../core/widgets/Modal';
import { Desks, deskState } from './desk';
import type { PlaceBody } from './desk-store';
import type { Desk, GamingStation } from './types';
import { PageHeader, PlaceStatusBadge } from './ui';

interface Draft {
  name: string;
  number: string;
  status: string;
  notes: string;
}

/** The request body of the dialog: trimmed name, the typed integer or null, trimmed notes or null. */
export function placeBody(d: Draft): PlaceBody {
  const n = parseInt(d.number, 10);
  return { name: d.name.trim(), tableNumber: d.number.trim() === '' || Number.isNaN(n) ? null : n, status: d.status, notes: d.notes.trim() || null };
}

const words = {
  snooker: {
    title: 'Snooker Tables',
    subtitle: 'Manage your pool / snooker tables. Billing rates are configured in Session Types.',
    empty: 'No tables yet. Add your first snooker table.',
    placeholder: 'e.g. Table 1',
    delete: 'table',
  },
  arcade: {
    title: 'Arcade Stations',
    subtitle: 'Manage your consoles / stations. Billing rates are configured in Session Types.',
    empty: 'No stations yet. Add your first arcade station.',
    placeholder: 'e.g. PS5 Station 1',
    delete: 'station',
  },
};

function PlaceDialog({ desk, editing, busy, onClose, onSave }: { desk: Desk; editing: GamingStation | null; busy: boolean; onClose: () => void; onSave: (d: Draft) => void }) {
  const word = Desks[desk].place;
  const [draft, setDraft] = useState<Draft>(() => ({
    name: editing?.name ?? '',
    number: editing?.tableNumber === null || editing?.tableNumber === undefined ? '' : String(editing.tableNumber),
    status: editing?.status ?? 'Available',
    notes: editing?.notes ?? '',
  }));
  return (
    <Modal
      title={editing ? `Edit ${word}` : `Add ${word}`}
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => onSave(draft)} disabled={busy || draft.name.trim() === ''} confirm={busy ? 'Saving...' : editing ? 'Save Changes' : `Add ${word}`} />}
    >
      <div className="space-y-4">
        <div>
          <label htmlFor="place-name" className={labelClass}>{`${word} Name *`}</label>
          <input id="place-name" className={fieldClass} placeholder={words[desk].placeholder} value={draft.name} onChange={(e) => setDraft({ ...draft, name: e.target.value })} />
        </div>
        <div>
          <label htmlFor="place-number" className={labelClass}>{`${word} #`}</label>
          <input id="place-number" type="number" min={1} placeholder="1" className={fieldClass} value={draft.number} onChange={(e) => setDraft({ ...draft, number: e.target.value })} />
        </div>
        <div>
          <label htmlFor="place-status" className={labelClass}>Status</label>
          <select id="place-status" className={fieldClass} value={draft.status} onChange={(e) => setDraft({ ...draft, status: e.target.value })}>
            {['Available', 'Occupied', 'Maintenance'].map((s) => (
              <option key={s}>{s}</option>
            ))}
          </select>
        </div>
        <div>
          <label htmlFor="place-notes" className={labelClass}>Notes</label>
          <input id="place-notes" className={fieldClass} placeholder="Optional" value={draft.notes} onChange={(e) => setDraft({ ...draft, notes: e.target.value })} />
        </div>
      </div>
    </Modal>
  );
}

export function StationListView({ desk }: { desk: Desk }) {
  const config = Desks[desk];
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const places = useAppSelector(config.places);
  const loading = useAppSelector(config.placesLoading);
  const busy = useAppSelector((s) => deskState(desk)(s).actionLoading);
  const [editing, setEditing] = useState<GamingStation | null | undefined>(undefined);
  const [deleting, setDeleting] = useState<GamingStation | null>(null);
  const w = words[desk];

  useEffect(() => {
    void dispatch(config.fetchPlaces());
  }, [config, dispatch]);

  const save = async (draft: Draft) => {
    const body = placeBody(draft);
    const result = editing ? await dispatch(config.updatePlace({ id: editing.id, body })) : await dispatch(config.createPlace(body));
    if (result.meta.requestStatus === 'rejected') {
      toast.error((result.payload as string) || 'Failed to save');
      return;
    }
    toast.success(`${config.place} ${editing ? 'updated' : 'added'}`);
    setEditing(undefined);
    void dispatch(config.fetchPlaces());
  };

  const remove = async () => {
    if (!deleting) return;
    const result = await dispatch(config.deletePlace(deleting.id));
    if (result.meta.requestStatus === 'rejected') {
      toast.error((result.payload as string) || 'Failed to delete');
      return;
    }
    toast.success(`${config.place} deleted`);
    setDeleting(null);
    void dispatch(config.fetchPlaces());
  };

  return (
    <div className="space-y-6 p-6">
      <PageHeader
        title={w.title}
        subtitle={w.subtitle}
        actions={
          <>
            <button type="button" className={outlineButton} onClick={() => navigate(`${config.root}/session-types`)}>
              Session Types
            </button>
            <button type="button" className={primaryButton} onClick={() => setEditing(null)}>
              <Plus className="h-4 w-4" /> {`Add ${config.place}`}
            </button>
          </>
        }
      />
      <DataTable
        rows={places}
        rowKey={(p) => p.id}
        loading={loading && places.length === 0}
        emptyText={w.empty}
        columns={[
          {
            header: config.place,
            cell: (p) => (
              <div>
                <div className="font-medium">{p.name}</div>
                {p.tableNumber !== null && p.tableNumber !== undefined ? <div className="text-xs text-gray-500">{`#${p.tableNumber}`}</div> : null}
              </div>
            ),
          },
          { header: 'Status', cell: (p) => <PlaceStatusBadge status={p.status} /> },
          { header: 'Notes', cell: (p) => p.notes || '—' },
          {
            header: 'Actions',
            cell: (p) => (
              <div className="flex gap-2">
                <button type="button" aria-label={`Edit ${p.name}`} onClick={() => setEditing(p)} className="rounded p-1 hover:bg-gray-100">
                  <Pencil className="h-4 w-4" />
                </button>
                <button type="button" aria-label={`Delete ${p.name}`} onClick={() => setDeleting(p)} className="rounded p-1 text-red-600 hover:bg-red-50">
                  <Trash2 className="h-4 w-4" />
                </button>
              </div>
            ),
          },
        ]}
      />
      {editing !== undefined && <PlaceDialog desk={desk} editing={editing} busy={busy} onClose={() => setEditing(undefined)} onSave={(d) => void save(d)} />}
      <DeleteDialog
        open={deleting !== null}
        onOpenChange={(open) => !open && setDeleting(null)}
        onConfirm={() => void remove()}
        loading={busy}
        title={`Delete ${config.place}`}
        description={deleting ? `Delete ${deleting.name}? Completed sessions for this ${w.delete} will remain.` : ''}
      />
    </div>
  );
}
