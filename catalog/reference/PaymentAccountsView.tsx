// PaymentAccountsView ("/admin/payment-accounts"): the bank accounts and
// mobile wallets shown to customers for direct payment, with the add/edit
// dialog, the status switch and deletion. The store applies each change to
// its list, so nothing is reloaded.

import { useEffect, useState, type FormEvent } from 'react';
import { Pencil, Trash2 } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { PermissionGuard } from '../../core/portals/guards';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DataTable, type DataTableColumn } from '../../core/widgets/DataTable';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import {
  createPaymentAccount,
  deletePaymentAccount,
  fetchPaymentAccounts,
  updatePaymentAccount,
  type PaymentAccountBody,
  type PaymentAccountsState,
} from './payment-accounts-store';
import type { PaymentAccountRecord, PaymentAccountType } from './types';
import { Dialog, DialogButtons, Field, ListPage, StatusBadge, fieldClass, iconButton } from '../../core/widgets/ListPage';

type Root = { admin: { paymentAccounts: PaymentAccountsState } };

export const BankNames = ['Alfalah Bank', 'HBL', 'MCB', 'UBL', 'Meezan Bank', 'Bank Al-Habib', 'Habib Metro', 'Allied Bank', 'Faysal Bank', 'Standard Chartered'] as const;
export const WalletNames = ['EasyPaisa', 'JazzCash', 'NayaPay', 'SadaPay', 'Raast'] as const;

interface AccountForm {
  type: PaymentAccountType;
  bankName: string;
  accountTitle: string;
  accountNumber: string;
  iban: string;
}

function AccountDialog({ editing, busy, onClose, onSave }: { editing: PaymentAccountRecord | null; busy: boolean; onClose: () => void; onSave: (body: PaymentAccountBody) => void }) {
  const [form, setForm] = useState<AccountForm>({
    type: editing?.type === 'wallet' ? 'wallet' : 'bank',
    bankName: editing?.bankName ?? '',
    accountTitle: editing?.accountTitle ?? '',
    accountNumber: editing?.accountNumber ?? '',
    iban: editing?.iban ?? '',
  });
  const bank = form.type === 'bank';
  const names: readonly string[] = bank ? BankNames : WalletNames;
  const choices = form.bankName && !names.includes(form.bankName) ? [form.bankName, ...names] : names;
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (!form.bankName.trim() || !form.accountTitle.trim() || !form.accountNumber.trim() || busy) return;
    onSave({
      type: form.type,
      bankName: form.bankName.trim(),
      accountTitle: form.accountTitle.trim(),
      accountNumber: form.accountNumber.trim(),
      iban: bank && form.iban.trim() ? form.iban.trim() : null,
      isActive: editing ? Boolean(editing.isActive) : true,
    });
  };
  return (
    <Dialog title={editing ? 'Edit Payment Account' : 'Add Payment Account'} onClose={onClose}>
      <form onSubmit={submit} className="space-y-3">
        <Field label="Account Type *">
          {(id) => (
            <select id={id} className={fieldClass} value={form.type} onChange={(e) => setForm({ ...form, type: e.target.value as PaymentAccountType, bankName: '' })}>
              <option value="bank">Bank Account</option>
              <option value="wallet">Mobile Wallet</option>
            </select>
          )}
        </Field>
        <Field label={`${bank ? 'Bank Name' : 'Wallet Name'} *`}>
          {(id) => (
            <select id={id} className={fieldClass} value={form.bankName} onChange={(e) => setForm({ ...form, bankName: e.target.value })}>
              <option value="">{`Select ${bank ? 'bank' : 'wallet'}`}</option>
              {choices.map((n) => (
                <option key={n} value={n}>
                  {n}
                </option>
              ))}
            </select>
          )}
        </Field>
        <Field label="Account Title *">
          {(id) => <input id={id} className={fieldClass} placeholder="e.g. John's Bakery" value={form.accountTitle} onChange={(e) => setForm({ ...form, accountTitle: e.target.value })} />}
        </Field>
        <Field label={`${bank ? 'Account Number' : 'Phone / Account Number'} *`}>
          {(id) => <input id={id} className={fieldClass} value={form.accountNumber} onChange={(e) => setForm({ ...form, accountNumber: e.target.value })} />}
        </Field>
        {bank && (
          <Field
            label={
              <>
                IBAN <span className="font-normal text-gray-500">(optional)</span>
              </>
            }
          >
            {(id) => <input id={id} className={fieldClass} value={form.iban} onChange={(e) => setForm({ ...form, iban: e.target.value })} />}
          </Field>
        )}
        <DialogButtons onCancel={onClose} confirm={editing ? 'Save Changes' : 'Add Account'} disabled={busy} />
      </form>
    </Dialog>
  );
}

function PaymentAccounts() {
  const dispatch = useAppDispatch();
  const { items, loading, actionLoading } = useAppSelector((s) => (s as unknown as Root).admin.paymentAccounts);
  const [dialog, setDialog] = useState<{ editing: PaymentAccountRecord | null } | null>(null);
  const [removing, setRemoving] = useState<PaymentAccountRecord | null>(null);
  useEffect(() => {
    void dispatch(fetchPaymentAccounts());
  }, [dispatch]);

  const save = async (body: PaymentAccountBody) => {
    const editing = dialog?.editing;
    const result = editing ? await dispatch(updatePaymentAccount({ id: String(editing.id), body })) : await dispatch(createPaymentAccount(body));
    if (result.meta.requestStatus === 'fulfilled') {
      toast.success(editing ? 'Payment account updated' : 'Payment account added');
      setDialog(null);
    } else toast.error('Failed to save');
  };
  const toggle = async (account: PaymentAccountRecord) => {
    const result = await dispatch(updatePaymentAccount({ id: String(account.id), body: { isActive: !account.isActive } }));
    if (!updatePaymentAccount.fulfilled.match(result)) toast.error('Failed to update status');
  };
  const remove = async () => {
    if (!removing) return;
    const result = await dispatch(deletePaymentAccount(String(removing.id)));
    setRemoving(null);
    if (deletePaymentAccount.fulfilled.match(result)) toast.success('Payment account deleted');
    else toast.error('Failed to delete');
  };

  const columns: DataTableColumn<PaymentAccountRecord>[] = [
    {
      key: 'bank',
      header: 'Bank / Wallet',
      cell: (a) => (
        <div className="flex items-center gap-2">
          <span className="font-medium">{a.bankName}</span>
          <span className={`rounded-full px-2 py-0.5 text-xs ${a.type === 'wallet' ? 'bg-purple-100 text-purple-800' : 'bg-blue-100 text-blue-800'}`}>
            {a.type === 'wallet' ? 'Mobile Wallet' : 'Bank Account'}
          </span>
        </div>
      ),
    },
    { key: 'title', header: 'Account Title', cell: (a) => a.accountTitle },
    {
      key: 'number',
      header: 'Account Number',
      cell: (a) => (
        <div>
          <div className="font-mono">{a.accountNumber}</div>
          {a.iban && <div className="font-mono text-xs text-gray-500">{a.iban}</div>}
        </div>
      ),
    },
    { key: 'status', header: 'Status', cell: (a) => <StatusBadge active={Boolean(a.isActive)} onToggle={() => void toggle(a)} disabled={actionLoading} /> },
    {
      key: 'actions',
      header: 'Actions',
      pinned: true,
      cell: (a) => (
        <div className="flex gap-1">
          <button type="button" className={iconButton} aria-label={`Edit ${a.bankName}`} onClick={() => setDialog({ editing: a })}>
            <Pencil aria-hidden className="h-4 w-4" />
          </button>
          <button type="button" className={iconButton} aria-label={`Delete ${a.bankName}`} onClick={() => setRemoving(a)}>
            <Trash2 aria-hidden className="h-4 w-4 text-red-600" />
          </button>
        </div>
      ),
    },
  ];

  return (
    <ListPage
      title="Payment Accounts"
      subtitle="Bank accounts and mobile wallets shown to customers for direct payment"
      addLabel="Add Account"
      onAdd={() => setDialog({ editing: null })}
    >
      <DataTable
        columns={columns}
        rows={items}
        rowKey={(a) => String(a.id)}
        loading={loading && items.length === 0}
        emptyText="No payment accounts added yet. Add a bank account or mobile wallet to get started."
      />
      {dialog && <AccountDialog editing={dialog.editing} busy={actionLoading} onClose={() => setDialog(null)} onSave={save} />}
      <DeleteDialog
        open={removing !== null}
        onOpenChange={(open) => !open && setRemoving(null)}
        onConfirm={remove}
        loading={actionLoading}
        title="Delete Payment Account"
        description={removing ? `Are you sure you want to delete ${removing.bankName} — ${removing.accountTitle}? This cannot be undone.` : undefined}
      />
    </ListPage>
  );
}

export default function PaymentAccountsView() {
  return (
    <PermissionGuard codes="manage_payment_accounts">
      <PaymentAccounts />
    </PermissionGuard>
  );
}
