// MedicinesView ("/admin/factory/medicines"): the factory's medicines on the
// left (searched on the client), the chosen medicine's batches on the right,
// and the dialogs that add, edit and delete them. A refused save keeps its
// dialog open with the service's message.

import { useCallback, useEffect, useMemo, useState, type FormEvent } from 'react';
import { Pencil, Trash2 } from 'lucide-react';
import { Dialog, DialogButtons, Field, fieldClass, iconButton, ListPage, outlineButton } from '../../core/widgets/ListPage';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { SearchInput } from '../../core/widgets/SearchInput';
import {
  addBatch,
  deleteBatch,
  deleteMedicine,
  dollars,
  fetchBatches,
  fetchMedicines,
  saveMedicine,
  type FactoryMedicine,
  type MedicineBatch,
} from './api';
import { stockClass } from './cart';

function Refusal({ message }: { message: string | null }) {
  return message ? (
    <p role="alert" className="text-sm text-red-600">
      {message}
    </p>
  ) : null;
}

const intOrZero = (text: string) => {
  const n = Number.parseInt(text, 10);
  return Number.isFinite(n) ? n : 0;
};

function MedicineDialog({ editing, onClose, onSaved }: { editing: FactoryMedicine | null; onClose: () => void; onSaved: () => void }) {
  const [form, setForm] = useState({
    name: editing?.name ?? '',
    composition: editing?.composition ?? '',
    manufacturer: editing?.manufacturer ?? '',
    price: editing ? String(editing.price) : '',
    stock: editing ? String(editing.stock) : '',
    threshold: editing?.lowStockThreshold != null ? String(editing.lowStockThreshold) : '',
  });
  const [busy, setBusy] = useState(false);
  const [refusal, setRefusal] = useState<string | null>(null);
  const set = (key: keyof typeof form) => (e: { target: { value: string } }) => setForm({ ...form, [key]: e.target.value });
  const submit = async (e: FormEvent) => {
    e.preventDefault();
    setBusy(true);
    setRefusal(null);
    const price = Number.parseFloat(form.price);
    const body = {
      name: form.name.trim(),
      composition: form.composition,
      manufacturer: form.manufacturer,
      price: Number.isFinite(price) ? price : 0,
      stock: intOrZero(form.stock),
      ...(form.threshold.trim() !== '' ? { lowStockThreshold: intOrZero(form.threshold) } : editing ? { lowStockThreshold: null } : {}),
    };
    const result = await saveMedicine(body, editing?.id);
    setBusy(false);
    if (result.ok) onSaved();
    else setRefusal(result.message);
  };
  return (
    <Dialog title={editing ? 'Edit Medicine' : 'Add Medicine'} onClose={onClose}>
      <form className="space-y-3" onSubmit={(e) => void submit(e)}>
        <Field label="Name *">{(id) => <input id={id} className={fieldClass} value={form.name} onChange={set('name')} />}</Field>
        <Field label="Composition">
          {(id) => <input id={id} className={fieldClass} placeholder="e.g. Paracetamol 500mg" value={form.composition} onChange={set('composition')} />}
        </Field>
        <Field label="Manufacturer">{(id) => <input id={id} className={fieldClass} value={form.manufacturer} onChange={set('manufacturer')} />}</Field>
        <div className="grid grid-cols-3 gap-3">
          <Field label="Price *">{(id) => <input id={id} type="number" step="0.01" className={fieldClass} value={form.price} onChange={set('price')} />}</Field>
          <Field label="Initial Stock">{(id) => <input id={id} type="number" className={fieldClass} value={form.stock} onChange={set('stock')} />}</Field>
          <Field label="Low Stock Alert">
            {(id) => <input id={id} type="number" placeholder="Optional" className={fieldClass} value={form.threshold} onChange={set('threshold')} />}
          </Field>
        </div>
        <Refusal message={refusal} />
        <DialogButtons onCancel={onClose} confirm={busy ? 'Saving...' : editing ? 'Save Changes' : 'Add Medicine'} disabled={busy || !form.name.trim()} />
      </form>
    </Dialog>
  );
}

function BatchDialog({ medicine, onClose, onSaved }: { medicine: FactoryMedicine; onClose: () => void; onSaved: () => void }) {
  const empty = { batchNumber: '', manufacturingDate: '', expiryDate: '', quantity: '' };
  const [form, setForm] = useState(empty);
  const [busy, setBusy] = useState(false);
  const [refusal, setRefusal] = useState<string | null>(null);
  const set = (key: keyof typeof form) => (e: { target: { value: string } }) => setForm({ ...form, [key]: e.target.value });
  const submit = async (e: FormEvent) => {
    e.preventDefault();
    setBusy(true);
    setRefusal(null);
    const result = await addBatch(medicine.id, { ...form, batchNumber: form.batchNumber.trim(), quantity: intOrZero(form.quantity) });
    setBusy(false);
    if (result.ok) {
      setForm(empty);
      onSaved();
    } else setRefusal(result.message);
  };
  return (
    <Dialog title={`Add Batch — ${medicine.name}`} onClose={onClose}>
      <form className="space-y-3" onSubmit={(e) => void submit(e)}>
        <Field label="Batch Number *">
          {(id) => <input id={id} className={fieldClass} placeholder="e.g. B2024-001" value={form.batchNumber} onChange={set('batchNumber')} />}
        </Field>
        <div className="grid grid-cols-2 gap-3">
          <Field label="Manufacturing Date *">
            {(id) => <input id={id} type="date" className={fieldClass} value={form.manufacturingDate} onChange={set('manufacturingDate')} />}
          </Field>
          <Field label="Expiry Date *">{(id) => <input id={id} type="date" className={fieldClass} value={form.expiryDate} onChange={set('expiryDate')} />}</Field>
        </div>
        <Field label="Quantity *">{(id) => <input id={id} type="number" className={fieldClass} value={form.quantity} onChange={set('quantity')} />}</Field>
        <Refusal message={refusal} />
        <DialogButtons
          onCancel={onClose}
          confirm={busy ? 'Saving...' : 'Add Batch'}
          disabled={busy || !form.batchNumber.trim() || !form.expiryDate || !form.quantity}
        />
      </form>
    </Dialog>
  );
}

export default function MedicinesView() {
  const [medicines, setMedicines] = useState<FactoryMedicine[]>([]);
  const [loading, setLoading] = useState(true);
  const [search, setSearch] = useState('');
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [batches, setBatches] = useState<MedicineBatch[]>([]);
  const [batchesLoading, setBatchesLoading] = useState(false);
  const [dialog, setDialog] = useState<{ editing: FactoryMedicine | null } | null>(null);
  const [batchDialog, setBatchDialog] = useState(false);
  const [deleting, setDeleting] = useState<FactoryMedicine | null>(null);
  const [deleteBusy, setDeleteBusy] = useState(false);

  const reload = useCallback(async () => {
    const loaded = await fetchMedicines();
    if (loaded) setMedicines(loaded);
    setLoading(false);
  }, []);
  const reloadBatches = useCallback(async (id: string) => {
    setBatchesLoading(true);
    const loaded = await fetchBatches(id);
    if (loaded) setBatches(loaded);
    setBatchesLoading(false);
  }, []);
  useEffect(() => {
    void reload();
  }, [reload]);
  useEffect(() => {
    if (selectedId) void reloadBatches(selectedId);
  }, [selectedId, reloadBatches]);

  const selected = medicines.find((m) => m.id === selectedId) ?? null;
  const shown = useMemo(() => {
    const needle = search.trim().toLowerCase();
    return needle
      ? medicines.filter((m) => m.name.toLowerCase().includes(needle) || (m.manufacturer ?? '').toLowerCase().includes(needle))
      : medicines;
  }, [medicines, search]);

  const removeBatch = async (batch: MedicineBatch) => {
    if (!window.confirm('Delete this batch?')) return;
    const result = await deleteBatch(batch.id);
    if (result.ok && selectedId) await Promise.all([reloadBatches(selectedId), reload()]);
  };

  return (
    <ListPage title="Medicines" subtitle="Manage your medicine catalog and batch inventory" addLabel="Add Medicine" onAdd={() => setDialog({ editing: null })}>
      <div className="grid gap-4 lg:grid-cols-2">
        <section className="space-y-3 rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
          <SearchInput placeholder="Search medicines..." onSearch={setSearch} />
          {loading ? (
            <p className="text-gray-500">Loading...</p>
          ) : shown.length === 0 ? (
            <p className="text-gray-500">No medicines found</p>
          ) : (
            <ul className="divide-y divide-gray-100 dark:divide-gray-800">
              {shown.map((m) => (
                <li key={m.id} className={`flex items-center justify-between gap-2 py-2 ${m.id === selectedId ? 'bg-blue-50 dark:bg-blue-950/30' : ''}`}>
                  <button type="button" className="flex-1 text-left" onClick={() => setSelectedId(m.id)}>
                    <p className="font-medium">{m.name}</p>
                    <p className="text-sm text-gray-500">
                      {m.manufacturer || '—'} · Stock: <span className={stockClass(m.stock, m.lowStockThreshold)}>{m.stock}</span>
                    </p>
                  </button>
                  <span className="font-medium">{dollars(m.price)}</span>
                  <button type="button" aria-label={`Edit ${m.name}`} className={iconButton} onClick={() => setDialog({ editing: m })}>
                    <Pencil aria-hidden className="h-4 w-4" />
                  </button>
                  <button type="button" aria-label={`Delete ${m.name}`} className={iconButton} onClick={() => setDeleting(m)}>
                    <Trash2 aria-hidden className="h-4 w-4" />
                  </button>
                </li>
              ))}
            </ul>
          )}
        </section>
        <section className="space-y-3 rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
          {!selected ? (
            <p className="text-gray-500">Select a medicine to view batches</p>
          ) : (
            <>
              <div className="flex items-center justify-between">
                <div>
                  <h2 className="font-semibold">{selected.name} — Batches</h2>
                  <p className="text-sm text-gray-500">Total stock: {selected.stock}</p>
                </div>
                <button type="button" className={outlineButton} onClick={() => setBatchDialog(true)}>
                  Add Batch
                </button>
              </div>
              {batchesLoading ? (
                <p className="text-gray-500">Loading...</p>
              ) : batches.length === 0 ? (
                <p className="text-gray-500">No batches yet</p>
              ) : (
                <ul className="space-y-2">
                  {batches.map((b) => (
                    <li key={b.id} className={`flex items-center justify-between rounded-lg border p-3 ${b.isExpired ? 'border-red-300 bg-red-50' : 'border-gray-200'}`}>
                      <div>
                        <p className="font-medium">
                          {b.batchNumber} {b.isExpired && <span className="text-xs font-bold text-red-600">EXPIRED</span>}
                        </p>
                        <p className="text-sm text-gray-500">
                          Mfg: {b.manufacturingDate.slice(0, 10)} · Exp: {b.expiryDate.slice(0, 10)}
                        </p>
                        <p className="text-sm">
                          Remaining: {b.remainingQty} / {b.quantity}
                        </p>
                      </div>
                      <button type="button" aria-label={`Delete batch ${b.batchNumber}`} className={iconButton} onClick={() => void removeBatch(b)}>
                        <Trash2 aria-hidden className="h-4 w-4" />
                      </button>
                    </li>
                  ))}
                </ul>
              )}
            </>
          )}
        </section>
      </div>
      {dialog && (
        <MedicineDialog
          editing={dialog.editing}
          onClose={() => setDialog(null)}
          onSaved={() => {
            setDialog(null);
            void reload();
          }}
        />
      )}
      {batchDialog && selected && (
        <BatchDialog
          medicine={selected}
          onClose={() => setBatchDialog(false)}
          onSaved={() => {
            setBatchDialog(false);
            void Promise.all([reloadBatches(selected.id), reload()]);
          }}
        />
      )}
      <DeleteDialog
        open={deleting !== null}
        onOpenChange={(open) => !open && setDeleting(null)}
        title="Delete Medicine"
        description={deleting ? `Are you sure you want to delete ${deleting.name}? This action cannot be undone.` : ''}
        loading={deleteBusy}
        onConfirm={() => {
          if (!deleting) return;
          const gone = deleting;
          setDeleteBusy(true);
          void deleteMedicine(gone.id).then(async (result) => {
            setDeleteBusy(false);
            if (!result.ok) return;
            setDeleting(null);
            if (selectedId === gone.id) setSelectedId(null);
            await reload();
          });
        }}
      />
    </ListPage>
  );
}
