// ExpensesView ("/admin/expenses"): the business's expenses with their
// approval, the totals in the business currency (or in one currency's raw
// amounts), the filters, and the dialog that records or edits an expense.
// The dollar figure of every expense is computed by the service when it is
// written; the hint in the dialog only previews it.

import { RowActionsMenu } from '../../core/widgets/RowActionsMenu';
import { useCallback, useEffect, useState } from 'react';
import { Filter } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { PermissionGuard } from '../../core/portals/guards';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DataTable, type DataTableColumn } from '../../core/widgets/DataTable';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { Field, ListPage, filterClass } from '../../core/widgets/ListPage';
import { Modal, dangerButton, fieldClass, outlineButton, ModalButtons } from '../../core/widgets/Modal';
import { PeriodFilter, type PeriodRange } from '../../core/widgets/PeriodFilter';
import { currencySymbol, useCurrency } from '../../sales/settings/CurrencyContext';
import {
  approveExpense,
  categoryOperations,
  createExpense,
  deleteExpense,
  deleteExpenses,
  fetchBudgets,
  fetchExpenses,
  rejectExpense,
  updateExpense,
  type ExpenseBody,
} from './expenses-store';
import { CurrencyCodes, ExpenseStatuses, amountText, byCurrency, dollarHint, expenseTotals, localToday, plain, plural, type Expense } from './types';

const StatusTones: Readonly<Record<string, string>> = {
  Approved: 'bg-green-100 text-green-800',
  Pending: 'bg-yellow-100 text-yellow-800',
  Rejected: 'bg-red-100 text-red-800',
};

interface Draft {
  id: string | null;
  title: string;
  currency: string;
  amount: string;
  expenseDate: string;
  categoryId: string;
  budgetId: string;
  status: string;
  receiptUrl: string;
  notes: string;
}

function RowMenu({ expense, onApprove, onReject, onEdit, onDelete }: {
  expense: Expense;
  onApprove: () => void;
  onReject: () => void;
  onEdit: () => void;
  onDelete: () => void;
}) {
  const pending = expense.status === 'Pending';
  return (
    <RowActionsMenu
      name={expense.title}
      actions={[
        pending && { label: 'Approve', run: onApprove },
        pending && { label: 'Reject', run: onReject },
        { label: 'Edit', run: onEdit, separated: pending },
        { label: 'Delete', run: onDelete, danger: true },
      ]}
    />
  );
}

function ExpensesPage() {
  const dispatch = useAppDispatch();
  const { currency: business, rates } = useCurrency();
  const { items, loading, actionLoading } = useAppSelector((s) => s.admin.expenses);
  const categories = useAppSelector((s) => s.admin.expenseCategories.items);
  const budgets = useAppSelector((s) => s.admin.budgets.items);
  const [showFilters, setShowFilters] = useState(false);
  const [status, setStatus] = useState('');
  const [currency, setCurrency] = useState('');
  const [categoryId, setCategoryId] = useState('');
  const [budgetId, setBudgetId] = useState('');
  const [range, setRange] = useState<PeriodRange | null>(null);
  const [selected, setSelected] = useState<string[]>([]);
  const [draft, setDraft] = useState<Draft | null>(null);
  const [removing, setRemoving] = useState<Expense | null>(null);
  const [bulkOpen, setBulkOpen] = useState(false);

  useEffect(() => {
    void dispatch(categoryOperations.fetch());
    void dispatch(fetchBudgets());
  }, [dispatch]);

  const load = useCallback(() => {
    if (!range) return;
    void dispatch(fetchExpenses({ status, categoryId, budgetId, from: range.startDate, to: range.endDate }));
  }, [dispatch, status, categoryId, budgetId, range]);
  useEffect(load, [load]);

  const rows = byCurrency(items, currency, business);
  const totals = expenseTotals(items, rates, business, currency);
  const totalSymbol = currencySymbol(totals.currency);

  const outcome = async (result: { meta: { requestStatus: string }; payload?: unknown }, success: string, failure: string) => {
    if (result.meta.requestStatus === 'rejected') {
      toast.error((result.payload as string) || failure);
      return false;
    }
    toast.success(success);
    load();
    return true;
  };

  const save = async () => {
    if (!draft) return;
    const editing = draft.id !== null;
    const link = (v: string) => (v ? v : editing ? null : undefined);
    const text = (v: string) => (v.trim() ? v.trim() : editing ? null : undefined);
    const body: ExpenseBody = {
      title: draft.title.trim(),
      amount: Number(draft.amount),
      expenseDate: draft.expenseDate,
      categoryId: link(draft.categoryId),
      budgetId: link(draft.budgetId),
      notes: text(draft.notes),
      receiptUrl: text(draft.receiptUrl),
      status: draft.status,
      currency: draft.currency,
    };
    const result = draft.id ? await dispatch(updateExpense({ id: draft.id, body })) : await dispatch(createExpense(body));
    if (await outcome(result, editing ? 'Expense updated' : 'Expense added', 'Failed to save')) setDraft(null);
  };

  const columns: DataTableColumn<Expense>[] = [
    {
      header: 'Expense',
      cell: (e) => (
        <div>
          <p className="font-medium">{e.title}</p>
          <p className="text-xs text-gray-500">
            {e.expenseDate} · {e.category?.name ?? 'Uncategorised'}
          </p>
        </div>
      ),
    },
    { header: 'Budget', cell: (e) => e.budget?.name ?? '—' },
    { header: 'Amount', nowrap: true, cell: (e) => `${currencySymbol(e.currency || business)}${(Number(e.amount) || 0).toFixed(2)}` },
    {
      header: 'Status',
      cell: (e) => <span className={`rounded-full px-2 py-0.5 text-xs font-medium ${StatusTones[e.status] ?? 'bg-gray-100'}`}>{e.status}</span>,
    },
    {
      header: '',
      pinned: true,
      cell: (e) => (
        <RowMenu
          expense={e}
          onApprove={() => void dispatch(approveExpense({ id: e.id })).then((r) => outcome(r, 'Expense approved', 'Failed to approve'))}
          onReject={() => void dispatch(rejectExpense({ id: e.id })).then((r) => outcome(r, 'Expense rejected', 'Failed to reject'))}
          onEdit={() =>
            setDraft({
              id: e.id,
              title: e.title,
              currency: e.currency || business,
              amount: amountText(e.amount),
              expenseDate: e.expenseDate,
              categoryId: e.category?.id ?? '',
              budgetId: e.budget?.id ?? '',
              status: e.status,
              receiptUrl: e.receiptUrl ?? '',
              notes: e.notes ?? '',
            })
          }
          onDelete={() => setRemoving(e)}
        />
      ),
    },
  ];

  const hint = draft ? dollarHint(draft.amount, draft.currency, rates) : null;
  const ready = draft && draft.title.trim() && draft.amount.trim() && draft.expenseDate;

  return (
    <ListPage
      title="Expenses"
      subtitle="Track and manage all business expenses"
      addLabel="Add Expense"
      onAdd={() =>
        setDraft({ id: null, title: '', currency: business, amount: '', expenseDate: localToday(), categoryId: '', budgetId: '', status: 'Approved', receiptUrl: '', notes: '' })
      }
      actions={
        <button type="button" className={outlineButton} aria-pressed={showFilters} onClick={() => setShowFilters(!showFilters)}>
          <Filter className="h-4 w-4" />
          Filter
        </button>
      }
    >
      <div className="grid grid-cols-1 gap-3 md:grid-cols-2">
        <div className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
          <p className="text-sm text-gray-500">Total Approved</p>
          <p className="mt-1 text-2xl font-semibold text-red-600">
            {totalSymbol}
            {plain(totals.approved)}
          </p>
        </div>
        <div className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
          <p className="text-sm text-gray-500">Pending Approval</p>
          <p className="mt-1 text-2xl font-semibold text-yellow-600">
            {totalSymbol}
            {plain(totals.pending)}
          </p>
        </div>
      </div>
      <div className={showFilters ? 'flex flex-wrap items-end gap-3' : 'hidden'}>
        <Field label="Status">
          {(id) => (
            <select id={id} className={filterClass} value={status} onChange={(e) => setStatus(e.target.value)}>
              <option value="">All</option>
              {ExpenseStatuses.map((s) => (
                <option key={s}>{s}</option>
              ))}
            </select>
          )}
        </Field>
        <Field label="Currency">
          {(id) => (
            <select id={id} className={filterClass} value={currency} onChange={(e) => setCurrency(e.target.value)}>
              <option value="">All</option>
              {CurrencyCodes.map((c) => (
                <option key={c}>{c}</option>
              ))}
            </select>
          )}
        </Field>
        <Field label="Category">
          {(id) => (
            <select id={id} className={filterClass} value={categoryId} onChange={(e) => setCategoryId(e.target.value)}>
              <option value="">All</option>
              {categories.map((c) => (
                <option key={c.id} value={c.id}>
                  {c.name}
                </option>
              ))}
            </select>
          )}
        </Field>
        <Field label="Budget">
          {(id) => (
            <select id={id} className={filterClass} value={budgetId} onChange={(e) => setBudgetId(e.target.value)}>
              <option value="">All</option>
              {budgets.map((b) => (
                <option key={b.id} value={b.id}>
                  {b.name}
                </option>
              ))}
            </select>
          )}
        </Field>
        <div>
          <span className="mb-1 block text-sm font-medium text-gray-700 dark:text-gray-200">Period</span>
          <PeriodFilter initialPeriod="all" hideLabel onChange={setRange} />
        </div>
      </div>
      <DataTable
        columns={columns}
        rows={rows}
        rowKey={(e) => e.id}
        loading={loading}
        emptyText="No expenses found."
        selection={{
          selectedKeys: selected,
          onChange: setSelected,
          renderBulkActions: (keys) => (
            <button type="button" className={dangerButton} disabled={actionLoading} onClick={() => setBulkOpen(true)}>
              {actionLoading ? 'Deleting...' : `Delete ${keys.length}`}
            </button>
          ),
        }}
      />
      {draft && (
        <Modal
          wide
          title={draft.id ? 'Edit Expense' : 'Add Expense'}
          onClose={() => setDraft(null)}
          footer={<ModalButtons onCancel={() => setDraft(null)} onConfirm={() => void save()} disabled={!ready || actionLoading} confirm={actionLoading ? 'Saving...' : draft.id ? 'Save Changes' : 'Add Expense'} />}
        >
          <div className="space-y-4">
            <Field label="Title *">
              {(id) => <input id={id} className={fieldClass} placeholder="e.g. June Internet Bill" value={draft.title} onChange={(e) => setDraft({ ...draft, title: e.target.value })} />}
            </Field>
            <div className="grid grid-cols-3 gap-3">
              <Field label="Currency">
                {(id) => (
                  <select id={id} className={fieldClass} value={draft.currency} onChange={(e) => setDraft({ ...draft, currency: e.target.value })}>
                    {CurrencyCodes.map((c) => (
                      <option key={c}>{c}</option>
                    ))}
                  </select>
                )}
              </Field>
              <Field label="Amount *">
                {(id) => (
                  <input id={id} type="number" min={0} step={0.01} placeholder="0.00" className={fieldClass} value={draft.amount}
                    onChange={(e) => setDraft({ ...draft, amount: e.target.value })} />
                )}
              </Field>
              <Field label="Date *">
                {(id) => <input id={id} type="date" className={fieldClass} value={draft.expenseDate} onChange={(e) => setDraft({ ...draft, expenseDate: e.target.value })} />}
              </Field>
            </div>
            {hint && <p className="-mt-3 text-xs text-gray-500">{hint}</p>}
            <div className="grid grid-cols-2 gap-3">
              <Field label="Category">
                {(id) => (
                  <select id={id} className={fieldClass} value={draft.categoryId} onChange={(e) => setDraft({ ...draft, categoryId: e.target.value })}>
                    <option value="">None</option>
                    {categories.map((c) => (
                      <option key={c.id} value={c.id}>
                        {c.name}
                      </option>
                    ))}
                  </select>
                )}
              </Field>
              <Field label="Budget">
                {(id) => (
                  <select id={id} className={fieldClass} value={draft.budgetId} onChange={(e) => setDraft({ ...draft, budgetId: e.target.value })}>
                    <option value="">None</option>
                    {budgets.map((b) => (
                      <option key={b.id} value={b.id}>
                        {b.name}
                      </option>
                    ))}
                  </select>
                )}
              </Field>
            </div>
            <div className="grid grid-cols-2 gap-3">
              <Field label="Status">
                {(id) => (
                  <select id={id} className={fieldClass} value={draft.status} onChange={(e) => setDraft({ ...draft, status: e.target.value })}>
                    {ExpenseStatuses.map((s) => (
                      <option key={s}>{s}</option>
                    ))}
                  </select>
                )}
              </Field>
              <Field label="Receipt URL">
                {(id) => <input id={id} type="url" className={fieldClass} value={draft.receiptUrl} onChange={(e) => setDraft({ ...draft, receiptUrl: e.target.value })} />}
              </Field>
            </div>
            <Field label="Notes">
              {(id) => <textarea id={id} rows={2} className={fieldClass} placeholder="Optional notes" value={draft.notes} onChange={(e) => setDraft({ ...draft, notes: e.target.value })} />}
            </Field>
          </div>
        </Modal>
      )}
      <DeleteDialog
        open={removing !== null}
        onOpenChange={(o) => !o && setRemoving(null)}
        onConfirm={() =>
          removing &&
          void dispatch(deleteExpense(removing.id)).then(async (r) => {
            if (await outcome(r, 'Expense deleted', 'Failed to delete')) {
              setSelected((keys) => keys.filter((k) => k !== removing.id));
              setRemoving(null);
            }
          })
        }
        loading={actionLoading}
        title="Delete Expense"
        description={`Delete expense ${removing?.title ?? ''}?`}
      />
      <DeleteDialog
        open={bulkOpen}
        onOpenChange={setBulkOpen}
        onConfirm={() => {
          const count = selected.length;
          void dispatch(deleteExpenses(selected)).then(async (r) => {
            if (await outcome(r, `${count} expense${plural(count)} deleted`, 'Bulk delete failed')) {
              setSelected([]);
              setBulkOpen(false);
            }
          });
        }}
        loading={actionLoading}
        title={`Delete ${selected.length} Expense${plural(selected.length)}`}
        description={`This will permanently delete ${selected.length} expense${plural(selected.length)}. This cannot be undone.`}
      />
    </ListPage>
  );
}

export default function ExpensesView() {
  return (
    <PermissionGuard codes="manage_budgets">
      <ExpensesPage />
    </PermissionGuard>
  );
}
