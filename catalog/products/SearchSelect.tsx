// A searchable single-choice list: a button showing the choice, and a
// popover with a search field and the matching options.
import { useEffect, useRef, useState } from 'react';
import { ChevronDown } from 'lucide-react';

export interface SearchOption {
  value: string;
  label: string;
}

export interface SearchSelectProps {
  value: string;
  options: readonly SearchOption[];
  onChange: (value: string) => void;
  placeholder?: string;
  searchPlaceholder?: string;
  emptyText?: string;
  label: string;
  disabled?: boolean;
}

export function SearchSelect({ value, options, onChange, placeholder = 'Select', searchPlaceholder = 'Search...', emptyText = 'No results', label, disabled }: SearchSelectProps) {
  const [open, setOpen] = useState(false);
  const [text, setText] = useState('');
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const onPress = (e: MouseEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, [open]);
  const chosen = options.find((o) => o.value === value);
  const shown = options.filter((o) => o.label.toLowerCase().includes(text.trim().toLowerCase()));
  return (
    <div className="relative" ref={box}>
      <button
        type="button"
        aria-label={label}
        aria-haspopup="listbox"
        disabled={disabled}
        onClick={() => {
          setText('');
          setOpen(!open);
        }}
        className="flex w-full items-center justify-between rounded-md border border-gray-300 bg-white px-3 py-2 text-left text-sm disabled:opacity-50 dark:border-gray-600 dark:bg-gray-800"
      >
        <span className={chosen ? '' : 'text-gray-400'}>{chosen ? chosen.label : placeholder}</span>
        <ChevronDown className="h-4 w-4 text-gray-400" aria-hidden />
      </button>
      {open && (
        <div className="absolute z-40 mt-1 w-full rounded-md border border-gray-200 bg-white shadow-lg dark:border-gray-700 dark:bg-gray-900">
          <input
            autoFocus
            value={text}
            onChange={(e) => setText(e.target.value)}
            placeholder={searchPlaceholder}
            aria-label={searchPlaceholder}
            className="w-full border-b border-gray-200 bg-transparent px-3 py-2 text-sm outline-none dark:border-gray-700"
          />
          <ul role="listbox" aria-label={label} className="max-h-60 overflow-y-auto py-1">
            {shown.length === 0 && <li className="px-3 py-2 text-sm text-gray-500">{emptyText}</li>}
            {shown.map((o) => (
              <li
                key={o.value}
                role="option"
                aria-selected={o.value === value}
                onClick={() => {
                  onChange(o.value);
                  setOpen(false);
                }}
                className={`cursor-pointer px-3 py-2 text-sm hover:bg-gray-100 dark:hover:bg-gray-800 ${o.value === value ? 'font-medium text-blue-600' : ''}`}
              >
                {o.label}
              </li>
            ))}
          </ul>
        </div>
      )}
    </div>
  );
}
