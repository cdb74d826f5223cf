// CustomersView ("/admin/customers"): the customer book page by page with a
// server-side search, the add/edit and details dialogs, single and bulk
// deletion, CSV export, the file import and the header's import history and
// sheet connection.

import { useCallback, useEffect, useId, useRef, useState } from 'react';
import { Download, Eye, MoreVertical, Pencil, Plus, Trash2, Upload, X } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { PermissionGuard } from '../../core/portals/guards';
import { permits } from '../../core/portals/permission-codes';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { useCloseOnOutsidePress } from '../../core/branch/outside-press';
import { ApiTransport } from '../../core/api/transport';
import { CsvExport } from '../../core/widgets/CsvExport';
import { DataTable, type DataTableColumn } from '../../core/widgets/DataTable';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { isPhoneValid, PhoneInput } from '../../core/widgets/PhoneInput';
import { SearchInput } from '../../core/widgets/SearchInput';
import { TablePagination } from '../../core/widgets/TablePagination';
import { ImportHistoryDropdown } from '../../catalog/imports/ImportHistoryDropdown';
import { SheetConnectionWizard } from '../../catalog/imports/SheetConnectionWizard';
import { useCurrency } from '../settings/CurrencyContext';
import { CustomerImportDialog } from './CustomerImportDialog';
import {
  createCustomer,
  deleteCustomer,
  fetchCustomers,
  updateCustomer,
  type CustomerForm,
  type CustomerRecord,
  type CustomersState,
} from './customers-store';
import { serviceText } from '../../core/store/resource';

type CustomersRoot = { admin: { customers: CustomersState } };
export type CurrencyFilter = 'all' | 'usd' | 'local';

const usdFormat = new Intl.NumberFormat('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 });

/** "$" and the dollar figure when the customer has spending in US dollars, else the business currency. */
export function totalSpentText(customer: CustomerRecord, fmt: (amount: unknown) => string): string {
  const usd = Number(customer.totalSpentUSD ?? 0) || 0;
  if (usd > 0) return '$' + usdFormat.format(usd);
  const local = Number(customer.totalSpent ?? 0);
  return fmt(Number.isFinite(local) ? local : 0);
}

export function filterByCurrency(items: readonly CustomerRecord[], filter: CurrencyFilter): CustomerRecord[] {
  if (filter === 'all') return [...items];
  return items.filter((c) => ((Number(c.totalSpentUSD ?? 0) || 0) > 0) === (filter === 'usd'));
}

function localDate(value: string | null | undefined): string {
  if (!value) return '';
  const d = new Date(value);
  return Number.isNaN(d.getTime()) ? value : d.toLocaleDateString();
}

export function customersCsvRows(items: readonly CustomerRecord[]): (string | number)[][] {
  return items.map((c) => [
    c.name,
    c.phone ?? '',
    c.email ?? '',
    c.address ?? '',
    c.totalOrders ?? 0,
    c.totalSpent ?? '',
    c.totalTickets ?? 0,
    localDate(c.joinedDate),
  ]);
}

const emptyForm: CustomerForm = { name: '', phone: '', email: '', address: '', notes: '' };
const fieldClass =
  'w-full rounded-md border border-gray-300 bg-white px-3 py-2 text-sm text-gray-900 outline-none focus:border-blue-500 focus:ring-1 focus:ring-blue-500 dark:border-gray-600 dark:bg-gray-800 dark:text-gray-100';
const primary =
  'inline-flex items-center gap-2 rounded-lg bg-blue-600 px-4 py-2 text-sm font-medium text-white hover:bg-blue-700 disabled:cursor-not-allowed disabled:opacity-60';
const outline =
  'inline-flex items-center gap-2 rounded-lg border border-gray-300 px-3 py-2 text-sm font-medium text-gray-700 hover:bg-gray-50 dark:border-gray-600 dark:text-gray-200 dark:hover:bg-gray-800';

function Modal({ title, onClose, children }: { title: string; onClose: () => void; children: React.ReactNode }) {
  const titleId = useId();
  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-4">
      <div role="dialog" aria-modal="true" aria-labelledby={titleId} className="w-full max-w-lg rounded-xl bg-white p-6 shadow-xl dark:bg-gray-900">
        <div className="mb-4 flex items-center justify-between">
          <h2 id={titleId} className="text-lg font-semibold text-gray-900 dark:text-gray-100">
            {title}
          </h2>
          <button type="button" aria-label="Close" onClick={onClose} className="rounded p-1 text-gray-500 hover:bg-gray-100">
            <X className="h-5 w-5" />
          </button>
        </div>
        {children}
      </div>
    </div>
  );
}

function CustomerFormDialog({
  editing,
  busy,
  onClose,
  onSubmit,
}: {
  editing: CustomerRecord | null;
  busy: boolean;
  onClose: () => void;
  onSubmit: (form: CustomerForm) => void;
}) {
  const [form, setForm] = useState<CustomerForm>(() =>
    editing
      ? {
          name: editing.name ?? '',
          phone: editing.phone ?? '',
          email: editing.email ?? '',
          address: editing.address ?? '',
          notes: editing.notes ?? '',
        }
      : emptyForm,
  );
  const ids = { name: useId(), phone: useId(), email: useId(), address: useId(), notes: useId() };
  const set = (key: keyof CustomerForm) => (value: string) => setForm((f) => ({ ...f, [key]: value }));
  const phoneOk = isPhoneValid(form.phone);
  const submit = (event: React.FormEvent) => {
    event.preventDefault();
    if (!form.name.trim()) return;
    if (!phoneOk) {
      toast.error('Please enter a valid phone number');
      return;
    }
    onSubmit(form);
  };
  return (
    <Modal title={editing ? 'Edit Customer' : 'Add New Customer'} onClose={onClose}>
      <form onSubmit={submit} className="space-y-3">
        <div>
          <label htmlFor={ids.name} className="mb-1 block text-sm font-medium">
            Full Name *
          </label>
          <input id={ids.name} className={fieldClass} placeholder="Enter customer name" value={form.name} onChange={(e) => set('name')(e.target.value)} />
        </div>
        <div>
          <label htmlFor={ids.phone} className="mb-1 block text-sm font-medium">
            Phone Number
          </label>
          <PhoneInput id={ids.phone} value={form.phone} onChange={set('phone')} placeholder="+1 555-0000" />
        </div>
        <div>
          <label htmlFor={ids.email} className="mb-1 block text-sm font-medium">
            Email Address
          </label>
          <input id={ids.email} type="email" className={fieldClass} value={form.email} onChange={(e) => set('email')(e.target.value)} />
        </div>
        <div>
          <label htmlFor={ids.address} className="mb-1 block text-sm font-medium">
            Address
          </label>
          <textarea id={ids.address} rows={2} className={fieldClass} placeholder="Full address" value={form.address} onChange={(e) => set('address')(e.target.value)} />
        </div>
        <div>
          <label htmlFor={ids.notes} className="mb-1 block text-sm font-medium">
            Notes
          </label>
          <textarea id={ids.notes} rows={2} className={fieldClass} placeholder="Internal notes" value={form.notes} onChange={(e) => set('notes')(e.target.value)} />
        </div>
        <div className="flex justify-end gap-2 pt-2">
          <button type="button" className={outline} onClick={onClose}>
            Cancel
          </button>
          <button type="submit" className={primary} disabled={busy || !form.name.trim() || !phoneOk}>
            {editing ? (busy ? 'Saving…' : 'Update Customer') : busy ? 'Adding…' : 'Add Customer'}
          </button>
        </div>
      </form>
    </Modal>
  );
}

function CustomerDetailsDialog({
  customer,
  fmt,
  onClose,
  onEdit,
}: {
  customer: CustomerRecord;
  fmt: (amount: unknown) => string;
  onClose: () => void;
  onEdit: () => void;
}) {
  const row = (label: string, value: string | null | undefined) => (
    <div className="flex justify-between gap-4 py-1 text-sm">
      <span className="text-gray-500">{label}</span>
      <span className="text-right text-gray-900 dark:text-gray-100">{value || '—'}</span>
    </div>
  );
  const figure = (label: string, value: string | number) => (
    <div className="rounded-lg bg-gray-50 p-3 text-center dark:bg-gray-800">
      <div className="text-lg font-semibold">{value}</div>
      <div className="text-xs text-gray-500">{label}</div>
    </div>
  );
  return (
    <Modal title="Customer Details" onClose={onClose}>
      {row('Customer ID', customer.id)}
      {row('Name', customer.name)}
      {row('Phone', customer.phone)}
      {row('Email', customer.email)}
      {row('Address', customer.address)}
      {customer.notes ? row('Notes', customer.notes) : null}
      <div className="my-3 grid grid-cols-3 gap-2">
        {figure('Total Orders', customer.totalOrders ?? 0)}
        {figure('Total Spent', totalSpentText(customer, fmt))}
        {figure('Total Tickets', customer.totalTickets ?? 0)}
      </div>
      {customer.joinedDate ? row('Joined Date', customer.joinedDate.slice(0, 10)) : null}
      {customer.lastVisit ? row('Last Visit', customer.lastVisit.slice(0, 10)) : null}
      <div className="mt-4 flex justify-end gap-2">
        <button type="button" className={outline} onClick={onClose}>
          Close
        </button>
        <button type="button" className={primary} onClick={onEdit}>
          Edit Customer
        </button>
      </div>
    </Modal>
  );
}

function RowMenu({ onView, onEdit, onDelete }: { onView: () => void; onEdit: () => void; onDelete: () => void }) {
  const [open, setOpen] = useState(false);
  const ref = useRef<HTMLDivElement>(null);
  useCloseOnOutsidePress(ref, open, () => setOpen(false));
  const item = (label: string, icon: React.ReactNode, run: () => void, danger = false) => (
    <button
      type="button"
      role="menuitem"
      onClick={() => {
        setOpen(false);
        run();
      }}
      className={`flex w-full items-center gap-2 px-3 py-2 text-left text-sm hover:bg-gray-50 dark:hover:bg-gray-800 ${danger ? 'text-red-600' : ''}`}
    >
      {icon}
      {label}
    </button>
  );
  return (
    <div ref={ref} className="relative inline-block">
      <button type="button" aria-label="Actions" aria-haspopup="menu" onClick={() => setOpen((o) => !o)} className="rounded p-1 hover:bg-gray-100 dark:hover:bg-gray-800">
        <MoreVertical className="h-4 w-4" />
      </button>
      {open ? (
        <div role="menu" className="absolute right-0 z-20 mt-1 w-36 rounded-md border border-gray-200 bg-white shadow-lg dark:border-gray-700 dark:bg-gray-900">
          {item('View', <Eye className="h-4 w-4" />, onView)}
          {item('Edit', <Pencil className="h-4 w-4" />, onEdit)}
          {item('Delete', <Trash2 className="h-4 w-4" />, onDelete, true)}
        </div>
      ) : null}
    </div>
  );
}

type Dialog =
  | { kind: 'none' }
  | { kind: 'add' }
  | { kind: 'edit'; customer: CustomerRecord }
  | { kind: 'view'; customer: CustomerRecord }
  | { kind: 'delete'; customer: CustomerRecord }
  | { kind: 'bulk'; ids: string[] }
  | { kind: 'import' };

function Customers() {
  const dispatch = useAppDispatch();
  const user = useAppSelector((state) => state.auth.user);
  const { items, total, totalCapped, loading, actionLoading } = useAppSelector((state) => (state as unknown as CustomersRoot).admin.customers);
  const { fmt } = useCurrency();
  const [page, setPage] = useState(1);
  const [limit, setLimit] = useState(20);
  const [search, setSearch] = useState('');
  const [currency, setCurrency] = useState<CurrencyFilter>('all');
  const [selected, setSelected] = useState<string[]>([]);
  const [dialog, setDialog] = useState<Dialog>({ kind: 'none' });
  const [bulkBusy, setBulkBusy] = useState(false);

  const codes = user?.permissionCodes;
  const mayImport = permits(codes, 'access_bulk_operations');
  const mayManageSheets = permits(codes, 'manage_google_sheet_connections');

  const load = useCallback(
    (p: number) => void dispatch(fetchCustomers({ page: p, limit, search })),
    [dispatch, limit, search],
  );
  useEffect(() => load(page), [load, page]);

  const reloadFirst = () => {
    if (page === 1) load(1);
    else setPage(1);
  };
  const close = () => setDialog({ kind: 'none' });

  const save = async (form: CustomerForm) => {
    if (dialog.kind === 'edit') {
      const result = await dispatch(updateCustomer({ id: dialog.customer.id, form }));
      if (updateCustomer.fulfilled.match(result)) {
        toast.success('Customer updated');
        close();
        load(page);
      } else toast.error((result.payload as string | undefined) || 'Failed to update customer');
      return;
    }
    const result = await dispatch(createCustomer(form));
    if (createCustomer.fulfilled.match(result)) {
      toast.success('Customer added');
      close();
      reloadFirst();
    } else toast.error((result.payload as string | undefined) || 'Failed to add customer');
  };

  const remove = async (customer: CustomerRecord) => {
    const result = await dispatch(deleteCustomer(customer.id));
    close();
    if (deleteCustomer.fulfilled.match(result)) {
      toast.success('Customer deleted');
      setSelected((s) => s.filter((id) => id !== customer.id));
      load(page);
    } else toast.error((result.payload as string | undefined) || 'Failed to delete customer');
  };

  const bulkDelete = async (ids: string[]) => {
    close();
    setBulkBusy(true);
    try {
      const response = await ApiTransport('/admin/customers/bulk', { method: 'DELETE', body: JSON.stringify({ ids }) });
      if (!response.ok) {
        const body: unknown = await response.json().catch(() => undefined);
        toast.error(serviceText(body, 'Bulk delete failed'));
      } else {
        toast.success(`${ids.length} customer${ids.length === 1 ? '' : 's'} deleted`);
      }
    } catch {
      toast.error('Bulk delete failed');
    } finally {
      setBulkBusy(false);
      setSelected([]);
      load(page);
    }
  };

  const shown = filterByCurrency(items, currency);
  const totalPages = Math.max(1, Math.ceil(total / limit));

  const columns: DataTableColumn<CustomerRecord>[] = [
    {
      key: 'id',
      header: 'ID',
      cell: (c) => (
        <button type="button" onClick={() => setDialog({ kind: 'view', customer: c })} className={c.customerId ? 'font-mono text-xs' : 'font-mono text-xs text-gray-400'}>
          {c.customerId || c.id.slice(0, 8)}
        </button>
      ),
    },
    {
      key: 'name',
      header: 'Customer',
      cell: (c) => (
        <button type="button" onClick={() => setDialog({ kind: 'view', customer: c })} className="font-medium text-blue-700 hover:underline dark:text-blue-300">
          {c.name}
        </button>
      ),
    },
    {
      key: 'contact',
      header: 'Contact',
      cell: (c) =>
        c.phone || c.email ? (
          <div className="text-xs">
            {c.phone ? <div>{c.phone}</div> : null}
            {c.email ? <div className="text-gray-500">{c.email}</div> : null}
          </div>
        ) : (
          '—'
        ),
    },
    { key: 'orders', header: 'Orders', cell: (c) => c.totalOrders ?? 0 },
    { key: 'spent', header: 'Total Spent', cell: (c) => totalSpentText(c, fmt) },
    { key: 'joined', header: 'Joined', cell: (c) => localDate(c.joinedDate) || '—' },
    {
      key: 'actions',
      header: 'Actions',
      pinned: true,
      cell: (c) => (
        <RowMenu
          onView={() => setDialog({ kind: 'view', customer: c })}
          onEdit={() => setDialog({ kind: 'edit', customer: c })}
          onDelete={() => setDialog({ kind: 'delete', customer: c })}
        />
      ),
    },
  ];

  return (
    <div className="space-y-4 p-4 md:p-6">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-2xl font-bold text-gray-900 dark:text-gray-100">Customers</h1>
          <p className="text-sm text-gray-500 dark:text-gray-400">Manage customer information</p>
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <SheetConnectionWizard module="customers" canManage={mayManageSheets} />
          {mayImport ? (
            <>
              <button type="button" className={outline} onClick={() => setDialog({ kind: 'import' })}>
                <Upload className="h-4 w-4" /> Import
              </button>
              <ImportHistoryDropdown module="customers" onDeleted={() => load(page)} />
            </>
          ) : null}
          <button type="button" className={primary} onClick={() => setDialog({ kind: 'add' })}>
            <Plus className="h-4 w-4" /> Add Customer
          </button>
        </div>
      </div>

      <div className="flex flex-wrap items-center gap-2">
        <SearchInput
          placeholder="Search by name, phone, or email..."
          aria-label="Search customers"
          onSearch={(text) => {
            setSearch(text);
            setPage(1);
          }}
          className="min-w-[16rem] flex-1"
        />
        <select
          aria-label="Currency filter"
          value={currency}
          onChange={(e) => setCurrency(e.target.value as CurrencyFilter)}
          className="rounded-md border border-gray-300 bg-white px-2 py-2 text-sm dark:border-gray-600 dark:bg-gray-800"
        >
          <option value="all">All Currencies</option>
          <option value="usd">USD ($)</option>
          <option value="local">Local Currency</option>
        </select>
        <button
          type="button"
          className={outline}
          onClick={() =>
            CsvExport('customers', ['Name', 'Phone', 'Email', 'Address', 'Total Orders', 'Total Spent', 'Total Tickets', 'Joined Date'], customersCsvRows(items))
          }
        >
          <Download className="h-4 w-4" /> Export
        </button>
      </div>

      <DataTable
        columns={columns}
        rows={shown}
        rowKey={(c) => c.id}
        loading={loading && items.length === 0}
        emptyText="No customers found."
        selection={{
          selectedKeys: selected,
          onChange: setSelected,
          renderBulkActions: (keys) => (
            <button
              type="button"
              disabled={bulkBusy}
              onClick={() => setDialog({ kind: 'bulk', ids: [...keys] })}
              className="inline-flex items-center gap-1 rounded-md bg-red-600 px-3 py-1.5 text-sm font-medium text-white disabled:opacity-60"
            >
              <Trash2 className="h-4 w-4" /> {bulkBusy ? 'Deleting...' : `Delete ${keys.length}`}
            </button>
          ),
        }}
      />
      <TablePagination
        page={page}
        totalPages={totalPages}
        total={total}
        totalCapped={totalCapped}
        onPageChange={setPage}
        pageSize={limit}
        onPageSizeChange={(size) => {
          setLimit(size);
          setPage(1);
        }}
      />

      {dialog.kind === 'add' || dialog.kind === 'edit' ? (
        <CustomerFormDialog
          key={dialog.kind === 'edit' ? dialog.customer.id : 'new'}
          editing={dialog.kind === 'edit' ? dialog.customer : null}
          busy={actionLoading}
          onClose={close}
          onSubmit={(form) => void save(form)}
        />
      ) : null}
      {dialog.kind === 'view' ? (
        <CustomerDetailsDialog
          customer={dialog.customer}
          fmt={fmt}
          onClose={close}
          onEdit={() => setDialog({ kind: 'edit', customer: dialog.customer })}
        />
      ) : null}
      <DeleteDialog
        open={dialog.kind === 'delete'}
        onOpenChange={(open) => !open && close()}
        title="Delete Customer"
        description={dialog.kind === 'delete' ? `Are you sure you want to delete ${dialog.customer.name}? This action cannot be undone.` : ''}
        loading={actionLoading}
        onConfirm={() => dialog.kind === 'delete' && void remove(dialog.customer)}
      />
      <DeleteDialog
        open={dialog.kind === 'bulk'}
        onOpenChange={(open) => !open && close()}
        title={dialog.kind === 'bulk' ? `Delete ${dialog.ids.length} ${dialog.ids.length === 1 ? 'Customer' : 'Customers'}` : ''}
        description={
          dialog.kind === 'bulk'
            ? `This will permanently delete ${dialog.ids.length} ${dialog.ids.length === 1 ? 'customer' : 'customers'}. This cannot be undone.`
            : ''
        }
        onConfirm={() => dialog.kind === 'bulk' && void bulkDelete(dialog.ids)}
      />
      <CustomerImportDialog open={dialog.kind === 'import'} onClose={close} onImported={reloadFirst} />
    </div>
  );
}

export default function CustomersView() {
  return (
    <PermissionGuard codes="manage_customers">
      <Customers />
    </PermissionGuard>
  );
}
