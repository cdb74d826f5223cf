// CartPanel ("Current Order"): the customer, the cart lines with quantity
// and price edits, the extra charges, the totals with the total override,
// and the button that opens the checkout.

import { useState, type KeyboardEvent } from 'react';
import { Minus, Plus, Trash2, UserPlus, X } from 'lucide-react';
import { DeleteDialog } from '../../core/widgets';
import { AddCustomerDialog } from '../../core/widgets/CustomerPicker';
import { useCurrency } from '../settings/CurrencyContext';
import { lineAmount, quantityText, type CartTotalsResult } from './cart-totals';
import { CustomerChip, CustomerSearch } from './CustomerSearch';
import { TotalsRows } from './TotalsRows';
import type { CartCharge, CartLine, PosCustomer } from './types';

export const belowFloor = (line: Pick<CartLine, 'price' | 'minSellingPrice'>) => Number(line.minSellingPrice) > 0 && line.price < Number(line.minSellingPrice);

interface CartPanelProps {
  lines: CartLine[];
  charges: CartCharge[];
  availableCharges: CartCharge[];
  chargePickerKey: number;
  totals: CartTotalsResult;
  override: number | null;
  customer: PosCustomer | null;
  onCustomer: (customer: PosCustomer | null) => void;
  onQuantity: (id: string, quantity: number) => void;
  onPrice: (id: string, price: number) => void;
  onRemove: (id: string) => void;
  onAddCharge: (charge: CartCharge) => void;
  onRemoveCharge: (id: string) => void;
  onOverride: (total: number | null) => void;
  onClear: () => void;
  onCheckout: () => void;
}

function PriceCell({ line, onPrice }: { line: CartLine; onPrice: (price: number) => void }) {
  const { fmt } = useCurrency();
  const [editing, setEditing] = useState<string | null>(null);
  const low = belowFloor(line);
  const apply = () => {
    if (editing !== null) {
      const value = Number(editing);
      if (editing.trim() !== '' && Number.isFinite(value) && value >= 0) onPrice(value);
    }
    setEditing(null);
  };
  if (editing !== null)
    return (
      <input
        type="number"
        step="0.01"
        min="0"
        autoFocus
        aria-label={`Price of ${line.name}`}
        value={editing}
        onChange={(e) => setEditing(e.target.value)}
        onBlur={apply}
        onKeyDown={(e) => {
          if (e.key === 'Enter') apply();
          if (e.key === 'Escape') setEditing(null);
        }}
        className="w-24 rounded border border-gray-300 px-1 text-sm dark:border-gray-600 dark:bg-gray-800"
      />
    );
  return (
    <div>
      <button type="button" onClick={() => setEditing(String(line.price))} className={`text-xs ${low ? 'text-red-600' : 'text-gray-500'}`} title="Change price">
        {fmt(line.price)}/ea
      </button>
      {low && <div className="text-xs text-red-600">Min: {fmt(Number(line.minSellingPrice))}</div>}
    </div>
  );
}

function QuantityField({ line, onQuantity }: { line: CartLine; onQuantity: (q: number) => void }) {
  const [draft, setDraft] = useState<string | null>(null);
  const apply = () => {
    if (draft !== null) {
      const value = Number(draft);
      if (draft.trim() !== '' && Number.isFinite(value) && value > 0) onQuantity(value);
    }
    setDraft(null);
  };
  return (
    <input
      type="number"
      min="0.001"
      step="0.001"
      aria-label={`Quantity of ${line.name}`}
      value={draft ?? quantityText(line.quantity)}
      onChange={(e) => setDraft(e.target.value)}
      onBlur={apply}
      onKeyDown={(e: KeyboardEvent<HTMLInputElement>) => {
        if (e.key === 'Enter') apply();
      }}
      className="w-16 rounded border border-gray-300 px-1 text-center text-sm dark:border-gray-600 dark:bg-gray-800"
    />
  );
}

function TotalField({ totals, override, onOverride }: { totals: CartTotalsResult; override: number | null; onOverride: (total: number | null) => void }) {
  const { fmt } = useCurrency();
  const [draft, setDraft] = useState<string | null>(null);
  const leave = () => {
    if (draft === null) return;
    const value = Number(draft);
    const valid = draft.trim() !== '' && Number.isFinite(value) && value >= 0 && Math.abs(value - totals.computedTotal) >= 0.005;
    onOverride(valid ? Math.round(value * 100) / 100 : null);
    setDraft(null);
  };
  return (
    <div>
      <div className="flex items-center justify-between pt-2 text-base font-semibold">
        <span>Total</span>
        {draft !== null ? (
          <input
            type="number"
            step="0.01"
            min="0"
            autoFocus
            aria-label="Total"
            value={draft}
            onFocus={(e) => e.target.select()}
            onChange={(e) => setDraft(e.target.value)}
            onBlur={leave}
            onKeyDown={(e) => {
              if (e.key === 'Enter') leave();
              if (e.key === 'Escape') {
                setDraft(null);
                onOverride(null);
              }
            }}
            className="w-28 rounded border border-gray-300 px-1 text-right dark:border-gray-600 dark:bg-gray-800"
          />
        ) : (
          <button type="button" onClick={() => setDraft(totals.total.toFixed(2))} title="Set the total" className={override !== null ? 'text-amber-600' : ''}>
            {override !== null && <span className="mr-2 text-sm text-gray-400 line-through">{fmt(totals.computedTotal)}</span>}
            {fmt(totals.total)}
          </button>
        )}
      </div>
      {override !== null && (
        <div className="flex justify-between text-xs text-amber-600">
          <span>Total overridden</span>
          <button type="button" onClick={() => onOverride(null)} className="underline">
            Reset
          </button>
        </div>
      )}
    </div>
  );
}

export function CartPanel(props: CartPanelProps) {
  const { lines, charges, availableCharges, totals, customer, onCustomer } = props;
  const { fmt } = useCurrency();
  const [confirmClear, setConfirmClear] = useState(false);
  const [adding, setAdding] = useState(false);
  const unused = availableCharges.filter((c) => !charges.some((added) => added.id === c.id));

  return (
    <aside aria-label="Current Order" className="sticky top-4 rounded-lg border border-gray-200 bg-white p-4 shadow-sm dark:border-gray-700 dark:bg-gray-900">
      <div className="flex items-center justify-between">
        <h2 className="text-lg font-semibold">Current Order</h2>
        {lines.length > 0 && (
          <button type="button" aria-label="Clear cart" onClick={() => setConfirmClear(true)} className="text-gray-500 hover:text-red-600">
            <Trash2 className="h-4 w-4" />
          </button>
        )}
      </div>

      <div className="mt-3 flex gap-2">
        <div className="flex-1">
          {customer ? <CustomerChip customer={customer} onClear={() => onCustomer(null)} /> : <CustomerSearch placeholder="Walk-in Customer" onPick={onCustomer} />}
        </div>
        <button type="button" title="Add new customer" aria-label="Add new customer" onClick={() => setAdding(true)} className="rounded-md border border-gray-300 px-2 dark:border-gray-600">
          <UserPlus className="h-4 w-4" />
        </button>
      </div>

      <div className="mt-4 space-y-3" aria-label="Cart lines">
        {lines.length === 0 && <p className="py-6 text-center text-sm text-gray-500">Cart is empty</p>}
        {lines.map((line) => (
          <div key={line.id} data-testid="cart-line" className="rounded-md border border-gray-100 p-2 dark:border-gray-800">
            <div className="flex items-start justify-between">
              <span className="text-sm font-medium">{line.name}</span>
              <button type="button" aria-label={`Remove ${line.name}`} onClick={() => props.onRemove(line.id)} className="text-gray-400 hover:text-red-600">
                <X className="h-4 w-4" />
              </button>
            </div>
            <div className="mt-1 flex items-center justify-between gap-2">
              <PriceCell line={line} onPrice={(price) => props.onPrice(line.id, price)} />
              <div className="flex items-center gap-1">
                <button type="button" aria-label={`Less ${line.name}`} disabled={line.quantity <= 0.001} onClick={() => props.onQuantity(line.id, line.quantity - 1)} className="rounded border px-1 disabled:opacity-40">
                  <Minus className="h-3 w-3" />
                </button>
                <QuantityField line={line} onQuantity={(q) => props.onQuantity(line.id, q)} />
                <button type="button" aria-label={`More ${line.name}`} onClick={() => props.onQuantity(line.id, line.quantity + 1)} className="rounded border px-1">
                  <Plus className="h-3 w-3" />
                </button>
              </div>
              <span className="text-sm font-medium">{fmt(lineAmount(line.price, line.quantity))}</span>
            </div>
          </div>
        ))}
      </div>

      {lines.length > 0 && availableCharges.length > 0 && (
        <div className="mt-4">
          <div className="text-sm font-medium">Extra Charges</div>
          <select
            key={props.chargePickerKey}
            aria-label="Add fee"
            defaultValue=""
            onChange={(e) => {
              const charge = availableCharges.find((c) => c.id === e.target.value);
              if (charge) props.onAddCharge(charge);
              e.target.value = '';
            }}
            className="mt-1 w-full rounded-md border border-gray-300 px-2 py-1 text-sm dark:border-gray-600 dark:bg-gray-800"
          >
            <option value="">+ Add fee</option>
            {unused.map((charge) => (
              <option key={charge.id} value={charge.id}>
                {charge.name} ({charge.type === 'percentage' ? `${charge.amount}%` : fmt(charge.amount)})
              </option>
            ))}
          </select>
          {charges.map((charge, i) => (
            <div key={charge.id} className="mt-1 flex items-center justify-between text-sm">
              <span>{charge.name}</span>
              <span className="flex items-center gap-2">
                {fmt(totals.chargeAmounts[i])}
                <button type="button" aria-label={`Remove ${charge.name}`} onClick={() => props.onRemoveCharge(charge.id)} className="text-gray-400 hover:text-red-600">
                  <X className="h-3 w-3" />
                </button>
              </span>
            </div>
          ))}
        </div>
      )}

      <div className="mt-4 space-y-1 border-t border-gray-200 pt-3 dark:border-gray-700" data-testid="cart-totals">
        <TotalsRows totals={totals} />
        <TotalField totals={totals} override={props.override} onOverride={props.onOverride} />
      </div>

      <button type="button" onClick={props.onCheckout} disabled={lines.length === 0} className="mt-4 w-full rounded-md bg-blue-600 py-2 font-medium text-white disabled:opacity-50">
        Checkout
      </button>

      <DeleteDialog
        open={confirmClear}
        onOpenChange={setConfirmClear}
        title="Clear Cart"
        description="Are you sure you want to remove all items from the cart?"
        confirmLabel="Clear"
        onConfirm={() => {
          setConfirmClear(false);
          props.onClear();
        }}
      />
      {adding && (
        <AddCustomerDialog
          initialName=""
          onClose={() => setAdding(false)}
          onAdded={(created) => {
            setAdding(false);
            onCustomer({ id: String(created.id), name: created.name, phone: created.phone ?? null });
          }}
        />
      )}
    </aside>
  );
}
