// GamingTicketRatesView (/admin/gaming-ticket-rates): the duration presets
// sold as tickets, with the add/edit dialog and deletion. RateDialog is
// also the sell dialog's "Add New Duration / Rate".

import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { ArrowLeft, Pencil, Plus, Trash2 } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DataTable } from '../../core/widgets/DataTable';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { fieldClass, labelClass, Modal, ModalButtons, outlineButton, primaryButton } from '../../core/widgets/Modal';
import { CurrencySymbolTable, currencySymbol, useCurrency } from '../../sales/settings/CurrencyContext';
import { amountIn } from './format';
import { createRate, deleteRate, fetchRates, selectTicketsDesk, updateRate, type RateBody } from './tickets-store';
import type { GamingTicketRate } from './types';

export interface RateDraft {
  label: string;
  minutes: string;
  price: string;
  currency: string;
  isActive: boolean;
}

/** The rate's body: integer minutes, numeric price, the currency left out for the default. */
export function rateBody(d: RateDraft): RateBody {
  const body: RateBody = { label: d.label.trim(), durationMinutes: parseInt(d.minutes, 10), price: Number(d.price), isActive: d.isActive };
  if (d.currency) body.currency = d.currency;
  return body;
}

export function RateDialog({
  title,
  editing,
  withActive,
  busy,
  confirm,
  onClose,
  onSave,
}: {
  title: string;
  editing: GamingTicketRate | null;
  withActive: boolean;
  busy: boolean;
  confirm: string;
  onClose: () => void;
  onSave: (d: RateDraft) => void;
}) {
  const { currency: businessCurrency } = useCurrency();
  const [draft, setDraft] = useState<RateDraft>(() => ({
    label: editing?.label ?? '',
    minutes: editing ? String(editing.durationMinutes) : '',
    price: editing ? String(Number(editing.price)) : '',
    currency: editing?.currency ?? '',
    isActive: editing?.isActive ?? true,
  }));
  const ready = draft.label.trim() !== '' && draft.minutes.trim() !== '' && draft.price.trim() !== '';
  return (
    <Modal
      title={title}
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => onSave(draft)} disabled={!ready || busy} confirm={busy ? (withActive ? 'Saving...' : 'Adding...') : confirm} />}
    >
      <div className="space-y-4">
        <div>
          <label htmlFor="rate-label" className={labelClass}>Label *</label>
          <input id="rate-label" className={fieldClass} placeholder="e.g. 1 Hour" value={draft.label} onChange={(e) => setDraft({ ...draft, label: e.target.value })} />
        </div>
        <div>
          <label htmlFor="rate-minutes" className={labelClass}>Duration (minutes) *</label>
          <input id="rate-minutes" type="number" min={1} placeholder="e.g. 60" className={fieldClass} value={draft.minutes} onChange={(e) => setDraft({ ...draft, minutes: e.target.value })} />
        </div>
        <div>
          <label htmlFor="rate-price" className={labelClass}>Price *</label>
          <div className="relative">
            {withActive && <span className="absolute left-3 top-2 text-sm text-gray-500">{currencySymbol(draft.currency || businessCurrency)}</span>}
            <input id="rate-price" type="number" min={0} step={0.01} placeholder="e.g. 10" className={`${fieldClass} ${withActive ? 'pl-10' : ''}`} value={draft.price} onChange={(e) => setDraft({ ...draft, price: e.target.value })} />
          </div>
        </div>
        <div>
          <label htmlFor="rate-currency" className={labelClass}>Currency</label>
          <select id="rate-currency" className={fieldClass} value={draft.currency} onChange={(e) => setDraft({ ...draft, currency: e.target.value })}>
            <option value="">{`${businessCurrency} (default)`}</option>
            {Object.keys(CurrencySymbolTable).map((code) => (
              <option key={code} value={code}>
                {code}
              </option>
            ))}
          </select>
        </div>
        {withActive && (
          <label className="flex items-start gap-2 text-sm">
            <input type="checkbox" checked={draft.isActive} onChange={(e) => setDraft({ ...draft, isActive: e.target.checked })} />
            <span>
              Active
              <span className="block text-xs text-gray-500">Inactive rates won't show up when creating a new ticket</span>
            </span>
          </label>
        )}
      </div>
    </Modal>
  );
}

export default function GamingTicketRatesView() {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const { currency } = useCurrency();
  const rates = useAppSelector((s) => selectTicketsDesk(s).gamingTicketRates);
  const [editing, setEditing] = useState<GamingTicketRate | null | undefined>(undefined);
  const [deleting, setDeleting] = useState<GamingTicketRate | null>(null);

  useEffect(() => {
    void dispatch(fetchRates());
  }, [dispatch]);

  const save = async (d: RateDraft) => {
    const body = rateBody(d);
    const result = editing ? await dispatch(updateRate({ id: editing.id, body })) : await dispatch(createRate(body));
    if (result.meta.requestStatus === 'rejected') {
      toast.error('Failed to save');
      return;
    }
    toast.success(editing ? 'Rate updated' : 'Rate added');
    setEditing(undefined);
    void dispatch(fetchRates());
  };

  const remove = async () => {
    if (!deleting) return;
    const result = await dispatch(deleteRate(deleting.id));
    if (result.meta.requestStatus === 'rejected') {
      toast.error('Failed to delete');
      return;
    }
    toast.success('Rate deleted');
    setDeleting(null);
    void dispatch(fetchRates());
  };

  return (
    <div className="space-y-6 p-6">
      <button type="button" aria-label="Back" className={outlineButton} onClick={() => navigate(-1)}>
        <ArrowLeft className="h-4 w-4" />
      </button>
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-2xl font-bold">Gaming Ticket Rates</h1>
          <p className="text-sm text-gray-500">Define duration presets (e.g. 1 Hour, 2 Hours) and their price — shown as a dropdown when creating a ticket</p>
        </div>
        <button type="button" className={primaryButton} onClick={() => setEditing(null)}>
          <Plus className="h-4 w-4" /> Add Rate
        </button>
      </div>
      <DataTable
        rows={rates.items}
        rowKey={(r) => r.id}
        loading={rates.loading && rates.items.length === 0}
        emptyText="No gaming ticket rates configured yet."
        columns={[
          { header: 'Label', cell: (r) => <span className="font-medium">{r.label}</span> },
          { header: 'Duration', cell: (r) => `${r.durationMinutes} min` },
          { header: 'Price', cell: (r) => amountIn(r.currency || currency, r.price) },
          { header: 'Status', cell: (r) => (r.isActive ? 'Active' : 'Inactive') },
          {
            header: 'Actions',
            cell: (r) => (
              <div className="flex gap-2">
                <button type="button" aria-label={`Edit ${r.label}`} onClick={() => setEditing(r)} className="rounded p-1 hover:bg-gray-100">
                  <Pencil className="h-4 w-4" />
                </button>
                <button type="button" aria-label={`Delete ${r.label}`} onClick={() => setDeleting(r)} className="rounded p-1 text-red-600 hover:bg-red-50">
                  <Trash2 className="h-4 w-4" />
                </button>
              </div>
            ),
          },
        ]}
      />
      {editing !== undefined && (
        <RateDialog
          title={editing ? 'Edit Rate' : 'Add Rate'}
          editing={editing}
          withActive
          busy={rates.actionLoading}
          confirm={editing ? 'Save Changes' : 'Add Rate'}
          onClose={() => setEditing(undefined)}
          onSave={(d) => void save(d)}
        />
      )}
      <DeleteDialog
        open={deleting !== null}
        onOpenChange={(o) => !o && setDeleting(null)}
        onConfirm={() => void remove()}
        loading={rates.actionLoading}
        title="Delete Rate"
        description={
          deleting ? (
            <>
              Delete <strong>{deleting.label}</strong>? Existing tickets already created with this rate are unaffected.
            </>
          ) : (
            ''
          )
        }
      />
    </div>
  );
}
