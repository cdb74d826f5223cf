// TableManagementView ("/admin/restaurant/tables"): the business's dining
// tables as cards with their counters, and the dialogs that add, edit and
// delete them. A table's status is only ever set here.

import { useCallback, useEffect, useState, type FormEvent } from 'react';
import { Dialog, DialogButtons, Field, fieldClass, ListPage, outlineButton } from '../../core/widgets/ListPage';
import { deleteTable, fetchTables, saveTable } from './api';
import { tableStatusColour } from './desk';
import type { RestaurantTable } from './types';
import { ConfirmDelete, Counter, Refusal, useSave } from './ui';

const StatusChoices = [
  { value: 'available', label: 'Available' },
  { value: 'occupied', label: 'Occupied' },
  { value: 'reserved', label: 'Reserved' },
] as const;

interface TableForm {
  tableNumber: string;
  capacity: string;
  status: string;
}

function TableDialog({ editing, onClose, onSaved }: { editing: RestaurantTable | null; onClose: () => void; onSaved: () => void }) {
  const [form, setForm] = useState<TableForm>(
    editing
      ? { tableNumber: String(editing.tableNumber), capacity: String(editing.capacity), status: editing.status }
      : { tableNumber: '', capacity: '', status: 'available' },
  );
  const { busy, refusal, run } = useSave(onSaved);
  const submit = (e: FormEvent) => {
    e.preventDefault();
    void run(() =>
      saveTable({ tableNumber: parseInt(form.tableNumber, 10), capacity: parseInt(form.capacity, 10), status: form.status }, editing?.id),
    );
  };
  const verb = editing ? 'Update' : 'Add';
  return (
    <Dialog title={editing ? 'Edit Table' : 'Add New Table'} onClose={onClose}>
      <form className="space-y-4" onSubmit={submit}>
        <Field label="Table Number">
          {(id) => (
            <input id={id} type="number" required min={1} className={fieldClass} value={form.tableNumber}
              onChange={(e) => setForm({ ...form, tableNumber: e.target.value })} />
          )}
        </Field>
        <Field label="Number of Seats">
          {(id) => (
            <input id={id} type="number" required min={1} className={fieldClass} value={form.capacity}
              onChange={(e) => setForm({ ...form, capacity: e.target.value })} />
          )}
        </Field>
        <Field label="Status">
          {(id) => (
            <select id={id} className={fieldClass} value={form.status} onChange={(e) => setForm({ ...form, status: e.target.value })}>
              {StatusChoices.map((s) => (
                <option key={s.value} value={s.value}>
                  {s.label}
                </option>
              ))}
            </select>
          )}
        </Field>
        <Refusal message={refusal} />
        <DialogButtons onCancel={onClose} confirm={`${busy ? 'Saving...' : verb} Table`} disabled={busy} />
      </form>
    </Dialog>
  );
}

export default function TableManagementView() {
  const [tables, setTables] = useState<RestaurantTable[]>([]);
  const [loading, setLoading] = useState(true);
  const [dialog, setDialog] = useState<{ editing: RestaurantTable | null } | null>(null);
  const [deleting, setDeleting] = useState<RestaurantTable | null>(null);

  const reload = useCallback(async () => {
    const loaded = await fetchTables();
    if (loaded) setTables(loaded);
    setLoading(false);
  }, []);
  useEffect(() => {
    void reload();
  }, [reload]);

  const count = (status: string) => tables.filter((t) => t.status === status).length;
  return (
    <ListPage title="Table Management" subtitle="Manage your restaurant tables and seating" addLabel="Add New Table"
      onAdd={() => setDialog({ editing: null })}>
      <div className="grid grid-cols-1 gap-4 sm:grid-cols-3">
        <Counter testId="table-counter" label="Available Tables" value={count('available')} />
        <Counter testId="table-counter" label="Occupied Tables" value={count('occupied')} />
        <Counter testId="table-counter" label="Reserved Tables" value={count('reserved')} />
      </div>
      {loading ? (
        <p className="py-10 text-center text-sm text-gray-500">Loading tables...</p>
      ) : tables.length === 0 ? (
        <p className="py-10 text-center text-sm text-gray-500">No tables found</p>
      ) : (
        <div className="grid grid-cols-4 gap-4">
          {tables.map((table) => (
            <div key={table.id} data-testid="table-card"
              className="rounded-xl border border-gray-200 bg-white p-4 text-center dark:border-gray-700 dark:bg-gray-900">
              <p className="text-sm text-gray-500">Table</p>
              <p className="text-3xl font-bold text-gray-900 dark:text-gray-100">{table.tableNumber}</p>
              <p className="text-sm text-gray-600 dark:text-gray-300">{table.capacity} Seats</p>
              <span className={`mt-2 inline-block rounded-full px-2.5 py-0.5 text-xs font-semibold ${tableStatusColour(table.status)}`}>
                {table.status.toUpperCase()}
              </span>
              <div className="mt-3 flex justify-center gap-2">
                <button type="button" className={outlineButton} onClick={() => setDialog({ editing: table })}>
                  Edit
                </button>
                <button type="button" className={outlineButton} onClick={() => setDeleting(table)}>
                  Delete
                </button>
              </div>
            </div>
          ))}
        </div>
      )}
      {dialog && (
        <TableDialog editing={dialog.editing} onClose={() => setDialog(null)}
          onSaved={() => { setDialog(null); void reload(); }} />
      )}
      {deleting && (
        <ConfirmDelete
          title="Delete Table"
          name={`Table ${deleting.tableNumber}`}
          remove={() => deleteTable(deleting.id)}
          onClose={() => setDeleting(null)}
          onDeleted={() => {
            setTables((list) => list.filter((t) => t.id !== deleting.id));
            setDeleting(null);
          }}
        />
      )}
    </ListPage>
  );
}
