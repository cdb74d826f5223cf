// ClientInvoicesPanel: one client's invoices in a panel from the right, with
// payments, installments, payment proofs and the printed documents.

import { useEffect, useState } from 'react';
import { Loader2, Mail, Printer, X } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch } from '../../core/store/hooks';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { iconButton } from '../../core/widgets/ListPage';
import { Modal, fieldClass, outlineButton, primaryButton } from '../../core/widgets/Modal';
import { ProofImage, apiPathOf } from '../../core/widgets/ProofImage';
import { printClientInstallmentReceipt, printClientInvoice, type InvoiceTemplateConfig } from '../../sales/documents';
import { StatusChip } from '../client-portal/ClientInvoicesView';
import { ClientInvoiceEditor } from './ClientInvoiceEditor';
import type { ProjectClient } from './project-clients-store';
import {
  balanceOf,
  deleteClientInvoice,
  fetchClientInvoices,
  invoiceMoney,
  mailInstallmentReceipt,
  num,
  payInstallment,
  recordPayment,
  rejectProof,
  type ClientInstallment,
  type ClientInvoice,
} from './invoices';

export interface PanelBusiness {
  name: string;
  logoUrl: string | null;
  currency: string;
  symbol: string;
  defaultTax: number;
  template: InvoiceTemplateConfig | null;
}

const shortDate = (iso: string | null | undefined) => {
  if (!iso) return '';
  const d = new Date(iso.length === 10 ? `${iso}T00:00:00` : iso);
  return Number.isNaN(d.getTime()) ? iso : d.toLocaleDateString('en-US', { month: 'short', day: 'numeric', year: 'numeric' });
};
const localDate = (iso: string | null | undefined) => {
  if (!iso) return '';
  const d = new Date(iso.length === 10 ? `${iso}T00:00:00` : iso);
  return Number.isNaN(d.getTime()) ? iso : d.toLocaleDateString();
};

function RecordPaymentDialog({ client, invoice, symbol, onClose, onPaid }: { client: ProjectClient; invoice: ClientInvoice; symbol: string; onClose: () => void; onPaid: (inv: ClientInvoice) => void }) {
  const dispatch = useAppDispatch();
  const balance = balanceOf(invoice);
  const [amount, setAmount] = useState(balance > 0 ? balance.toFixed(2) : '');
  const [note, setNote] = useState('');
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState('');
  const money = (v: unknown) => invoiceMoney(v, invoice.currency, symbol);
  const save = async () => {
    const value = Number(amount);
    if (!Number.isFinite(value) || value <= 0) {
      toast.error('Enter a valid payment amount');
      return;
    }
    setSaving(true);
    setError('');
    const result = await dispatch(recordPayment({ clientId: client.id, invoiceId: invoice.id, amount: value, note }));
    setSaving(false);
    if (recordPayment.fulfilled.match(result)) {
      toast.success('Payment recorded');
      onPaid(result.payload);
    } else {
      const text = result.payload ?? 'Failed to record payment';
      setError(text);
      toast.error(text);
    }
  };
  return (
    <Modal
      title="Record Payment"
      onClose={() => !saving && onClose()}
      footer={
        <>
          <button type="button" className={outlineButton} disabled={saving} onClick={onClose}>
            Cancel
          </button>
          <button type="button" className={primaryButton} disabled={saving} onClick={() => void save()}>
            {saving ? 'Saving...' : 'Record Payment'}
          </button>
        </>
      }
    >
      <div className="space-y-3 text-sm">
        <p className="text-gray-600">
          Total {money(invoice.total)} · Already paid {money(num(invoice.amountPaid))} · Pending {money(balance)}
        </p>
        <label className="block">
          <span className="mb-1 block font-medium">Amount</span>
          <input type="number" min="0.01" step="0.01" className={fieldClass} value={amount} onChange={(e) => setAmount(e.target.value)} />
        </label>
        <label className="block">
          <span className="mb-1 block font-medium">Note (optional)</span>
          <input className={fieldClass} placeholder="e.g. bank transfer, cheque #..." value={note} onChange={(e) => setNote(e.target.value)} />
        </label>
        {error && (
          <p role="alert" className="text-red-600">
            {error}
          </p>
        )}
      </div>
    </Modal>
  );
}

function InstallmentRows({
  invoice,
  money,
  busy,
  onPay,
  onPrint,
  onMail,
}: {
  invoice: ClientInvoice;
  money: (v: unknown) => string;
  busy: string | null;
  onPay: (i: ClientInstallment) => void;
  onPrint: (i: ClientInstallment) => void;
  onMail: (i: ClientInstallment) => void;
}) {
  const [open, setOpen] = useState(false);
  return (
    <div className="mt-2">
      <button type="button" className="text-xs font-medium text-blue-600" aria-expanded={open} onClick={() => setOpen(!open)}>
        {open ? 'Hide' : 'Show'} installments
      </button>
      {open && (
        <ul className="mt-2 space-y-1">
          {invoice.installments.map((i) => (
            <li key={i.id} aria-label={`Installment ${i.installmentNumber}`} className="flex flex-wrap items-center gap-2 rounded-md bg-gray-50 px-2 py-1 text-xs dark:bg-gray-800">
              <span className="font-medium">#{i.installmentNumber}</span>
              <span>{money(i.amount)}</span>
              <span className="text-gray-500">{localDate(i.dueDate?.slice(0, 10))}</span>
              {i.status === 'Paid' && i.paidAt && <span className="text-gray-500">Paid {localDate(i.paidAt)}</span>}
              <span className="ml-auto flex items-center gap-1">
                {i.status === 'Paid' ? (
                  <span className="rounded-full bg-green-100 px-2 py-0.5 font-medium text-green-700">Paid</span>
                ) : (
                  <button type="button" className="rounded border border-green-600 px-2 py-0.5 font-medium text-green-700 disabled:opacity-60" disabled={busy !== null} onClick={() => onPay(i)}>
                    {busy === i.id ? <Loader2 aria-label="Paying" className="h-3 w-3 animate-spin" /> : 'Mark Paid'}
                  </button>
                )}
                <button type="button" aria-label={`Print receipt ${i.installmentNumber}`} className={iconButton} onClick={() => onPrint(i)}>
                  <Printer className="h-3.5 w-3.5" />
                </button>
                {i.status === 'Paid' && (
                  <button type="button" aria-label={`Mail receipt ${i.installmentNumber}`} className={iconButton} disabled={busy !== null} onClick={() => onMail(i)}>
                    {busy === `mail-${i.id}` ? <Loader2 className="h-3.5 w-3.5 animate-spin" /> : <Mail className="h-3.5 w-3.5" />}
                  </button>
                )}
              </span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

export function ClientInvoicesPanel({
  client,
  business,
  onClose,
  onChanged,
}: {
  client: ProjectClient;
  business: PanelBusiness;
  onClose: () => void;
  /** After any change to an invoice: the summary reloads. */
  onChanged: () => void;
}) {
  const dispatch = useAppDispatch();
  const [invoices, setInvoices] = useState<ClientInvoice[]>([]);
  const [loading, setLoading] = useState(true);
  const [editing, setEditing] = useState<ClientInvoice | null | undefined>(undefined);
  const [paying, setPaying] = useState<ClientInvoice | null>(null);
  const [removing, setRemoving] = useState<ClientInvoice | null>(null);
  const [removeError, setRemoveError] = useState('');
  const [deleting, setDeleting] = useState(false);
  const [busy, setBusy] = useState<string | null>(null);
  const [proof, setProof] = useState<ClientInvoice | null>(null);

  useEffect(() => {
    let live = true;
    setInvoices([]);
    setLoading(true);
    void dispatch(fetchClientInvoices(client.id)).then((r) => {
      if (!live) return;
      setLoading(false);
      if (fetchClientInvoices.fulfilled.match(r)) setInvoices(r.payload);
    });
    return () => {
      live = false;
    };
  }, [dispatch, client.id]);

  const replace = (inv: ClientInvoice) => {
    setInvoices((all) => all.map((x) => (x.id === inv.id ? inv : x)));
    onChanged();
  };
  const docInput = (inv: ClientInvoice) => ({
    invoice: inv,
    client: { name: client.name, company: client.company },
    business: { name: business.name, logoUrl: business.logoUrl },
    businessSymbol: business.symbol,
    template: business.template,
  });

  const confirm = async (inv: ClientInvoice) => {
    const balance = balanceOf(inv);
    if (balance <= 0) return;
    setBusy(`confirm-${inv.id}`);
    const r = await dispatch(recordPayment({ clientId: client.id, invoiceId: inv.id, amount: balance }));
    setBusy(null);
    if (recordPayment.fulfilled.match(r)) {
      toast.success('Invoice confirmed as Paid');
      replace(r.payload);
    } else toast.error(r.payload && r.payload !== 'Failed to record payment' ? r.payload : 'Failed to confirm payment');
  };
  const reject = async (inv: ClientInvoice) => {
    setBusy(`reject-${inv.id}`);
    const r = await dispatch(rejectProof({ clientId: client.id, invoiceId: inv.id }));
    setBusy(null);
    if (rejectProof.fulfilled.match(r)) {
      toast.success('Payment proof rejected');
      replace(r.payload);
    } else toast.error(r.payload ?? 'Failed to reject proof');
  };
  const pay = async (inv: ClientInvoice, i: ClientInstallment) => {
    setBusy(i.id);
    const r = await dispatch(payInstallment({ clientId: client.id, invoiceId: inv.id, installmentId: i.id }));
    setBusy(null);
    if (payInstallment.fulfilled.match(r)) replace(r.payload);
    else if (r.payload && r.payload !== 'Failed to pay installment') toast.error(r.payload);
  };
  const mail = async (inv: ClientInvoice, i: ClientInstallment) => {
    setBusy(`mail-${i.id}`);
    const r = await dispatch(mailInstallmentReceipt({ clientId: client.id, invoiceId: inv.id, installmentId: i.id }));
    setBusy(null);
    if (mailInstallmentReceipt.fulfilled.match(r)) toast.success(`Receipt mailed to ${r.payload}`);
    else toast.error(r.payload ?? 'Failed to mail the receipt');
  };
  const remove = async () => {
    if (!removing) return;
    setDeleting(true);
    setRemoveError('');
    const r = await dispatch(deleteClientInvoice({ clientId: client.id, invoiceId: removing.id }));
    setDeleting(false);
    if (deleteClientInvoice.fulfilled.match(r)) {
      setInvoices((all) => all.filter((x) => x.id !== removing.id));
      setRemoving(null);
      onChanged();
    } else setRemoveError(r.payload ?? 'Failed to delete invoice');
  };

  return (
    <div className="fixed inset-0 z-50 flex justify-end bg-black/30" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <aside role="dialog" aria-modal="true" aria-label={`${client.name || 'Client'} — Invoices`} className="flex h-full w-full max-w-xl flex-col bg-white shadow-xl dark:bg-gray-900">
        <header className="flex items-center justify-between border-b px-5 py-4 dark:border-gray-700">
          <h2 className="text-lg font-semibold">{client.name || 'Client'} — Invoices</h2>
          <div className="flex items-center gap-2">
            <button type="button" className={primaryButton} onClick={() => setEditing(null)}>
              New Invoice
            </button>
            <button type="button" aria-label="Close panel" className={iconButton} onClick={onClose}>
              <X className="h-5 w-5" />
            </button>
          </div>
        </header>
        <div className="flex-1 space-y-3 overflow-y-auto p-5">
          {loading ? (
            <p className="text-sm text-gray-500">Loading…</p>
          ) : invoices.length === 0 ? (
            <p className="rounded-xl border border-dashed p-6 text-center text-sm text-gray-500">No invoices yet. Create the first one.</p>
          ) : (
            invoices.map((inv) => {
              const money = (v: unknown) => invoiceMoney(v, inv.currency, business.symbol);
              const paid = num(inv.amountPaid);
              const cut = num(inv.thirdPartyAmount);
              const descriptions = inv.lineItems.map((l) => l.description).filter((t) => t.trim()).join(' · ');
              return (
                <article key={inv.id} aria-label={`Invoice ${inv.invoiceNumber ?? ''}`} className="rounded-xl border border-gray-200 p-4 text-sm dark:border-gray-700">
                  <div className="flex flex-wrap items-center gap-2">
                    {inv.invoiceNumber !== undefined && <span className="font-mono text-xs text-gray-500">#{inv.invoiceNumber}</span>}
                    <span className={`rounded-full px-2.5 py-0.5 text-xs font-medium ${StatusChip[inv.status] ?? 'bg-amber-100 text-amber-700'}`}>{inv.status}</span>
                    {inv.installmentsEnabled && inv.installments.length > 0 && (
                      <span className="rounded-full bg-indigo-50 px-2 py-0.5 text-xs text-indigo-700">{inv.installments.length} installments</span>
                    )}
                    <span className="ml-auto text-lg font-semibold">{money(inv.total)}</span>
                  </div>
                  {num(inv.taxRate) > 0 && (
                    <p className="text-xs text-gray-500">
                      Subtotal {money(inv.subtotal)} + Tax {num(inv.taxRate)}%
                    </p>
                  )}
                  {inv.thirdPartyEnabled && (
                    <p className="text-xs text-amber-700">
                      3rd party {num(inv.thirdPartyPercentage)}%: -{money(cut)} · You net {money(num(inv.total) - cut)}
                      {inv.showThirdPartyToClient ? ' · visible to client' : ''}
                    </p>
                  )}
                  {paid > 0 && inv.status !== 'Paid' && (
                    <p className="text-xs text-purple-700">
                      Paid {money(paid)} · Pending {money(balanceOf(inv))}
                    </p>
                  )}
                  {inv.sentToClientAt && <p className="text-xs text-gray-500">Sent to client {localDate(inv.sentToClientAt)}</p>}
                  {descriptions && <p className="truncate text-gray-700 dark:text-gray-300">{descriptions}</p>}
                  <p className="text-xs text-gray-400">{localDate(inv.createdAt)}</p>

                  {inv.status === 'Payment Submitted' && inv.paymentProofUrl && (
                    <div className="mt-2 rounded-lg border border-blue-200 bg-blue-50 p-2 text-xs dark:border-blue-800 dark:bg-blue-950">
                      <p className="font-medium text-blue-800">Payment Proof Submitted</p>
                      {inv.paymentSubmittedAt && <p className="text-blue-700">{shortDate(inv.paymentSubmittedAt)}</p>}
                      <div className="mt-1 flex gap-2">
                        <button type="button" className={outlineButton} onClick={() => setProof(inv)}>
                          View Proof
                        </button>
                        <button type="button" className={primaryButton} disabled={busy !== null} onClick={() => void confirm(inv)}>
                          Confirm Payment
                        </button>
                        <button type="button" className={`${outlineButton} text-red-600`} disabled={busy !== null} onClick={() => void reject(inv)}>
                          Reject Proof
                        </button>
                      </div>
                    </div>
                  )}

                  <div className="mt-3 flex flex-wrap gap-2">
                    {inv.status !== 'Paid' && (
                      <button type="button" className={outlineButton} onClick={() => setPaying(inv)}>
                        Record payment
                      </button>
                    )}
                    <button type="button" className={outlineButton} onClick={() => printClientInvoice(docInput(inv))}>
                      Print invoice
                    </button>
                    <button type="button" className={outlineButton} onClick={() => setEditing(inv)}>
                      Edit
                    </button>
                    <button type="button" className={`${outlineButton} text-red-600`} onClick={() => { setRemoveError(''); setRemoving(inv); }}>
                      Delete
                    </button>
                  </div>
                  {inv.installmentsEnabled && inv.installments.length > 0 && (
                    <InstallmentRows
                      invoice={inv}
                      money={money}
                      busy={busy}
                      onPay={(i) => void pay(inv, i)}
                      onPrint={(i) => printClientInstallmentReceipt({ ...docInput(inv), installment: i })}
                      onMail={(i) => void mail(inv, i)}
                    />
                  )}
                </article>
              );
            })
          )}
        </div>
      </aside>

      {editing !== undefined && (
        <ClientInvoiceEditor
          client={client}
          invoice={editing}
          defaultTax={business.defaultTax}
          businessCurrency={business.currency}
          businessSymbol={business.symbol}
          onClose={() => setEditing(undefined)}
          onSaved={(saved, created) => {
            setInvoices((all) => (created ? [saved, ...all] : all.map((x) => (x.id === saved.id ? saved : x))));
            setEditing(undefined);
            onChanged();
          }}
        />
      )}
      {paying && (
        <RecordPaymentDialog
          client={client}
          invoice={paying}
          symbol={business.symbol}
          onClose={() => setPaying(null)}
          onPaid={(inv) => {
            setPaying(null);
            replace(inv);
          }}
        />
      )}
      <DeleteDialog
        open={removing !== null}
        onOpenChange={(o) => !o && !deleting && setRemoving(null)}
        loading={deleting}
        title="Delete Invoice"
        description={
          <>
            Delete this invoice? This cannot be undone.
            {removeError && (
              <span role="alert" className="mt-2 block text-red-600">
                {removeError}
              </span>
            )}
          </>
        }
        onConfirm={() => void remove()}
      />
      {proof?.paymentProofUrl && (
        <div role="dialog" aria-label="Payment proof" className="fixed inset-0 z-50 flex items-center justify-center bg-black/70" onMouseDown={(e) => e.target === e.currentTarget && setProof(null)}>
          <button type="button" className="absolute right-4 top-4 text-white" aria-label="Close" onClick={() => setProof(null)}>
            ✕
          </button>
          <ProofImage path={apiPathOf(proof.paymentProofUrl)} alt="Payment proof" className="max-h-[85vh] max-w-[90vw] rounded-lg bg-white" />
        </div>
      )}
    </div>
  );
}
