// ClientInvoiceEditor: the lines, tax, third party's cut, currency, notes and
// installments of one client invoice. The totals shown are the view's own;
// the service works out and stores the real ones.

import { useState } from 'react';
import { Plus, Trash2 } from 'lucide-react';
import { useAppDispatch } from '../../core/store/hooks';
import { iconButton } from '../../core/widgets/ListPage';
import { Modal, fieldClass, outlineButton, primaryButton } from '../../core/widgets/Modal';
import { CurrencyCodes } from '../expenses/types';
import { CurrencySymbolTable } from '../../sales/settings/CurrencyContext';
import type { ProjectClient } from './project-clients-store';
import {
  createClientInvoice,
  editorDraft,
  editorTotals,
  installmentSplit,
  invoiceBody,
  invoiceMoney,
  num,
  updateClientInvoice,
  type ClientInvoice,
  type EditorDraft,
} from './invoices';

const box = 'rounded-lg border border-gray-200 p-3 dark:border-gray-700';
const tick = 'flex items-center gap-2 text-sm';

export function ClientInvoiceEditor({
  client,
  invoice,
  defaultTax,
  businessCurrency,
  businessSymbol,
  onClose,
  onSaved,
}: {
  client: ProjectClient;
  invoice: ClientInvoice | null;
  defaultTax: number;
  businessCurrency: string;
  businessSymbol: string;
  onClose: () => void;
  onSaved: (saved: ClientInvoice, created: boolean) => void;
}) {
  const dispatch = useAppDispatch();
  const [d, setD] = useState<EditorDraft>(() => editorDraft(invoice, defaultTax, businessCurrency));
  const [error, setError] = useState('');
  const [saving, setSaving] = useState(false);
  // The count as typed; the split follows once it is a number from 2 to 24.
  const [countText, setCountText] = useState(() => String(d.count));
  const set = (patch: Partial<EditorDraft>) => setD((old) => ({ ...old, ...patch }));
  const rate = num(d.taxRate);
  const totals = editorTotals(
    d.lines.map((l) => l.amount),
    d.taxOn,
    rate,
    d.thirdOn,
    num(d.thirdPct),
  );
  const money = (v: number) => invoiceMoney(v, d.currency === businessCurrency ? '' : d.currency, businessSymbol);
  const hasEmail = Boolean(client.email?.trim());

  const setLine = (i: number, patch: Partial<EditorDraft['lines'][number]>) => {
    const lines = d.lines.map((l, n) => (n === i ? { ...l, ...patch } : l));
    if (patch.amount !== undefined && d.split) {
      const sum = lines.reduce((t, l) => t + num(l.amount), 0);
      set({ lines, rows: installmentSplit(d.count, d.taxOn ? sum * (1 + rate / 100) : sum, d.rows) });
    } else set({ lines });
  };

  const save = async () => {
    const made = invoiceBody(d, businessCurrency);
    if ('error' in made) {
      setError(made.error);
      return;
    }
    setError('');
    setSaving(true);
    const result = invoice
      ? await dispatch(updateClientInvoice({ clientId: client.id, invoiceId: invoice.id, body: made.body }))
      : await dispatch(createClientInvoice({ clientId: client.id, body: made.body }));
    setSaving(false);
    if (result.meta.requestStatus === 'fulfilled' && result.payload) {
      onSaved(result.payload as ClientInvoice, !invoice);
      return;
    }
    const fixed = invoice ? 'Failed to update invoice' : 'Failed to create invoice';
    const text = typeof result.payload === 'string' && result.payload !== fixed ? result.payload : `${fixed}.`;
    setError(text);
  };

  return (
    <Modal
      wide
      title={`${invoice ? 'Edit Invoice' : 'New Invoice'} — ${client.name}`}
      onClose={() => !saving && onClose()}
      footer={
        <>
          <button type="button" className={outlineButton} disabled={saving} onClick={onClose}>
            Cancel
          </button>
          <button type="button" className={primaryButton} disabled={saving} onClick={() => void save()}>
            {saving ? 'Saving…' : invoice ? 'Update Invoice' : 'Create Invoice'}
          </button>
        </>
      }
    >
      <div className="space-y-4 text-sm">
        <section>
          <h3 className="mb-2 font-medium">Line Items</h3>
          <div className="space-y-2">
            {d.lines.map((l, i) => (
              <div key={i} className="flex items-center gap-2">
                <input aria-label={`Description ${i + 1}`} placeholder="Description" className={fieldClass} value={l.description} onChange={(e) => setLine(i, { description: e.target.value })} />
                <input
                  aria-label={`Amount ${i + 1}`}
                  placeholder="Amount"
                  type="number"
                  min="0"
                  step="0.01"
                  className={`${fieldClass} w-36`}
                  value={l.amount === '0' ? '' : l.amount}
                  onChange={(e) => setLine(i, { amount: e.target.value })}
                />
                <button type="button" aria-label={`Remove line ${i + 1}`} className={iconButton} disabled={d.lines.length === 1} onClick={() => set({ lines: d.lines.filter((_, n) => n !== i) })}>
                  <Trash2 className="h-4 w-4" />
                </button>
              </div>
            ))}
          </div>
          <button type="button" className={`${outlineButton} mt-2`} onClick={() => set({ lines: [...d.lines, { description: '', amount: '' }] })}>
            <Plus aria-hidden className="h-4 w-4" />
            Add Line
          </button>
        </section>

        <section className="grid gap-3 sm:grid-cols-2">
          <div className="flex items-center gap-2">
            <label className={tick}>
              <input type="checkbox" checked={d.taxOn} onChange={(e) => set({ taxOn: e.target.checked })} />
              Apply Tax
            </label>
            {d.taxOn && (
              <input aria-label="Tax rate" type="number" min="0" max="100" step="0.01" className={`${fieldClass} w-24`} value={d.taxRate} onChange={(e) => set({ taxRate: e.target.value })} />
            )}
            {d.taxOn && '%'}
          </div>
          <div className="flex items-center gap-2">
            <label className={tick}>
              <input type="checkbox" checked={d.thirdOn} onChange={(e) => set({ thirdOn: e.target.checked, showThird: e.target.checked ? d.showThird : false })} />
              3rd Party %
            </label>
            {d.thirdOn && (
              <input aria-label="3rd party percentage" type="number" min="0" max="100" step="0.01" className={`${fieldClass} w-24`} value={d.thirdPct} onChange={(e) => set({ thirdPct: e.target.value })} />
            )}
          </div>
        </section>
        {d.thirdOn && (
          <div className="rounded-md bg-amber-50 p-2 text-xs text-amber-800">
            <p>Internal only by default — the client&apos;s invoice total is unaffected; this is what your business nets after the 3rd party&apos;s cut.</p>
            <label className={`${tick} mt-1`}>
              <input type="checkbox" checked={d.showThird} onChange={(e) => set({ showThird: e.target.checked })} />
              Show 3rd-party cut on the invoice sent to the client
            </label>
          </div>
        )}

        <div>
          <label className={tick}>
            <input type="checkbox" checked={d.send} disabled={!hasEmail} onChange={(e) => set({ send: e.target.checked })} />
            Send to Client{invoice?.sentToClientAt ? ' (already sent)' : ''}
          </label>
          {!hasEmail && <p className="mt-1 text-xs text-gray-500">This client has no email on file — add one to enable sending.</p>}
        </div>

        <div className={`${box} space-y-1 bg-gray-50 dark:bg-gray-800`} aria-label="Totals">
          <p className="flex justify-between">
            <span>Subtotal</span>
            <span>{money(totals.subtotal)}</span>
          </p>
          {d.taxOn && (
            <p className="flex justify-between">
              <span>Tax ({rate}%)</span>
              <span>{money(totals.tax)}</span>
            </p>
          )}
          <p className="flex justify-between font-semibold">
            <span>Total (client owes)</span>
            <span>{money(totals.total)}</span>
          </p>
          {d.thirdOn && (
            <>
              <p className="flex justify-between text-amber-700">
                <span>3rd Party Cut ({num(d.thirdPct)}%)</span>
                <span>-{money(totals.cut)}</span>
              </p>
              <p className="flex justify-between font-semibold text-green-700">
                <span>You Net</span>
                <span>{money(totals.net)}</span>
              </p>
            </>
          )}
        </div>

        <div className="grid gap-3 sm:grid-cols-2">
          <label className="block">
            <span className="mb-1 block font-medium">Currency</span>
            <select className={fieldClass} value={d.currency} onChange={(e) => set({ currency: e.target.value })}>
              <option value={businessCurrency}>Default ({businessCurrency})</option>
              {CurrencyCodes.filter((c) => c !== businessCurrency).map((c) => (
                <option key={c} value={c}>
                  {c} — {CurrencySymbolTable[c]}
                </option>
              ))}
            </select>
          </label>
          <label className="block">
            <span className="mb-1 block font-medium">Notes</span>
            <textarea rows={2} className={fieldClass} placeholder="Optional notes…" value={d.notes} onChange={(e) => set({ notes: e.target.value })} />
          </label>
        </div>

        <div className={box}>
          <label className={tick}>
            <input
              type="checkbox"
              checked={d.split}
              onChange={(e) => set(e.target.checked ? { split: true, rows: installmentSplit(d.count, totals.total, d.rows) } : { split: false, rows: [] })}
            />
            Split into installments
          </label>
          {d.split && (
            <div className="mt-3 space-y-2">
              <label className="flex items-center gap-2">
                Number of installments
                <input
                  type="number"
                  min="2"
                  max="24"
                  className={`${fieldClass} w-20`}
                  value={countText}
                  onChange={(e) => {
                    setCountText(e.target.value);
                    const count = Math.floor(num(e.target.value));
                    if (count >= 2 && count <= 24) set({ count, rows: installmentSplit(count, totals.total, d.rows) });
                  }}
                  onBlur={() => setCountText(String(d.count))}
                />
              </label>
              {d.rows.map((r, i) => (
                <div key={i} className="flex items-center gap-2">
                  <span className="w-8 text-gray-500">#{i + 1}</span>
                  <input
                    aria-label={`Installment ${i + 1} amount`}
                    type="number"
                    min="0"
                    step="0.01"
                    className={`${fieldClass} w-36`}
                    value={r.amount}
                    onChange={(e) => set({ rows: d.rows.map((x, n) => (n === i ? { ...x, amount: e.target.value } : x)) })}
                  />
                  <input
                    aria-label={`Installment ${i + 1} due date`}
                    type="date"
                    className={`${fieldClass} w-44`}
                    value={r.dueDate}
                    onChange={(e) => set({ rows: d.rows.map((x, n) => (n === i ? { ...x, dueDate: e.target.value } : x)) })}
                  />
                </div>
              ))}
              <p className="text-xs text-gray-500">The last installment takes whatever remains of the total.</p>
            </div>
          )}
        </div>
        {error && (
          <p role="alert" className="text-sm text-red-600">
            {error}
          </p>
        )}
      </div>
    </Modal>
  );
}
