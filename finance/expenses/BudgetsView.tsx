// BudgetsView ("/admin/budgets", "Personal Income"): budgets over date
// ranges with what was spent against them, the totals in a chosen currency,
// and one budget's profit-and-loss panel. Dollar figures are the service's
// (it converts at write time and follows the rates); the view converts them
// only for display.

import { useCallback, useEffect, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { ChevronRight, Pencil, Trash2 } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { PermissionGuard } from '../../core/portals/guards';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DataTable, type DataTableColumn } from '../../core/widgets/DataTable';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { Field, ListPage, filterClass, iconButton } from '../../core/widgets/ListPage';
import { Modal, dangerButton, fieldClass, outlineButton, ModalButtons } from '../../core/widgets/Modal';
import { PeriodFilter, type PeriodRange } from '../../core/widgets/PeriodFilter';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { clearSummary, createBudget, deleteBudget, deleteBudgets, fetchBudgetSummary, fetchBudgets, updateBudget, type BudgetBody } from './expenses-store';
import { amountText, barColors, budgetUSD, dollarHint, fromUSD, plain, plural, spentPercent, spentTone, symbolAmount, CurrencyCodes, type Budget } from './types';

interface Draft {
  id: string | null;
  name: string;
  period: string;
  startDate: string;
  endDate: string;
  currency: string;
  amount: string;
  notes: string;
}

function Card({ label, value, tone = '' }: { label: string; value: string; tone?: string }) {
  return (
    <div className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
      <p className="text-sm text-gray-500">{label}</p>
      <p className={`mt-1 text-2xl font-semibold ${tone}`}>{value}</p>
    </div>
  );
}

function Bar({ percent }: { percent: number }) {
  return (
    <div className="h-1.5 w-full rounded bg-gray-200 dark:bg-gray-700">
      <div data-testid="spent-bar" data-tone={spentTone(percent)} className={`h-1.5 rounded ${barColors[spentTone(percent)]}`} style={{ width: `${percent}%` }} />
    </div>
  );
}

function SummaryPanel({ budget }: { budget: Budget }) {
  const { summary, summaryLoading } = useAppSelector((s) => s.admin.budgets);
  return (
    <section aria-label="P&L Summary" className="rounded-xl border border-gray-200 bg-white p-5 dark:border-gray-700 dark:bg-gray-900">
      <h2 className="mb-4 text-lg font-semibold">P&amp;L Summary — {budget.name}</h2>
      {summaryLoading || !summary ? (
        <p className="text-sm text-gray-500">Loading summary…</p>
      ) : (
        <SummaryBody />
      )}
    </section>
  );
}

function SummaryBody() {
  const summary = useAppSelector((s) => s.admin.budgets.summary)!;
  const amount = Number(summary.budget.amountInUSD ?? summary.budget.amount) || 0;
  const utilisation = amount === 0 ? 0 : Math.min(100, (Number(summary.spent) / amount) * 100);
  const net = Number(summary.netProfit) || 0;
  const totalExpenses = Number(summary.totalExpenses) || 0;
  return (
    <div className="space-y-5">
      <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
        <Card label="Budget" value={plain(amount)} />
        <Card label="Spent" value={plain(summary.spent)} />
        <Card label="Remaining" value={plain(summary.remaining)} tone={Number(summary.remaining) < 0 ? 'text-red-600' : 'text-green-600'} />
        <Card label={net >= 0 ? 'Net Profit' : 'Net Loss'} value={plain(Math.abs(net))} tone={net >= 0 ? 'text-green-600' : 'text-red-600'} />
      </div>
      <div>
        <div className="mb-1 flex justify-between text-sm">
          <span>Budget utilisation</span>
          <span>{utilisation.toFixed(1)}%</span>
        </div>
        <Bar percent={utilisation} />
      </div>
      <div className="grid grid-cols-2 gap-3">
        <Card label="Revenue (Sales)" value={plain(summary.totalRevenue)} tone="text-green-600" />
        <Card label="Total Expenses" value={plain(totalExpenses)} tone="text-red-600" />
      </div>
      <div>
        <h3 className="mb-2 text-sm font-semibold">Expenses by Category</h3>
        <ul className="space-y-2">
          {summary.expensesByCategory.map((c) => {
            const share = totalExpenses === 0 ? 0 : (Number(c.amount) / totalExpenses) * 100;
            return (
              <li key={c.name} className="text-sm">
                <div className="flex justify-between">
                  <span>{c.name}</span>
                  <span>{plain(c.amount)}</span>
                </div>
                <div className="h-1.5 rounded bg-gray-200">
                  <div className="h-1.5 rounded bg-indigo-500" style={{ width: `${share}%` }} />
                </div>
              </li>
            );
          })}
        </ul>
      </div>
      <div className="rounded-lg bg-gray-50 p-4 text-center dark:bg-gray-800">
        <p className="text-sm font-medium">Profit &amp; Loss</p>
        <p className={`text-2xl font-bold ${net >= 0 ? 'text-green-600' : 'text-red-600'}`}>
          {net >= 0 ? '+' : '-'}
          {plain(Math.abs(net))}
        </p>
        <p className="text-xs text-gray-500">
          Revenue {plain(summary.totalRevenue)} − Expenses {plain(totalExpenses)}
        </p>
      </div>
    </div>
  );
}

function BudgetsPage() {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const { currency: business, rates } = useCurrency();
  const { items, aggregate, loading, actionLoading } = useAppSelector((s) => s.admin.budgets);
  const [range, setRange] = useState<PeriodRange | null>(null);
  const [display, setDisplay] = useState(business);
  const [openId, setOpenId] = useState<string | null>(null);
  const [selected, setSelected] = useState<string[]>([]);
  const [draft, setDraft] = useState<Draft | null>(null);
  const [removing, setRemoving] = useState<Budget | null>(null);
  const [bulkOpen, setBulkOpen] = useState(false);

  useEffect(() => setDisplay(business), [business]);

  const load = useCallback(() => {
    if (range) void dispatch(fetchBudgets({ from: range.startDate, to: range.endDate }));
  }, [dispatch, range]);
  useEffect(load, [load]);

  const money = (usd: unknown) => symbolAmount(display, fromUSD(usd, display, rates));

  const toggle = (b: Budget) => {
    if (openId === b.id) {
      setOpenId(null);
      dispatch(clearSummary());
    } else {
      setOpenId(b.id);
      void dispatch(fetchBudgetSummary(b.id));
    }
  };

  const save = async () => {
    if (!draft) return;
    const body: BudgetBody = {
      name: draft.name.trim(),
      period: draft.period,
      startDate: draft.startDate,
      endDate: draft.endDate,
      amount: Number(draft.amount),
      currency: draft.currency,
      notes: draft.notes.trim(),
    };
    const result = draft.id ? await dispatch(updateBudget({ id: draft.id, body })) : await dispatch(createBudget(body));
    if (result.meta.requestStatus === 'rejected') {
      toast.error((result.payload as string) || 'Failed to save');
      return;
    }
    toast.success(draft.id ? 'Budget updated' : 'Budget created');
    setDraft(null);
    load();
    if (openId) void dispatch(fetchBudgetSummary(openId));
  };

  const remove = async () => {
    if (!removing) return;
    const result = await dispatch(deleteBudget(removing.id));
    if (result.meta.requestStatus === 'rejected') {
      toast.error((result.payload as string) || 'Failed to delete');
      return;
    }
    toast.success('Budget deleted');
    if (openId === removing.id) setOpenId(null);
    setSelected((keys) => keys.filter((k) => k !== removing.id));
    setRemoving(null);
    load();
  };

  const removeSelected = async () => {
    const count = selected.length;
    const result = await dispatch(deleteBudgets(selected));
    if (result.meta.requestStatus === 'rejected') {
      toast.error((result.payload as string) || 'Bulk delete failed');
      return;
    }
    toast.success(`${count} budget${plural(count)} deleted`);
    if (openId && selected.includes(openId)) setOpenId(null);
    setSelected([]);
    setBulkOpen(false);
    load();
  };

  const edit = (b: Budget) =>
    setDraft({
      id: b.id,
      name: b.name,
      period: b.period,
      startDate: b.startDate,
      endDate: b.endDate,
      currency: b.currency || business,
      amount: amountText(b.amount),
      notes: b.notes ?? '',
    });

  const columns: DataTableColumn<Budget>[] = [
    {
      header: 'Budget',
      cell: (b) => (
        <div>
          <p className="font-medium">{b.name}</p>
          <p className="text-xs text-gray-500">
            {b.period} · {b.startDate} → {b.endDate}
          </p>
        </div>
      ),
    },
    { header: 'Amount', nowrap: true, cell: (b) => money(budgetUSD(b)) },
    {
      header: 'Spent',
      cell: (b) => {
        const percent = spentPercent(b);
        return (
          <div className="min-w-32 space-y-1">
            <div className="flex justify-between gap-2 text-sm">
              <span>{money(b.spent)}</span>
              <span className="text-xs text-gray-500">{Math.round(percent)}%</span>
            </div>
            <Bar percent={percent} />
          </div>
        );
      },
    },
    {
      header: 'Remaining',
      nowrap: true,
      cell: (b) => <span className={Number(b.remaining) < 0 ? 'text-red-600' : 'text-green-600'}>{money(b.remaining)}</span>,
    },
    {
      header: '',
      pinned: true,
      cell: (b) => (
        <span className="flex justify-end gap-1">
          <button type="button" aria-label={`P&L of ${b.name}`} aria-expanded={openId === b.id} className={iconButton} onClick={() => toggle(b)}>
            <ChevronRight className={`h-4 w-4 transition-transform ${openId === b.id ? 'rotate-90' : ''}`} />
          </button>
          <button type="button" aria-label={`Edit ${b.name}`} className={iconButton} onClick={() => edit(b)}>
            <Pencil className="h-4 w-4" />
          </button>
          <button type="button" aria-label={`Delete ${b.name}`} className={iconButton} onClick={() => setRemoving(b)}>
            <Trash2 className="h-4 w-4 text-red-600" />
          </button>
        </span>
      ),
    },
  ];

  const open = items.find((b) => b.id === openId);
  const hint = draft ? dollarHint(draft.amount, draft.currency, rates) : null;
  const ready = draft && draft.name.trim() && draft.amount.trim() && draft.startDate && draft.endDate;

  return (
    <ListPage
      title="Personal Income"
      subtitle="Set monthly or yearly budgets and view profit & loss reports"
      addLabel="New Budget"
      onAdd={() => setDraft({ id: null, name: '', period: 'monthly', startDate: '', endDate: '', currency: business, amount: '', notes: '' })}
      actions={
        <>
          <PeriodFilter initialPeriod="all" onChange={setRange} />
          <label className="flex items-center gap-2 text-sm">
            Display in
            <select className={filterClass} value={display} onChange={(e) => setDisplay(e.target.value)}>
              {CurrencyCodes.map((c) => (
                <option key={c}>{c}</option>
              ))}
            </select>
          </label>
          <button type="button" className={outlineButton} onClick={() => navigate('/admin/expenses')}>
            View Expenses
          </button>
        </>
      }
    >
      <div className="grid grid-cols-1 gap-3 md:grid-cols-3">
        <Card label="Total Budget" value={money(aggregate.totalBudgetUSD)} />
        <Card label="Total Spent" value={money(aggregate.totalSpentAllUSD)} />
        <Card label="Total Remaining" value={money(aggregate.totalRemainingUSD)} tone={aggregate.totalRemainingUSD < 0 ? 'text-red-600' : 'text-green-600'} />
      </div>
      <DataTable
        columns={columns}
        rows={items}
        rowKey={(b) => b.id}
        loading={loading}
        emptyText="No budgets yet. Create one to start tracking."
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
      {open && <SummaryPanel budget={open} />}
      {draft && (
        <Modal
          title={draft.id ? 'Edit Budget' : 'New Budget'}
          onClose={() => setDraft(null)}
          footer={<ModalButtons onCancel={() => setDraft(null)} onConfirm={() => void save()} disabled={!ready || actionLoading} confirm={actionLoading ? 'Saving...' : draft.id ? 'Save Changes' : 'Create Budget'} />}
        >
          <div className="space-y-4">
            <Field label="Budget Name *">
              {(id) => <input id={id} className={fieldClass} placeholder="e.g. June 2026 Budget" value={draft.name} onChange={(e) => setDraft({ ...draft, name: e.target.value })} />}
            </Field>
            <Field label="Period">
              {(id) => (
                <select id={id} className={fieldClass} value={draft.period} onChange={(e) => setDraft({ ...draft, period: e.target.value })}>
                  <option value="monthly">Monthly</option>
                  <option value="yearly">Yearly</option>
                  <option value="custom">Custom</option>
                </select>
              )}
            </Field>
            <div className="grid grid-cols-2 gap-3">
              <Field label="Start Date *">
                {(id) => <input id={id} type="date" className={fieldClass} value={draft.startDate} onChange={(e) => setDraft({ ...draft, startDate: e.target.value })} />}
              </Field>
              <Field label="End Date *">
                {(id) => <input id={id} type="date" className={fieldClass} value={draft.endDate} onChange={(e) => setDraft({ ...draft, endDate: e.target.value })} />}
              </Field>
            </div>
            <Field label="Currency">
              {(id) => (
                <select id={id} className={fieldClass} value={draft.currency} onChange={(e) => setDraft({ ...draft, currency: e.target.value })}>
                  {CurrencyCodes.map((c) => (
                    <option key={c}>{c}</option>
                  ))}
                </select>
              )}
            </Field>
            <Field label="Budget Amount *">
              {(id) => (
                <input id={id} type="number" min={0} step={0.01} className={fieldClass} placeholder="100000" value={draft.amount}
                  onChange={(e) => setDraft({ ...draft, amount: e.target.value })} />
              )}
            </Field>
            {hint && <p className="-mt-3 text-xs text-gray-500">{hint}</p>}
            <Field label="Notes">
              {(id) => <textarea id={id} rows={2} className={fieldClass} placeholder="Optional notes" value={draft.notes} onChange={(e) => setDraft({ ...draft, notes: e.target.value })} />}
            </Field>
          </div>
        </Modal>
      )}
      <DeleteDialog
        open={removing !== null}
        onOpenChange={(o) => !o && setRemoving(null)}
        onConfirm={() => void remove()}
        loading={actionLoading}
        title="Delete Budget"
        description={`Delete ${removing?.name ?? ''}? Expenses linked to this budget will remain but lose the budget association.`}
      />
      <DeleteDialog
        open={bulkOpen}
        onOpenChange={setBulkOpen}
        onConfirm={() => void removeSelected()}
        loading={actionLoading}
        title={`Delete ${selected.length} Budget${plural(selected.length)}`}
        description={`This will permanently delete ${selected.length} budget${plural(selected.length)}. This cannot be undone.`}
      />
    </ListPage>
  );
}

export default function BudgetsView() {
  return (
    <PermissionGuard codes="manage_budgets">
      <BudgetsPage />
    </PermissionGuard>
  );
}
