// ChatInput: the desks' editing area with "Bold", "Italic" and "Bullet point"
// buttons, Shift+Enter to send and Enter for a new line. It gives back the
// text with its marks, trailing line breaks and blanks removed.

import { useRef, type KeyboardEvent } from 'react';
import { Bold, Italic, List, Send } from 'lucide-react';

export interface ChatInputProps {
  value: string;
  onChange: (value: string) => void;
  onSend: (text: string) => void;
  placeholder: string;
  disabled?: boolean;
}

const toolButton = 'rounded p-1 text-gray-500 hover:bg-gray-100 hover:text-gray-800 dark:hover:bg-gray-800';

/** `value` with every line of the selection [start, end) prefixed by "• " (or "• " inserted at the cursor). */
export function withBullets(value: string, start: number, end: number): { text: string; cursor: number } {
  if (start === end) return { text: `${value.slice(0, start)}• ${value.slice(end)}`, cursor: start + 2 };
  const lineStart = value.lastIndexOf('\n', start - 1) + 1;
  const block = value.slice(lineStart, end);
  const prefixed = block
    .split('\n')
    .map((line) => (line.startsWith('• ') ? line : `• ${line}`))
    .join('\n');
  return { text: value.slice(0, lineStart) + prefixed + value.slice(end), cursor: lineStart + prefixed.length };
}

export function ChatInput({ value, onChange, onSend, placeholder, disabled = false }: ChatInputProps) {
  const area = useRef<HTMLTextAreaElement>(null);
  const ready = value.trim() !== '' && !disabled;

  const send = () => {
    const text = value.replace(/\s+$/, '');
    if (text.trim() === '' || disabled) return;
    onSend(text);
  };

  const wrap = (mark: string) => {
    const el = area.current;
    if (!el) return;
    const { selectionStart: start, selectionEnd: end } = el;
    const next = `${value.slice(0, start)}${mark}${value.slice(start, end)}${mark}${value.slice(end)}`;
    onChange(next);
    requestAnimationFrame(() => {
      el.focus();
      el.setSelectionRange(start + mark.length, end + mark.length);
    });
  };

  const bullet = () => {
    const el = area.current;
    if (!el) return;
    const { text, cursor } = withBullets(value, el.selectionStart, el.selectionEnd);
    onChange(text);
    requestAnimationFrame(() => {
      el.focus();
      el.setSelectionRange(cursor, cursor);
    });
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === 'Enter' && event.shiftKey) {
      event.preventDefault();
      send();
    }
  };

  return (
    <div className="border-t border-gray-200 p-3 dark:border-gray-700">
      <div className="mb-1 flex items-center gap-1 text-xs text-gray-500">
        <span>Format:</span>
        <button type="button" className={toolButton} aria-label="Bold" title="Bold" onClick={() => wrap('**')}>
          <Bold className="h-3.5 w-3.5" />
        </button>
        <button type="button" className={toolButton} aria-label="Italic" title="Italic" onClick={() => wrap('_')}>
          <Italic className="h-3.5 w-3.5" />
        </button>
        <button type="button" className={toolButton} aria-label="Bullet point" title="Bullet point" onClick={bullet}>
          <List className="h-3.5 w-3.5" />
        </button>
      </div>
      <div className="flex items-end gap-2">
        <textarea
          ref={area}
          rows={2}
          value={value}
          placeholder={placeholder}
          aria-label={placeholder}
          disabled={disabled}
          onChange={(event) => onChange(event.target.value)}
          onKeyDown={onKeyDown}
          className="max-h-40 min-h-[2.5rem] flex-1 resize-none rounded-lg border border-gray-300 px-3 py-2 text-sm outline-none focus:border-blue-500 dark:border-gray-600 dark:bg-gray-800"
        />
        <button
          type="button"
          aria-label="Send"
          disabled={!ready}
          onClick={send}
          className="rounded-lg bg-blue-600 p-2.5 text-white hover:bg-blue-700 disabled:cursor-not-allowed disabled:opacity-50"
        >
          <Send className="h-4 w-4" />
        </button>
      </div>
      <p className="mt-1 text-[11px] text-gray-400">Enter = new line · Shift+Enter = send</p>
    </div>
  );
}
