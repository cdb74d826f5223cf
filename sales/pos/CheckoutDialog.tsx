// CheckoutDialog ("Complete Order"): the customer, the lines with price
// overrides for this sale only, the payment method, cash received or a
// partial payment, and the totals over the overridden prices.

import { useMemo, useState } from 'react';
import { ChevronDown, ChevronUp, RotateCcw } from 'lucide-react';
import { ApiTransport } from '../../core/api/transport';
import { isRecord } from '../../core/storage/keys';
import { useCurrency } from '../settings/CurrencyContext';
import { CartTotals, lineAmount, quantityText, saleFloor, type CartTotalsResult } from './cart-totals';
import { belowFloor } from './CartPanel';
import { CustomerChip, CustomerSearch } from './CustomerSearch';
import { Row, TotalsRows } from './TotalsRows';
import type { CartCharge, CartLine, PaymentMethod, PosCustomer } from './types';

export interface CheckoutSubmission {
  lines: CartLine[];
  totals: CartTotalsResult;
  method: PaymentMethod;
  customer: PosCustomer | null;
  partial: boolean;
  amountPaid?: number;
  amountReceived?: number;
  customTotal: number | null;
}

interface CheckoutDialogProps {
  lines: CartLine[];
  charges: CartCharge[];
  customer: PosCustomer | null;
  override: number | null;
  loading: boolean;
  onCancel: () => void;
  onSubmit: (submission: CheckoutSubmission) => void;
}

const methods: { value: PaymentMethod; label: string }[] = [
  { value: 'Cash', label: 'Cash' },
  { value: 'Card', label: 'Credit/Debit Card' },
  { value: 'Digital Wallet', label: 'Digital Wallet' },
];

const parsed = (text: string) => (text.trim() === '' ? undefined : Number(text));

export function CheckoutDialog({ lines, charges, customer: initialCustomer, override, loading, onCancel, onSubmit }: CheckoutDialogProps) {
  const { fmt } = useCurrency();
  const [method, setMethod] = useState<PaymentMethod>('Cash');
  const [partial, setPartial] = useState(false);
  const [paying, setPaying] = useState('');
  const [received, setReceived] = useState('');
  const [prices, setPrices] = useState<Record<string, string>>({});
  const [applied, setApplied] = useState<Record<string, number>>({});
  const [customer, setCustomer] = useState<PosCustomer | null>(initialCustomer);
  const [itemsOpen, setItemsOpen] = useState(true);
  const [creating, setCreating] = useState(false);

  const saleLines = useMemo(() => lines.map((line) => (applied[line.id] !== undefined ? { ...line, price: applied[line.id] } : line)), [lines, applied]);
  const totals = CartTotals(saleLines, charges, override);
  const total = totals.total;
  const modified = lines.some((line) => applied[line.id] !== undefined && applied[line.id] !== line.price);
  // The service refuses an overridden total below the sale's floor (over the prices set here).
  const floor = saleFloor(saleLines);
  const underFloor = override !== null && override !== totals.computedTotal && override < floor - 1e-9;
  const blocked = saleLines.some(belowFloor) || underFloor;
  const payNow = parsed(paying);
  const cash = parsed(received);
  const ready =
    !loading &&
    lines.length > 0 &&
    !blocked &&
    (partial ? payNow !== undefined && payNow > 0 && payNow <= total + 1e-9 : method !== 'Cash' || (cash !== undefined && cash >= total - 1e-9));

  const leavePrice = (id: string) => {
    const text = prices[id];
    if (text === undefined) return;
    const value = Number(text);
    if (text.trim() === '' || !Number.isFinite(value) || value < 0) {
      setPrices(({ [id]: _dropped, ...rest }) => rest);
      setApplied(({ [id]: _dropped, ...rest }) => rest);
    } else setApplied((current) => ({ ...current, [id]: value }));
  };
  const resetPrice = (id: string) => {
    setPrices(({ [id]: _dropped, ...rest }) => rest);
    setApplied(({ [id]: _dropped, ...rest }) => rest);
  };
  const createCustomer = async (name: string, reset: () => void) => {
    setCreating(true);
    try {
      const response = await ApiTransport('/admin/customers', { method: 'POST', body: JSON.stringify({ name }) });
      if (response.ok) {
        const body: unknown = await response.json();
        if (isRecord(body) && isRecord(body.data)) {
          setCustomer(body.data as unknown as PosCustomer);
          reset();
        }
      }
    } catch {
      // Ignored: the field stays as typed.
    } finally {
      setCreating(false);
    }
  };
  const submit = () =>
    onSubmit({
      lines: saleLines,
      totals,
      method,
      customer,
      partial,
      amountPaid: partial ? payNow : undefined,
      amountReceived: !partial && method === 'Cash' ? cash : undefined,
      customTotal: override,
    });

  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-4">
      <div role="dialog" aria-modal="true" aria-label="Complete Order" className="max-h-[90vh] w-full max-w-lg overflow-y-auto rounded-lg bg-white p-6 shadow-xl dark:bg-gray-800">
        <h2 className="text-lg font-semibold">Complete Order</h2>

        <div className="mt-4">
          <div className="text-sm font-medium">Customer (Optional)</div>
          {customer ? (
            <CustomerChip customer={customer} onClear={() => setCustomer(null)} />
          ) : (
            <CustomerSearch
              placeholder="Search by name or phone..."
              onPick={setCustomer}
              extraRow={(text, reset) => (
                <button type="button" disabled={creating} onClick={() => createCustomer(text, reset)} className="w-full px-3 py-2 text-left text-sm text-blue-600 hover:bg-gray-100 dark:hover:bg-gray-700">
                  {creating ? 'Adding...' : `Add "${text}" as new customer`}
                </button>
              )}
            />
          )}
        </div>

        <div className="mt-4">
          <button type="button" onClick={() => setItemsOpen((open) => !open)} className="flex w-full items-center justify-between text-sm font-medium">
            <span>
              Items ({lines.length}) {modified && <span className="ml-2 rounded bg-amber-100 px-2 text-xs text-amber-700">prices modified</span>}
            </span>
            {itemsOpen ? <ChevronUp className="h-4 w-4" /> : <ChevronDown className="h-4 w-4" />}
          </button>
          {itemsOpen && (
            <div className="mt-2 space-y-2">
              {saleLines.map((line) => {
                const original = lines.find((l) => l.id === line.id)!;
                return (
                  <div key={line.id} className="flex items-center justify-between gap-2 text-sm" data-testid="checkout-line">
                    <div>
                      <div className="font-medium">{line.name}</div>
                      <div className="text-xs text-gray-500">Qty: {quantityText(line.quantity)}</div>
                      {belowFloor(line) && <div className="text-xs text-red-600">Min: {fmt(Number(line.minSellingPrice))}</div>}
                    </div>
                    <div className="flex items-center gap-1">
                      <input
                        type="number"
                        step="0.01"
                        min="0"
                        aria-label={`Sale price of ${line.name}`}
                        value={prices[line.id] ?? String(original.price)}
                        onChange={(e) => setPrices((current) => ({ ...current, [line.id]: e.target.value }))}
                        onBlur={() => leavePrice(line.id)}
                        className="w-24 rounded border border-gray-300 px-1 dark:border-gray-600 dark:bg-gray-900"
                      />
                      {applied[line.id] !== undefined && applied[line.id] !== original.price && (
                        <button type="button" title="Reset to original price" aria-label="Reset to original price" onClick={() => resetPrice(line.id)}>
                          <RotateCcw className="h-3 w-3" />
                        </button>
                      )}
                      <span className="w-20 text-right">{fmt(lineAmount(line.price, line.quantity))}</span>
                    </div>
                  </div>
                );
              })}
            </div>
          )}
        </div>

        <fieldset className="mt-4">
          <legend className="text-sm font-medium">Payment Method *</legend>
          <div className="mt-1 flex gap-2">
            {methods.map((m) => (
              <label key={m.value} className={`flex-1 cursor-pointer rounded-md border px-2 py-2 text-center text-sm ${method === m.value ? 'border-blue-600 bg-blue-50 dark:bg-blue-900/30' : 'border-gray-300 dark:border-gray-600'}`}>
                <input type="radio" name="payment-method" value={m.value} checked={method === m.value} onChange={() => setMethod(m.value)} className="sr-only" />
                {m.label}
              </label>
            ))}
          </div>
        </fieldset>

        <label className="mt-4 flex items-center gap-2 text-sm font-medium">
          <input
            type="checkbox"
            role="switch"
            checked={partial}
            onChange={(e) => {
              setPartial(e.target.checked);
              setPaying('');
              setReceived('');
            }}
          />
          Partial Payment
          {partial && <span className="rounded bg-amber-100 px-2 text-xs text-amber-700">balance will be owed</span>}
        </label>

        {partial ? (
          <div className="mt-2">
            <label className="text-sm font-medium">
              Amount Paying Now *
              <input type="number" step="0.01" min="0.01" max={total} value={paying} onChange={(e) => setPaying(e.target.value)} className="mt-1 w-full rounded-md border border-gray-300 px-3 py-2 dark:border-gray-600 dark:bg-gray-900" />
            </label>
            {payNow !== undefined && payNow > 0 && payNow < total && <div className="mt-1 text-sm text-amber-700">Balance Due: {fmt(total - payNow)}</div>}
            {payNow !== undefined && payNow >= total && <div className="mt-1 text-sm text-green-700">Full amount — will mark as Completed</div>}
          </div>
        ) : (
          method === 'Cash' && (
            <div className="mt-2">
              <label className="text-sm font-medium">
                Amount Received *
                <input type="number" step="0.01" min="0" value={received} onChange={(e) => setReceived(e.target.value)} className="mt-1 w-full rounded-md border border-gray-300 px-3 py-2 dark:border-gray-600 dark:bg-gray-900" />
              </label>
              {cash !== undefined && cash >= total && <div className="mt-1 text-sm text-green-700">Change: {fmt(cash - total)}</div>}
            </div>
          )
        )}

        <div className="mt-4 space-y-1 border-t border-gray-200 pt-3 dark:border-gray-700" data-testid="checkout-totals">
          <TotalsRows totals={totals} chargeRows={charges.map((c, i) => ({ name: c.name, amount: totals.chargeAmounts[i] }))} />
          <Row label="Total" className={`pt-1 text-base font-semibold ${override !== null ? 'text-amber-600' : ''}`}>
            {override !== null && <span className="mr-2 text-sm text-gray-400 line-through">{fmt(totals.computedTotal)}</span>}
            {fmt(total)}
          </Row>
          {override !== null && <div className="text-xs text-amber-600">Total overridden in cart panel</div>}
          {underFloor && (
            <div role="alert" className="text-xs text-red-600">
              The total cannot be below the minimum of {fmt(floor)}
            </div>
          )}
        </div>

        <div className="mt-5 flex justify-end gap-2">
          <button type="button" onClick={onCancel} className="rounded-md border border-gray-300 px-4 py-2 text-sm dark:border-gray-600">
            Cancel
          </button>
          <button type="button" onClick={submit} disabled={!ready} className="rounded-md bg-blue-600 px-4 py-2 text-sm text-white disabled:opacity-50">
            {loading ? 'Processing...' : 'Complete Sale'}
          </button>
        </div>
      </div>
    </div>
  );
}
