// SessionTypesView: the billing types of a desk (/admin/snooker/session-types,
// /admin/arcade/session-types) with the add/edit dialog and deletion.

import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { ArrowLeft, Pencil, Plus, Trash2 } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DataTable } from '../../core/widgets/DataTable';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { fieldClass, labelClass, Modal, ModalButtons, outlineButton, primaryButton } from '../../core/widgets/Modal';
import { Desks, deskState } from './desk';
import type { TypeBody } from './desk-store';
import { billingLabel, billingSuffix, plainNumber, rs } from './format';
import type { Desk, SessionType } from './types';
import { PageHeader } from './ui';

interface Draft {
  name: string;
  billingMethod: string;
  rate: string;
  description: string;
  isActive: boolean;
}

export function typeBody(d: Draft): TypeBody {
  return { name: d.name.trim(), billingMethod: d.billingMethod, rate: Number(d.rate), description: d.description.trim() || null, isActive: d.isActive };
}

export function billingHelp(desk: Desk, method: string): string {
  if (method === 'per_minute') return 'Bill = minutes played × this rate';
  if (method === 'per_game') return desk === 'snooker' ? 'Bill = games played × this rate' : 'Bill = a flat rate per session';
  return 'Bill = hours played × this rate';
}

function TypeDialog({ desk, editing, busy, onClose, onSave }: { desk: Desk; editing: SessionType | null; busy: boolean; onClose: () => void; onSave: (d: Draft) => void }) {
  const [draft, setDraft] = useState<Draft>(() => ({
    name: editing?.name ?? '',
    billingMethod: editing?.billingMethod ?? 'per_hour',
    rate: editing ? plainNumber(editing.rate) : '',
    description: editing?.description ?? '',
    isActive: editing?.isActive ?? true,
  }));
  return (
    <Modal
      title={editing ? 'Edit Session Type' : 'Add Session Type'}
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => onSave(draft)} disabled={busy || draft.name.trim() === '' || draft.rate.trim() === ''} confirm={busy ? 'Saving...' : editing ? 'Save Changes' : 'Add Type'} />}
    >
      <div className="space-y-4">
        <div>
          <label htmlFor="type-name" className={labelClass}>Name *</label>
          <input
            id="type-name"
            className={fieldClass}
            placeholder={desk === 'snooker' ? 'e.g. Single Person, Double, Century' : 'e.g. Standard Play, VR Session, Racing Sim'}
            value={draft.name}
            onChange={(e) => setDraft({ ...draft, name: e.target.value })}
          />
        </div>
        <div>
          <span className={labelClass}>Billing Method *</span>
          <div className="grid grid-cols-3 gap-2">
            {(['per_hour', 'per_minute', 'per_game'] as const).map((m) => (
              <button
                key={m}
                type="button"
                aria-pressed={draft.billingMethod === m}
                onClick={() => setDraft({ ...draft, billingMethod: m })}
                className={`rounded-lg border px-3 py-2 text-sm ${draft.billingMethod === m ? 'border-blue-600 bg-blue-50 text-blue-700' : 'border-gray-300'}`}
              >
                {billingLabel(m)}
              </button>
            ))}
          </div>
        </div>
        <div>
          <label htmlFor="type-rate" className={labelClass}>{`Rate (Rs.) * — ${billingLabel(draft.billingMethod)}`}</label>
          <input id="type-rate" type="number" min={0} step={0.01} placeholder="e.g. 100" className={fieldClass} value={draft.rate} onChange={(e) => setDraft({ ...draft, rate: e.target.value })} />
          <p className="mt-1 text-xs text-gray-500">{billingHelp(desk, draft.billingMethod)}</p>
        </div>
        <div>
          <label htmlFor="type-description" className={labelClass}>Description</label>
          <input id="type-description" className={fieldClass} placeholder="Optional description" value={draft.description} onChange={(e) => setDraft({ ...draft, description: e.target.value })} />
        </div>
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={draft.isActive} onChange={(e) => setDraft({ ...draft, isActive: e.target.checked })} /> Active (available when starting sessions)
        </label>
      </div>
    </Modal>
  );
}

export function SessionTypesView({ desk }: { desk: Desk }) {
  const ops = Desks[desk].ops;
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const state = useAppSelector(deskState(desk));
  const [editing, setEditing] = useState<SessionType | null | undefined>(undefined);
  const [deleting, setDeleting] = useState<SessionType | null>(null);

  useEffect(() => {
    void dispatch(ops.fetchSessionTypes());
  }, [ops, dispatch]);

  const save = async (draft: Draft) => {
    const body = typeBody(draft);
    const result = editing ? await dispatch(ops.updateSessionType({ id: editing.id, body })) : await dispatch(ops.createSessionType(body));
    if (result.meta.requestStatus === 'rejected') {
      toast.error((result.payload as string) || 'Failed to save');
      return;
    }
    toast.success(editing ? 'Session type updated' : 'Session type added');
    setEditing(undefined);
    void dispatch(ops.fetchSessionTypes());
  };

  const remove = async () => {
    if (!deleting) return;
    const result = await dispatch(ops.deleteSessionType(deleting.id));
    if (result.meta.requestStatus === 'rejected') {
      toast.error((result.payload as string) || 'Failed to delete');
      return;
    }
    toast.success('Session type deleted');
    setDeleting(null);
    void dispatch(ops.fetchSessionTypes());
  };

  return (
    <div className="space-y-6 p-6">
      <button type="button" className={outlineButton} onClick={() => navigate(-1)}>
        <ArrowLeft className="h-4 w-4" /> Back
      </button>
      <PageHeader
        title="Session Types"
        subtitle="Define how each session is billed — per hour, per minute, or per game"
        actions={
          <button type="button" className={primaryButton} onClick={() => setEditing(null)}>
            <Plus className="h-4 w-4" /> Add Session Type
          </button>
        }
      />
      <DataTable
        rows={state.sessionTypes}
        rowKey={(t) => t.id}
        loading={state.sessionTypesLoading && state.sessionTypes.length === 0}
        emptyText="No session types yet. Add your first type to start billing sessions."
        columns={[
          {
            header: 'Name',
            cell: (t) => (
              <div>
                <div className="font-medium">{t.name}</div>
                {t.description ? <div className="text-xs text-gray-500">{t.description}</div> : null}
              </div>
            ),
          },
          {
            header: 'Billing',
            cell: (t) => (
              <div>
                <div>{billingLabel(t.billingMethod)}</div>
                <div className="text-xs text-gray-500">{`${rs(t.rate)}${billingSuffix(t.billingMethod)}`}</div>
              </div>
            ),
          },
          { header: 'Status', cell: (t) => (t.isActive ? 'Active' : 'Inactive') },
          {
            header: 'Actions',
            cell: (t) => (
              <div className="flex gap-2">
                <button type="button" aria-label={`Edit ${t.name}`} onClick={() => setEditing(t)} className="rounded p-1 hover:bg-gray-100">
                  <Pencil className="h-4 w-4" />
                </button>
                <button type="button" aria-label={`Delete ${t.name}`} onClick={() => setDeleting(t)} className="rounded p-1 text-red-600 hover:bg-red-50">
                  <Trash2 className="h-4 w-4" />
                </button>
              </div>
            ),
          },
        ]}
      />
      {editing !== undefined && <TypeDialog desk={desk} editing={editing} busy={state.actionLoading} onClose={() => setEditing(undefined)} onSave={(d) => void save(d)} />}
      <DeleteDialog
        open={deleting !== null}
        onOpenChange={(open) => !open && setDeleting(null)}
        onConfirm={() => void remove()}
        loading={state.actionLoading}
        title="Delete Session Type"
        description={deleting ? `Delete ${deleting.name}? Existing sessions using this type will not be affected.` : ''}
      />
    </div>
  );
}
