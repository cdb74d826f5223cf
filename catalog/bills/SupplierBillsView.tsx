// SupplierBillsView ("/admin/supplier-bills"): the business's payables with
// their figures, the ageing summary, the bills of a period, and the dialogs
// that add, edit and pay bills. Amounts and statuses come from the service.

import { useCallback, useEffect, useRef, useState } from 'react';
import { ChevronDown, ChevronRight, MoreVertical, Plus } from 'lucide-react';
import { ApiTransport } from '../../core/api/transport';
import { readList } from '../../core/api/envelope';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DataTable, type DataTableColumn } from '../../core/widgets/DataTable';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { ALL_TIME_START, PeriodFilter, type PeriodRange } from '../../core/widgets/PeriodFilter';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import {
  addBillPayment,
  createBill,
  deleteBill,
  fetchAging,
  fetchSupplierBills,
  updateBill,
  type SupplierBill,
} from './supplier-bills-store';

const StatusColours: Readonly<Record<string, string>> = {
  Pending: 'bg-amber-100 text-amber-700',
  Partial: 'bg-blue-100 text-blue-700',
  Paid: 'bg-green-100 text-green-700',
  Overdue: 'bg-red-100 text-red-700',
  Draft: 'bg-slate-100 text-slate-600',
};

export const PaymentMethods = ['Cash', 'Bank Transfer', 'Cheque', 'Card', 'Other'] as const;

const today = () => {
  const now = new Date();
  return `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}-${String(now.getDate()).padStart(2, '0')}`;
};

interface Supplier {
  id: string;
  name: string;
}

interface BillForm {
  title: string;
  amount: string;
  issueDate: string;
  dueDate: string;
  supplierId: string;
  notes: string;
}

const emptyBill = (): BillForm => ({ title: '', amount: '', issueDate: today(), dueDate: '', supplierId: '', notes: '' });

/** Σ amountDue of the bills not "Paid". */
export function outstandingOf(bills: readonly SupplierBill[]): number {
  return bills.filter((bill) => bill.status !== 'Paid').reduce((sum, bill) => sum + (Number(bill.amountDue) || 0), 0);
}

const inputClass =
  'w-full rounded-lg border border-slate-300 px-3 py-2 text-sm dark:border-slate-600 dark:bg-slate-900 dark:text-slate-100';

function Field({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <label className="block text-sm">
      <span className="mb-1 block font-medium text-slate-700 dark:text-slate-300">{label}</span>
      {children}
    </label>
  );
}

function Dialog({ title, children, onClose }: { title: string; children: React.ReactNode; onClose: () => void }) {
  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/40 p-4" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <div role="dialog" aria-label={title} className="w-full max-w-md rounded-xl bg-white p-5 shadow-xl dark:bg-slate-800">
        <h2 className="mb-4 text-lg font-semibold text-slate-900 dark:text-slate-100">{title}</h2>
        {children}
      </div>
    </div>
  );
}

/** The dialog's buttons, with the service's refusal of the last attempt above them; "busy" while a request runs. */
function Buttons({ onCancel, onConfirm, label, busy, error }: { onCancel: () => void; onConfirm: () => void; label: string; busy: boolean; error: string | null }) {
  return (
    <>
      {error ? (
        <p role="alert" className="mt-4 rounded-lg bg-red-50 px-3 py-2 text-sm text-red-700 dark:bg-red-950/40 dark:text-red-300">
          {error}
        </p>
      ) : null}
      <div className="mt-5 flex justify-end gap-2">
        <button type="button" className="rounded-lg border border-slate-300 px-4 py-2 text-sm dark:border-slate-600" onClick={onCancel}>
          Cancel
        </button>
        <button
          type="button"
          disabled={busy}
          className="rounded-lg bg-blue-600 px-4 py-2 text-sm font-medium text-white hover:bg-blue-700 disabled:opacity-60"
          onClick={onConfirm}
        >
          {label}
        </button>
      </div>
    </>
  );
}

function ActionsMenu({ bill, onPay, onEdit, onDelete }: { bill: SupplierBill; onPay: () => void; onEdit: () => void; onDelete: () => void }) {
  const [open, setOpen] = useState(false);
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const close = (event: MouseEvent) => ref.current && !ref.current.contains(event.target as Node) && setOpen(false);
    document.addEventListener('mousedown', close);
    return () => document.removeEventListener('mousedown', close);
  }, [open]);
  const item = (label: string, run: () => void, danger = false) => (
    <button
      type="button"
      role="menuitem"
      className={`block w-full px-3 py-2 text-left text-sm hover:bg-slate-50 dark:hover:bg-slate-700 ${danger ? 'text-red-600' : ''}`}
      onClick={() => {
        setOpen(false);
        run();
      }}
    >
      {label}
    </button>
  );
  return (
    <div className="relative" ref={ref}>
      <button type="button" aria-label={`Actions for ${bill.billNumber}`} className="rounded p-1 hover:bg-slate-100 dark:hover:bg-slate-700" onClick={() => setOpen((v) => !v)}>
        <MoreVertical size={16} />
      </button>
      {open ? (
        <div role="menu" className="absolute right-0 z-10 mt-1 w-40 rounded-lg border border-slate-200 bg-white shadow-lg dark:border-slate-700 dark:bg-slate-800">
          {bill.status !== 'Paid' ? item('Record Payment', onPay) : null}
          {item('Edit', onEdit)}
          {item('Delete', onDelete, true)}
        </div>
      ) : null}
    </div>
  );
}

export default function SupplierBillsView() {
  const dispatch = useAppDispatch();
  const { fmt } = useCurrency();
  const { items, aging, loading } = useAppSelector((state) => state.admin.supplierBills);
  const [range, setRange] = useState<{ from: string; to: string } | null>(null);
  const [suppliers, setSuppliers] = useState<Supplier[]>([]);
  const [agingOpen, setAgingOpen] = useState(false);
  const [editing, setEditing] = useState<{ id: string | null; form: BillForm } | null>(null);
  const [paying, setPaying] = useState<{ bill: SupplierBill; amount: string; paymentDate: string; paymentMethod: string; notes: string } | null>(null);
  const [selected, setSelected] = useState<string[]>([]);
  const [bulkOpen, setBulkOpen] = useState(false);
  const [bulkBusy, setBulkBusy] = useState(false);
  // The open dialog's request and the service's refusal of it; the dialog keeps what was typed.
  const [dialogBusy, setDialogBusy] = useState(false);
  const [dialogError, setDialogError] = useState<string | null>(null);

  const reloadAging = useCallback(() => void dispatch(fetchAging()), [dispatch]);
  const reloadBills = useCallback(() => {
    if (range) void dispatch(fetchSupplierBills(range));
  }, [dispatch, range]);

  useEffect(() => {
    void ApiTransport('/admin/suppliers')
      .then(async (response) => (response.ok ? readList<Supplier>(await response.json()) : []))
      .catch(() => [])
      .then(setSuppliers);
  }, []);

  useEffect(() => {
    if (!range) return;
    void dispatch(fetchSupplierBills(range));
    reloadAging();
  }, [dispatch, range, reloadAging]);

  const onPeriod = useCallback((next: PeriodRange) => {
    const from = next.period === 'all' ? ALL_TIME_START : next.startDate;
    const to = next.period === 'all' ? today() : next.endDate;
    setRange((current) => (current && current.from === from && current.to === to ? current : { from, to }));
  }, []);

  const saveBill = async () => {
    if (!editing) return;
    const { form, id } = editing;
    if (!form.title.trim() || !form.amount.trim() || !form.dueDate) return;
    const fields = { ...form, title: form.title.trim(), amount: Number.parseFloat(form.amount) || 0 };
    setDialogBusy(true);
    setDialogError(null);
    const result = id ? await dispatch(updateBill({ id, ...fields })) : await dispatch(createBill(fields));
    setDialogBusy(false);
    if (result.meta.requestStatus === 'rejected') {
      setDialogError((result.payload as string | undefined) || 'Error');
      return;
    }
    setEditing(null);
    reloadAging();
  };

  const closeDialogs = () => {
    setEditing(null);
    setPaying(null);
    setDialogError(null);
  };

  const savePayment = async () => {
    if (!paying || !paying.amount.trim() || !paying.paymentDate) return;
    const { bill, amount, paymentDate, paymentMethod, notes } = paying;
    setDialogBusy(true);
    setDialogError(null);
    const result = await dispatch(addBillPayment({ billId: bill.id, amount: Number.parseFloat(amount) || 0, paymentDate, paymentMethod, notes }));
    setDialogBusy(false);
    if (addBillPayment.rejected.match(result)) {
      setDialogError(result.payload || 'Error');
      return;
    }
    setPaying(null);
    reloadAging();
  };

  const removeOne = async (bill: SupplierBill) => {
    if (!window.confirm('Delete this bill?')) return;
    const result = await dispatch(deleteBill(bill.id));
    if (deleteBill.rejected.match(result)) toast.error(result.payload || 'Error');
    reloadAging();
  };

  const removeSelected = async () => {
    setBulkBusy(true);
    try {
      const response = await ApiTransport('/admin/supplier-bills/bulk', { method: 'DELETE', body: JSON.stringify({ ids: selected }) });
      if (!response.ok) throw new Error('failed');
      const count = selected.length;
      toast.success(`${count} bill${count === 1 ? '' : 's'} deleted`);
      setSelected([]);
      reloadBills();
    } catch {
      toast.error('Bulk delete failed');
    } finally {
      setBulkBusy(false);
      setBulkOpen(false);
      reloadAging();
    }
  };

  const columns: DataTableColumn<SupplierBill>[] = [
    { key: 'number', header: 'Bill #', cell: (bill) => <span className="font-medium">{bill.billNumber}</span> },
    { key: 'title', header: 'Title', cell: (bill) => bill.title },
    { key: 'supplier', header: 'Supplier', cell: (bill) => bill.supplier?.name ?? '—' },
    { key: 'amount', header: 'Amount', cell: (bill) => fmt(bill.amount) },
    {
      key: 'due',
      header: 'Outstanding',
      cell: (bill) => <span className={Number(bill.amountDue) > 0 ? 'text-red-600' : 'text-green-600'}>{fmt(bill.amountDue)}</span>,
    },
    { key: 'dueDate', header: 'Due Date', cell: (bill) => bill.dueDate },
    {
      key: 'status',
      header: 'Status',
      cell: (bill) => <span className={`rounded-full px-2 py-0.5 text-xs font-medium ${StatusColours[bill.status] ?? 'bg-slate-100 text-slate-600'}`}>{bill.status}</span>,
    },
    {
      key: 'actions',
      header: 'Actions',
      pinned: true,
      cell: (bill) => (
        <ActionsMenu
          bill={bill}
          onPay={() => setPaying({ bill, amount: String(bill.amountDue ?? ''), paymentDate: today(), paymentMethod: 'Cash', notes: '' })}
          onEdit={() =>
            setEditing({
              id: bill.id,
              form: {
                title: bill.title,
                amount: String(bill.amount),
                issueDate: bill.issueDate,
                dueDate: bill.dueDate,
                supplierId: bill.supplier?.id ?? '',
                notes: bill.notes ?? '',
              },
            })
          }
          onDelete={() => void removeOne(bill)}
        />
      ),
    },
  ];

  const figures: [string, string | number][] = [
    ['Total Bills', items.length],
    ['Outstanding', fmt(outstandingOf(items))],
    ['Overdue', items.filter((bill) => bill.status === 'Overdue').length],
    ['Paid This Period', items.filter((bill) => bill.status === 'Paid').length],
  ];
  const setForm = (change: Partial<BillForm>) => setEditing((current) => (current ? { ...current, form: { ...current.form, ...change } } : current));
  const count = selected.length;

  return (
    <div className="space-y-6 p-6">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <div>
          <h1 className="text-2xl font-bold text-slate-900 dark:text-slate-100">Supplier Bills</h1>
          <p className="text-sm text-slate-500">Accounts Payable — track bills and payments to suppliers</p>
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <PeriodFilter initialPeriod="all" onChange={onPeriod} />
          <button type="button" className="inline-flex items-center gap-1 rounded-lg bg-blue-600 px-3 py-2 text-sm font-medium text-white hover:bg-blue-700" onClick={() => setEditing({ id: null, form: emptyBill() })}>
            <Plus size={16} /> New Bill
          </button>
        </div>
      </div>

      <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-4">
        {figures.map(([label, value]) => (
          <div key={label} className="rounded-xl border border-slate-200 bg-white p-4 dark:border-slate-700 dark:bg-slate-800" data-testid="bill-figure">
            <div className="text-sm text-slate-500">{label}</div>
            <div className="mt-1 text-2xl font-semibold text-slate-900 dark:text-slate-100">{value}</div>
          </div>
        ))}
      </div>

      {aging ? (
        <div className="rounded-xl border border-slate-200 bg-white dark:border-slate-700 dark:bg-slate-800">
          <button type="button" aria-expanded={agingOpen} className="flex w-full items-center gap-2 px-4 py-3 text-left text-sm font-semibold" onClick={() => setAgingOpen((v) => !v)}>
            {agingOpen ? <ChevronDown size={16} /> : <ChevronRight size={16} />}
            {`AP Aging Summary — ${fmt(aging.totalOutstanding)} outstanding`}
          </button>
          {agingOpen ? (
            <div className="space-y-4 border-t border-slate-100 p-4 dark:border-slate-700">
              <div className="grid gap-3 sm:grid-cols-5">
                {aging.summary.map((bucket) => (
                  <div key={bucket.label} className="rounded-lg bg-slate-50 p-3 dark:bg-slate-900">
                    <div className="text-xs text-slate-500">{bucket.label}</div>
                    <div className={`font-semibold ${Number(bucket.amount) > 0 ? 'text-red-600' : ''}`}>{fmt(bucket.amount)}</div>
                  </div>
                ))}
              </div>
              <ul className="divide-y divide-slate-100 text-sm dark:divide-slate-700">
                {aging.bills.slice(0, 10).map((bill) => (
                  <li key={bill.id} className="flex items-center justify-between gap-2 py-2" data-testid="aging-bill">
                    <span>
                      <span className="font-medium">{bill.billNumber}</span> {bill.title}
                      {bill.supplier ? <span className="text-slate-500">{` · ${bill.supplier}`}</span> : null}
                    </span>
                    <span className="text-slate-500">{bill.daysOverdue > 0 ? `${bill.daysOverdue}d overdue` : 'Current'}</span>
                    <span className="font-medium text-red-600">{fmt(bill.outstanding)}</span>
                  </li>
                ))}
              </ul>
            </div>
          ) : null}
        </div>
      ) : null}

      <DataTable
        columns={columns}
        rows={items}
        rowKey={(bill) => bill.id}
        loading={loading}
        emptyText="No supplier bills yet. Create your first bill to start tracking payables."
        selection={{
          selectedKeys: selected,
          onChange: setSelected,
          renderBulkActions: (keys) => (
            <button type="button" className="rounded-lg bg-red-600 px-3 py-1.5 text-sm font-medium text-white disabled:opacity-60" disabled={bulkBusy} onClick={() => setBulkOpen(true)}>
              {bulkBusy ? 'Deleting...' : `Delete ${keys.length}`}
            </button>
          ),
        }}
      />

      <DeleteDialog
        open={bulkOpen}
        onOpenChange={setBulkOpen}
        onConfirm={() => void removeSelected()}
        loading={bulkBusy}
        title={`Delete ${count} ${count === 1 ? 'Bill' : 'Bills'}`}
        description={`This will permanently delete ${count} supplier bill${count === 1 ? '' : 's'}. This cannot be undone.`}
      />

      {editing ? (
        <Dialog title={editing.id ? 'Edit Bill' : 'New Supplier Bill'} onClose={closeDialogs}>
          <div className="space-y-3">
            <Field label="Title *">
              <input className={inputClass} placeholder="e.g. Internet Bill June" value={editing.form.title} onChange={(e) => setForm({ title: e.target.value })} />
            </Field>
            <Field label="Amount *">
              <input className={inputClass} type="number" step="0.01" min="0" placeholder="0.00" value={editing.form.amount} onChange={(e) => setForm({ amount: e.target.value })} />
            </Field>
            <Field label="Supplier">
              <select className={inputClass} value={editing.form.supplierId} onChange={(e) => setForm({ supplierId: e.target.value })}>
                <option value="">None</option>
                {suppliers.map((supplier) => (
                  <option key={supplier.id} value={supplier.id}>
                    {supplier.name}
                  </option>
                ))}
              </select>
            </Field>
            <div className="grid grid-cols-2 gap-3">
              <Field label="Issue Date *">
                <input className={inputClass} type="date" value={editing.form.issueDate} onChange={(e) => setForm({ issueDate: e.target.value })} />
              </Field>
              <Field label="Due Date *">
                <input className={inputClass} type="date" value={editing.form.dueDate} onChange={(e) => setForm({ dueDate: e.target.value })} />
              </Field>
            </div>
            <Field label="Notes">
              <textarea className={inputClass} rows={2} value={editing.form.notes} onChange={(e) => setForm({ notes: e.target.value })} />
            </Field>
          </div>
          <Buttons onCancel={closeDialogs} onConfirm={() => void saveBill()} label="Save" busy={dialogBusy} error={dialogError} />
        </Dialog>
      ) : null}

      {paying ? (
        <Dialog title={`Record Payment — ${paying.bill.title}`} onClose={closeDialogs}>
          <p className="mb-3 text-sm text-slate-600 dark:text-slate-300">
            Outstanding: <span className="font-semibold text-red-600">{fmt(paying.bill.amountDue)}</span>
          </p>
          <div className="space-y-3">
            <Field label="Payment Amount *">
              <input className={inputClass} type="number" step="0.01" min="0" value={paying.amount} onChange={(e) => setPaying({ ...paying, amount: e.target.value })} />
            </Field>
            <Field label="Payment Method">
              <select className={inputClass} value={paying.paymentMethod} onChange={(e) => setPaying({ ...paying, paymentMethod: e.target.value })}>
                {PaymentMethods.map((method) => (
                  <option key={method}>{method}</option>
                ))}
              </select>
            </Field>
            <Field label="Payment Date *">
              <input className={inputClass} type="date" value={paying.paymentDate} onChange={(e) => setPaying({ ...paying, paymentDate: e.target.value })} />
            </Field>
            <Field label="Notes">
              <textarea className={inputClass} rows={2} value={paying.notes} onChange={(e) => setPaying({ ...paying, notes: e.target.value })} />
            </Field>
          </div>
          <Buttons onCancel={closeDialogs} onConfirm={() => void savePayment()} label="Record Payment" busy={dialogBusy} error={dialogError} />
        </Dialog>
      ) : null}
    </div>
  );
}
