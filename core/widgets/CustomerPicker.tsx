// Choosing a customer of the business in a form: the "Add New Customer"
// dialog, the picker that holds one chosen customer (shown with a clear
// button), and the name field that suggests customers while the name stays
// free text. Both search a list the view loaded and offer "Add new customer";
// a customer added there is chosen at once.

import { useState } from 'react';
import { Plus, X } from 'lucide-react';
import { sendJson } from '../api/calls';
import { toast } from '../feedback/toast';
import { fieldClass, labelClass, Modal, outlineButton, primaryButton, FormField } from './Modal';
import { PhoneInput, isPhoneValid } from './PhoneInput';

export interface PickableCustomer {
  id: string | number;
  name: string;
  phone?: string | null;
}

/**
 * Customers whose name contains the text (any case), or whose phone contains
 * it when `byPhone`; at most `limit`, in the list's order. Blank text matches none.
 */
export function matchCustomers<T extends PickableCustomer>(customers: readonly T[], text: string, limit = 8, byPhone = true): T[] {
  const q = text.trim().toLowerCase();
  if (!q) return [];
  return customers.filter((c) => c.name.toLowerCase().includes(q) || (byPhone && (c.phone ?? '').includes(q))).slice(0, limit);
}

/**
 * Creates a customer from a name and an optional phone. A refusal keeps the
 * dialog open with the service's reason; success hands over the new record.
 */
export function AddCustomerDialog({ initialName, onClose, onAdded }: { initialName: string; onClose: () => void; onAdded: (customer: PickableCustomer) => void }) {
  const [name, setName] = useState(initialName);
  const [phone, setPhone] = useState('');
  const [busy, setBusy] = useState(false);
  const add = async () => {
    if (phone && !isPhoneValid(phone)) {
      toast.error('Please enter a valid phone number');
      return;
    }
    const body: Record<string, string> = { name: name.trim() };
    if (phone.trim()) body.phone = phone;
    setBusy(true);
    const answer = await sendJson<PickableCustomer | null>('POST', '/admin/customers', body);
    setBusy(false);
    if (!answer.ok) {
      toast.error('Failed to add customer', answer.message);
      return;
    }
    toast.success('Customer added');
    onAdded({ id: answer.data?.id ?? '', name: answer.data?.name ?? body.name, phone: answer.data?.phone ?? body.phone ?? null });
  };
  return (
    <Modal
      title="Add New Customer"
      onClose={onClose}
      footer={
        <>
          <button type="button" className={outlineButton} onClick={onClose}>Cancel</button>
          <button type="button" className={primaryButton} disabled={busy || !name.trim() || (phone !== '' && !isPhoneValid(phone))} onClick={() => void add()}>
            {busy ? 'Adding...' : 'Add Customer'}
          </button>
        </>
      }
    >
      <div className="space-y-3">
        <FormField id="new-customer-name" label="Name *">
          <input id="new-customer-name" className={fieldClass} placeholder="Customer name" value={name} onChange={(e) => setName(e.target.value)} />
        </FormField>
        <div>
          <span className={labelClass}>Phone</span>
          <PhoneInput value={phone} onChange={setPhone} aria-label="Phone" />
        </div>
      </div>
    </Modal>
  );
}

function Suggestions<T extends PickableCustomer>({ matches, onPick, emptyText }: { matches: T[]; onPick: (c: T) => void; emptyText?: string }) {
  if (matches.length === 0)
    return emptyText ? <p className="mt-1 rounded-md border border-gray-200 px-3 py-1.5 text-sm text-gray-500 dark:border-gray-700">{emptyText}</p> : null;
  return (
    <ul aria-label="Customers" className="mt-1 max-h-56 overflow-y-auto rounded-md border border-gray-200 text-sm dark:border-gray-700">
      {matches.map((c) => (
        <li key={c.id}>
          {/* Chosen on press, before the field's blur hides the list. */}
          <button type="button" className="w-full px-3 py-1.5 text-left hover:bg-gray-50 dark:hover:bg-gray-800" onMouseDown={(e) => e.preventDefault()} onClick={() => onPick(c)}>
            {c.name}
            {c.phone ? ` — ${c.phone}` : ''}
          </button>
        </li>
      ))}
    </ul>
  );
}

/** One chosen customer (or none); choosing shows it with a clear button. */
export function CustomerPicker<T extends PickableCustomer>({
  label,
  placeholder,
  customers,
  reload,
  value,
  onChange,
}: {
  label: string;
  placeholder: string;
  customers: readonly T[];
  /** Reloads the list after a customer was added. */
  reload: () => unknown;
  value: { id: string; name: string } | null;
  onChange: (c: { id: string; name: string } | null) => void;
}) {
  const [text, setText] = useState('');
  const [adding, setAdding] = useState(false);
  return (
    <div>
      <span className={labelClass}>{label}</span>
      {value ? (
        <div className="flex items-center justify-between rounded-md border border-gray-300 px-3 py-2 text-sm">
          <span>{value.name}</span>
          <button type="button" aria-label="Clear customer" onClick={() => onChange(null)}><X className="h-4 w-4" /></button>
        </div>
      ) : (
        <>
          <input aria-label={label} className={fieldClass} placeholder={placeholder} value={text} onChange={(e) => setText(e.target.value)} />
          <Suggestions matches={matchCustomers(customers, text)} onPick={(c) => { onChange({ id: String(c.id), name: c.name }); setText(''); }} />
          <button type="button" className="mt-1 text-xs text-blue-600" onClick={() => setAdding(true)}>Add new customer</button>
        </>
      )}
      {adding && (
        <AddCustomerDialog
          initialName={text}
          onClose={() => setAdding(false)}
          onAdded={(customer) => {
            setAdding(false);
            setText('');
            void reload();
            if (customer.id !== '') onChange({ id: String(customer.id), name: customer.name });
          }}
        />
      )}
    </div>
  );
}

/**
 * A customer's name as free text, with up to `limit` customers suggested by
 * name while typing ("No customers found" when none matches) and a button
 * titled "Add new customer" that creates one and takes its name.
 */
export function CustomerNameField<T extends PickableCustomer>({
  id,
  value,
  onChange,
  customers,
  reload,
  limit = 20,
  placeholder,
}: {
  id?: string;
  value: string;
  onChange: (name: string) => void;
  customers: readonly T[];
  reload: () => unknown;
  limit?: number;
  placeholder?: string;
}) {
  const [open, setOpen] = useState(false);
  const [adding, setAdding] = useState(false);
  const typed = value.trim();
  const matches = matchCustomers(customers, value, limit, false);
  const exact = matches.length === 1 && matches[0].name === typed;
  return (
    <div>
      <div className="flex gap-1">
        <input
          id={id}
          role="combobox"
          aria-expanded={open && typed !== ''}
          autoComplete="off"
          className={fieldClass}
          placeholder={placeholder}
          value={value}
          onChange={(e) => {
            onChange(e.target.value);
            setOpen(true);
          }}
          onFocus={() => setOpen(true)}
          onBlur={() => setOpen(false)}
        />
        <button type="button" className={outlineButton} title="Add new customer" aria-label="Add new customer" onClick={() => setAdding(true)}>
          <Plus aria-hidden className="h-4 w-4" />
        </button>
      </div>
      {open && typed !== '' && !exact && (
        <Suggestions matches={matches} emptyText="No customers found" onPick={(c) => { onChange(c.name); setOpen(false); }} />
      )}
      {adding && (
        <AddCustomerDialog
          initialName={value}
          onClose={() => setAdding(false)}
          onAdded={(customer) => {
            setAdding(false);
            onChange(customer.name);
            void reload();
          }}
        />
      )}
    </div>
  );
}
