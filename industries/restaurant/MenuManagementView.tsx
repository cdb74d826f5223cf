// MenuManagementView ("/admin/restaurant/menu"): a page of 20 menu items in
// a category or all, the availability toggle on the Status chip, and the
// dialogs that add, edit and delete items. Prices are the service's text.

import { useCallback, useEffect, useId, useState, type FormEvent } from 'react';
import { Dialog, DialogButtons, Field, fieldClass, ListPage, outlineButton } from '../../core/widgets/ListPage';
import { DataTable, type DataTableColumn } from '../../core/widgets/DataTable';
import { TablePagination } from '../../core/widgets/TablePagination';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { deleteMenuItem, fetchMenu, saveMenuItem, setAvailability } from './api';
import { pageAfterDelete, totalPages } from './desk';
import { MenuCategories, type MenuItem } from './types';
import { Chip, ConfirmDelete, FilterSelect, Refusal, useSave } from './ui';

interface MenuForm {
  name: string;
  description: string;
  category: string;
  price: string;
  isAvailable: boolean;
}

function MenuDialog({ editing, onClose, onSaved }: { editing: MenuItem | null; onClose: () => void; onSaved: () => void }) {
  const [form, setForm] = useState<MenuForm>(
    editing
      ? {
          name: editing.name,
          description: editing.description ?? '',
          category: editing.category ?? '',
          price: editing.price ?? '',
          isAvailable: editing.isAvailable,
        }
      : { name: '', description: '', category: '', price: '', isAvailable: true },
  );
  const { busy, refusal, run } = useSave(onSaved);
  const checkId = useId();
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (form.name.trim() === '') return;
    void run(() => saveMenuItem({ ...form, name: form.name.trim() }, editing?.id));
  };
  return (
    <Dialog title={editing ? 'Edit Menu Item' : 'Add New Menu Item'} onClose={onClose}>
      <form className="space-y-4" onSubmit={submit}>
        <Field label="Item Name">
          {(id) => <input id={id} required className={fieldClass} value={form.name} onChange={(e) => setForm({ ...form, name: e.target.value })} />}
        </Field>
        <Field label="Description">
          {(id) => (
            <textarea id={id} rows={3} className={fieldClass} value={form.description}
              onChange={(e) => setForm({ ...form, description: e.target.value })} />
          )}
        </Field>
        <Field label="Category">
          {(id) => (
            <select id={id} className={fieldClass} value={form.category} onChange={(e) => setForm({ ...form, category: e.target.value })}>
              <option value="">Select category</option>
              {MenuCategories.map((c) => (
                <option key={c} value={c}>
                  {c}
                </option>
              ))}
            </select>
          )}
        </Field>
        <Field label="Price">
          {(id) => (
            <input id={id} required placeholder="0.00" className={fieldClass} value={form.price}
              onChange={(e) => setForm({ ...form, price: e.target.value })} />
          )}
        </Field>
        <div className="flex items-center gap-2">
          <input id={checkId} type="checkbox" checked={form.isAvailable} onChange={(e) => setForm({ ...form, isAvailable: e.target.checked })} />
          <label htmlFor={checkId} className="text-sm text-gray-700 dark:text-gray-200">
            Available for ordering
          </label>
        </div>
        <Refusal message={refusal} />
        <DialogButtons onCancel={onClose} confirm={`${busy ? 'Saving...' : editing ? 'Update' : 'Add'} Item`} disabled={busy} />
      </form>
    </Dialog>
  );
}

export default function MenuManagementView() {
  const { symbol } = useCurrency();
  const [items, setItems] = useState<MenuItem[]>([]);
  const [total, setTotal] = useState(0);
  const [page, setPage] = useState(1);
  const [category, setCategory] = useState('all');
  const [loading, setLoading] = useState(true);
  const [dialog, setDialog] = useState<{ editing: MenuItem | null } | null>(null);
  const [deleting, setDeleting] = useState<MenuItem | null>(null);

  const reload = useCallback(async () => {
    setLoading(true);
    const loaded = await fetchMenu(page, category);
    if (loaded) {
      setItems(loaded.items);
      setTotal(loaded.total);
    }
    setLoading(false);
  }, [page, category]);
  useEffect(() => {
    void reload();
  }, [reload]);

  const toggle = async (item: MenuItem) => {
    const result = await setAvailability(item.id, !item.isAvailable);
    if (result.ok && result.data) setItems((list) => list.map((i) => (i.id === item.id ? result.data : i)));
  };

  const deleted = () => {
    setDeleting(null);
    const next = pageAfterDelete(page, total);
    setTotal(total - 1);
    if (next !== page) setPage(next);
    else void reload();
  };

  const columns: DataTableColumn<MenuItem>[] = [
    {
      key: 'item',
      header: 'Item',
      cell: (item) => (
        <div>
          <p className="font-medium text-gray-900 dark:text-gray-100">{item.name}</p>
          {item.description && <p className="text-xs text-gray-500">{item.description}</p>}
        </div>
      ),
    },
    { key: 'category', header: 'Category', cell: (item) => (item.category ? <Chip colour="bg-gray-100 text-gray-800">{item.category}</Chip> : null) },
    { key: 'price', header: 'Price', cell: (item) => `${symbol}${item.price}` },
    {
      key: 'status',
      header: 'Status',
      cell: (item) => (
        <button type="button" onClick={() => void toggle(item)}
          className={`rounded-full px-2.5 py-0.5 text-xs font-medium ${item.isAvailable ? 'bg-green-100 text-green-800' : 'bg-red-100 text-red-800'}`}>
          {item.isAvailable ? 'Available' : 'Unavailable'}
        </button>
      ),
    },
    {
      key: 'actions',
      header: 'Actions',
      cell: (item) => (
        <div className="flex gap-2">
          <button type="button" className={outlineButton} onClick={() => setDialog({ editing: item })}>
            Edit
          </button>
          <button type="button" className={outlineButton} onClick={() => setDeleting(item)}>
            Delete
          </button>
        </div>
      ),
    },
  ];

  return (
    <ListPage title="Menu Management" subtitle="Manage your restaurant menu items" addLabel="Add Menu Item"
      onAdd={() => setDialog({ editing: null })}>
      <FilterSelect
        label="Filter by Category"
        value={category}
        onChange={(value) => {
          setCategory(value);
          setPage(1);
        }}
        options={[{ value: 'all', label: 'All Categories' }, ...MenuCategories.map((c) => ({ value: c, label: c }))]}
      />
      <div className="rounded-xl border border-gray-200 bg-white dark:border-gray-700 dark:bg-gray-900">
        <DataTable columns={columns} rows={items} rowKey={(item) => item.id} loading={loading} emptyText="No menu items found." />
        <TablePagination page={page} totalPages={totalPages(total)} onPageChange={setPage} className="px-4" />
      </div>
      {dialog && (
        <MenuDialog editing={dialog.editing} onClose={() => setDialog(null)} onSaved={() => { setDialog(null); void reload(); }} />
      )}
      {deleting && (
        <ConfirmDelete
          title="Delete Menu Item"
          name={deleting.name}
          remove={() => deleteMenuItem(deleting.id)}
          onClose={() => setDeleting(null)}
          onDeleted={deleted}
        />
      )}
    </ListPage>
  );
}
