// ClientInvoicesView ("/client/invoices"): a project client's invoices as the
// service bills them, with the payment proof it submits for review.

import { useEffect, useRef, useState } from 'react';
import { uploadFile } from '../../core/api/uploads';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { Modal, outlineButton } from '../../core/widgets/Modal';
import { primaryButton } from '../../core/widgets/ListPage';
import { ProofImage, apiPathOf } from '../../core/widgets/ProofImage';
import { currencySymbol, formatMoney, useCurrency } from '../../sales/settings/CurrencyContext';
import { fetchClientInvoices, submitProof, type ClientInvoice } from './client-store';

export const MaxProofBytes = 5 * 1024 * 1024;

/** Why a chosen proof file is refused, or null when it may be uploaded. */
export function proofFileProblem(file: { type: string; size: number }): string | null {
  if (!file.type.startsWith('image/')) return 'Please upload an image file';
  if (file.size > MaxProofBytes) return 'File must be under 5 MB';
  return null;
}

export const StatusChip: Readonly<Record<string, string>> = {
  Paid: 'bg-green-100 text-green-700',
  'Payment Submitted': 'bg-blue-100 text-blue-700',
  'Partially Paid': 'bg-purple-100 text-purple-700',
  Draft: 'bg-gray-100 text-gray-700',
};

const longDate = (iso: string) => {
  const d = new Date(iso);
  return Number.isNaN(d.getTime()) ? iso.slice(0, 10) : d.toLocaleDateString('en-US', { month: 'long', day: 'numeric', year: 'numeric' });
};

function InvoiceCard({ invoice, symbol, onSubmit }: { invoice: ClientInvoice; symbol: string; onSubmit: () => void }) {
  const [viewing, setViewing] = useState(false);
  const money = (v: unknown) => formatMoney(symbol, v);
  const tax = Number(invoice.taxAmount) || 0;
  const proofPath = invoice.paymentProofUrl ? apiPathOf(invoice.paymentProofUrl) : null;
  return (
    <article aria-label={`Invoice ${invoice.invoiceNumber ?? ''}`} className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
      <div className="flex flex-wrap items-start justify-between gap-2">
        <div>
          <h2 className="font-semibold">Invoice — {money(invoice.total)}</h2>
          <p className="text-xs text-gray-500">
            {longDate(invoice.createdAt)}
            {invoice.currency ? ` · ${invoice.currency}` : ''}
          </p>
        </div>
        <span className={`rounded-full px-2.5 py-0.5 text-xs font-medium ${StatusChip[invoice.status] ?? 'bg-amber-100 text-amber-700'}`}>{invoice.status}</span>
      </div>
      <ul className="mt-3 space-y-1 text-sm">
        {invoice.lineItems.map((l, i) => (
          <li key={i} className="flex justify-between gap-2">
            <span>{l.description}</span>
            <span>{money(l.amount)}</span>
          </li>
        ))}
      </ul>
      {tax > 0 && (
        <p className="mt-1 flex justify-between text-sm text-gray-500">
          <span>Tax ({(Number(invoice.taxRate) || 0).toFixed(1)}%)</span>
          <span>{money(tax)}</span>
        </p>
      )}
      <p className="mt-1 flex justify-between border-t pt-1 text-sm font-semibold">
        <span>Total</span>
        <span>{money(invoice.total)}</span>
      </p>
      {invoice.notes && <p className="mt-2 text-sm italic text-gray-500">{invoice.notes}</p>}
      <div className="mt-3 flex flex-wrap items-center gap-3 text-sm">
        {proofPath && (
          <button type="button" className="text-blue-600 underline" onClick={() => setViewing(true)}>
            View Payment Proof
          </button>
        )}
        {invoice.paymentSubmittedAt && <span className="text-gray-500">Submitted {longDate(invoice.paymentSubmittedAt)}</span>}
        {invoice.status !== 'Paid' && invoice.status !== 'Payment Submitted' && (
          <button type="button" className={primaryButton} onClick={onSubmit}>
            Submit Payment Proof
          </button>
        )}
      </div>
      {viewing && proofPath && (
        <div role="dialog" aria-label="Payment proof" className="fixed inset-0 z-50 flex items-center justify-center bg-black/70" onClick={() => setViewing(false)}>
          <button type="button" className="absolute right-4 top-4 text-white" aria-label="Close" onClick={() => setViewing(false)}>
            ✕
          </button>
          <ProofImage path={proofPath} alt="Payment proof" />
        </div>
      )}
    </article>
  );
}

export default function ClientInvoicesView() {
  const dispatch = useAppDispatch();
  const { invoices, invoicesLoading } = useAppSelector((s) => s.client as { invoices: ClientInvoice[]; invoicesLoading: boolean });
  const { currency } = useCurrency();
  const [target, setTarget] = useState<ClientInvoice | null>(null);
  const [busy, setBusy] = useState(false);
  const picker = useRef<HTMLInputElement>(null);
  useEffect(() => void dispatch(fetchClientInvoices()), [dispatch]);

  const choose = async (file: File | undefined) => {
    const reset = () => {
      setBusy(false);
      if (picker.current) picker.current.value = '';
    };
    if (!file || !target) return reset();
    const problem = proofFileProblem(file);
    if (problem) {
      toast.error(problem);
      return reset();
    }
    setBusy(true);
    const uploaded = await uploadFile(file, { private: true });
    if (!uploaded?.url) {
      toast.error('Failed to upload image. Please try again.');
      return reset();
    }
    const result = await dispatch(submitProof({ id: target.id, proofUrl: uploaded.url }));
    reset();
    if (submitProof.rejected.match(result)) {
      toast.error(result.payload ?? 'Failed to submit proof');
      return;
    }
    toast.success('Payment proof submitted! The admin will review and confirm.');
    setTarget(null);
  };

  return (
    <div className="space-y-4 p-4">
      <header>
        <h1 className="text-2xl font-semibold">Invoices</h1>
        <p className="text-sm text-gray-500">View your invoices and submit payment proof</p>
      </header>
      {invoicesLoading && invoices.length === 0 ? (
        <div className="space-y-3">
          {[0, 1, 2].map((i) => (
            <div key={i} className="h-28 animate-pulse rounded-xl bg-gray-100" />
          ))}
        </div>
      ) : invoices.length === 0 ? (
        <p className="rounded-xl border border-dashed p-8 text-center text-sm text-gray-500">No invoices yet</p>
      ) : (
        <div className="space-y-3">
          {invoices.map((inv) => (
            <InvoiceCard key={inv.id} invoice={inv} symbol={currencySymbol(inv.currency || currency || 'USD')} onSubmit={() => setTarget(inv)} />
          ))}
        </div>
      )}
      {target && (
        <Modal
          title="Submit Payment Proof"
          onClose={() => !busy && setTarget(null)}
          footer={
            <button type="button" className={outlineButton} disabled={busy} onClick={() => setTarget(null)}>
              Cancel
            </button>
          }
        >
          <p className="text-sm text-gray-600">Upload a screenshot or photo of your payment receipt. The admin will review it and confirm your payment.</p>
          <label className="mt-3 flex cursor-pointer flex-col items-center rounded-xl border-2 border-dashed p-6 text-sm text-gray-500">
            <span>{busy ? 'Uploading...' : 'Click to select image'}</span>
            <span className="text-xs">PNG, JPG, WEBP · max 5 MB</span>
            <input ref={picker} type="file" accept="image/*" aria-label="Payment proof image" className="sr-only" disabled={busy} onChange={(e) => void choose(e.target.files?.[0])} />
          </label>
        </Modal>
      )}
    </div>
  );
}
