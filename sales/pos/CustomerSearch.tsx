// A customer search field with suggestions: 300 ms after the last keystroke
// it asks "/admin/customers" for up to 8 matches. Failures are ignored.

import { useEffect, useRef, useState, type ReactNode } from 'react';
import { ApiTransport } from '../../core/api/transport';
import { readList } from '../../core/api/envelope';
import type { PosCustomer } from './types';

export const CUSTOMER_SEARCH_DELAY_MS = 300;

interface CustomerSearchProps {
  placeholder: string;
  onPick: (customer: PosCustomer) => void;
  /** A last row under the suggestions, given the typed text (when not blank). */
  extraRow?: (text: string, reset: () => void) => ReactNode;
  'aria-label'?: string;
}

export function CustomerSearch({ placeholder, onPick, extraRow, 'aria-label': ariaLabel }: CustomerSearchProps) {
  const [text, setText] = useState('');
  const [suggestions, setSuggestions] = useState<PosCustomer[]>([]);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);

  const change = (next: string) => {
    setText(next);
    clearTimeout(timer.current);
    if (next.trim() === '') {
      setSuggestions([]);
      return;
    }
    timer.current = setTimeout(async () => {
      try {
        const response = await ApiTransport(`/admin/customers?search=${encodeURIComponent(next)}&limit=8`);
        if (response.ok) setSuggestions(readList<PosCustomer>(await response.json()));
      } catch {
        // Suggestions stay as they were.
      }
    }, CUSTOMER_SEARCH_DELAY_MS);
  };
  const reset = () => {
    clearTimeout(timer.current);
    setText('');
    setSuggestions([]);
  };
  const pick = (customer: PosCustomer) => {
    reset();
    onPick(customer);
  };
  const showList = text.trim() !== '' && (suggestions.length > 0 || extraRow);

  return (
    <div className="relative">
      <input
        type="text"
        value={text}
        placeholder={placeholder}
        aria-label={ariaLabel ?? placeholder}
        onChange={(e) => change(e.target.value)}
        className="w-full rounded-md border border-gray-300 px-3 py-2 text-sm dark:border-gray-600 dark:bg-gray-800"
      />
      {showList && (
        <ul role="listbox" className="absolute z-20 mt-1 max-h-60 w-full overflow-auto rounded-md border border-gray-200 bg-white shadow-lg dark:border-gray-700 dark:bg-gray-800">
          {suggestions.map((customer) => (
            <li key={customer.id} role="option" aria-selected="false">
              <button type="button" onClick={() => pick(customer)} className="w-full px-3 py-2 text-left text-sm hover:bg-gray-100 dark:hover:bg-gray-700">
                <div className="font-medium">{customer.name}</div>
                {customer.phone && <div className="text-xs text-gray-500">{customer.phone}</div>}
              </button>
            </li>
          ))}
          {extraRow && <li>{extraRow(text.trim(), reset)}</li>}
        </ul>
      )}
    </div>
  );
}

/** The chosen customer as a chip with a clear button. */
export function CustomerChip({ customer, onClear }: { customer: PosCustomer; onClear: () => void }) {
  return (
    <div className="flex items-center justify-between rounded-md border border-blue-200 bg-blue-50 px-3 py-2 text-sm dark:border-blue-800 dark:bg-blue-900/30">
      <div>
        <div className="font-medium">{customer.name}</div>
        {customer.phone && <div className="text-xs text-gray-500">{customer.phone}</div>}
      </div>
      <button type="button" onClick={onClear} aria-label="Clear customer" className="text-gray-500 hover:text-gray-800">
        ×
      </button>
    </div>
  );
}
