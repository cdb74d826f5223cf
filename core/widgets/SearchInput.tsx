// Debounced search field with a clear button.
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { Search, X } from 'lucide-react';

export interface SearchInputProps {
  /** Receives the text once it has stayed unchanged for `delay` ms, or '' at once on clear. */
  onSearch: (text: string) => void;
  placeholder?: string;
  delay?: number;
  initialValue?: string;
  /** Any change of this value empties the field (reported after the delay). */
  clearTrigger?: unknown;
  onKeyDown?: (event: KeyboardEvent<HTMLInputElement>, text: string) => void;
  className?: string;
  'aria-label'?: string;
}

export function SearchInput({
  onSearch,
  placeholder = 'Search…',
  delay = 500,
  initialValue = '',
  clearTrigger,
  onKeyDown,
  className = '',
  'aria-label': ariaLabel,
}: SearchInputProps) {
  const [text, setText] = useState(initialValue);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const onSearchRef = useRef(onSearch);
  onSearchRef.current = onSearch;
  const delayRef = useRef(delay);
  delayRef.current = delay;

  const cancel = () => {
    if (timer.current !== undefined) clearTimeout(timer.current);
    timer.current = undefined;
  };
  const schedule = (next: string) => {
    cancel();
    timer.current = setTimeout(() => {
      timer.current = undefined;
      onSearchRef.current(next);
    }, delayRef.current);
  };

  useEffect(() => cancel, []);

  const lastTrigger = useRef(clearTrigger);
  useEffect(() => {
    if (Object.is(lastTrigger.current, clearTrigger)) return;
    lastTrigger.current = clearTrigger;
    setText('');
    schedule('');
  }, [clearTrigger]);

  const change = (next: string) => {
    setText(next);
    schedule(next);
  };

  const clear = () => {
    cancel();
    setText('');
    onSearchRef.current('');
  };

  return (
    <div className={`relative ${className}`}>
      <Search
        aria-hidden="true"
        className="pointer-events-none absolute left-3 top-1/2 h-4 w-4 -translate-y-1/2 text-gray-400 dark:text-gray-500"
      />
      <input
        type="text"
        autoComplete="off"
        value={text}
        placeholder={placeholder}
        aria-label={ariaLabel ?? placeholder}
        onChange={(e) => change(e.target.value)}
        onKeyDown={onKeyDown ? (e) => onKeyDown(e, text) : undefined}
        className="w-full rounded-md border border-gray-300 bg-white py-2 pl-9 pr-9 text-sm text-gray-900 placeholder-gray-400 outline-none focus:border-blue-500 focus:ring-1 focus:ring-blue-500 dark:border-gray-600 dark:bg-gray-800 dark:text-gray-100 dark:placeholder-gray-500"
      />
      {text !== '' && (
        <button
          type="button"
          aria-label="Clear search"
          onClick={clear}
          className="absolute right-2 top-1/2 -translate-y-1/2 rounded p-1 text-gray-400 hover:bg-gray-100 hover:text-gray-600 dark:text-gray-500 dark:hover:bg-gray-700 dark:hover:text-gray-300"
        >
          <X aria-hidden="true" className="h-4 w-4" />
        </button>
      )}
    </div>
  );
}
