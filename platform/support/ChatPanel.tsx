// The pieces of the floating support panels (owners and visitors): the round
// button with its unread badge, the panel frame, the message bubbles (text
// shown exactly as written) and the growing input (Shift+Enter sends).

import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from 'react';
import { Loader2, MessageCircle, Send, X } from 'lucide-react';
import { clockTime } from '../../core/chat/chat-values';
import { PlainMessage } from '../../core/chat/message-format';
import type { ChatMessage } from './support-documents';

/** The round button at the bottom right; its label shows as a tool tip so it covers as little of the page as it can. */
export function FloatingChatButton({ open, unread, disabled, onClick }: { open: boolean; unread: number; disabled?: boolean; onClick: () => void }) {
  const label = open ? 'Close' : 'Contact Us';
  return (
    <button
      type="button"
      onClick={onClick}
      disabled={disabled}
      title={label}
      className="fixed bottom-5 right-5 z-40 flex h-12 w-12 items-center justify-center rounded-full bg-blue-600 text-white shadow-lg hover:bg-blue-700 disabled:cursor-not-allowed disabled:opacity-60"
    >
      {open ? <X className="h-5 w-5" aria-hidden="true" /> : <MessageCircle className="h-5 w-5" aria-hidden="true" />}
      <span className="sr-only">{label}</span>
      {!open && unread > 0 ? (
        <span aria-label={`${unread} unread`} className="absolute -right-1 -top-1 flex h-5 min-w-5 items-center justify-center rounded-full bg-red-500 px-1 text-xs font-bold">
          {unread}
        </span>
      ) : null}
    </button>
  );
}

export function ChatPanelFrame({ title = 'Support Chat', actions, children }: { title?: string; actions: ReactNode; children: ReactNode }) {
  return (
    <section
      role="dialog"
      aria-label={title}
      className="fixed bottom-20 right-5 z-40 flex h-[480px] w-[360px] max-w-[calc(100vw-3rem)] flex-col overflow-hidden rounded-2xl border border-gray-200 bg-white text-gray-900 shadow-2xl dark:border-gray-700 dark:bg-gray-900 dark:text-gray-100"
    >
      <header className="flex items-start justify-between gap-2 bg-blue-600 px-4 py-3 text-white">
        <div>
          <h2 className="text-sm font-semibold">{title}</h2>
          <p className="text-xs text-blue-100">We typically reply within a few hours</p>
        </div>
        <div className="flex flex-wrap justify-end gap-1">{actions}</div>
      </header>
      {children}
    </section>
  );
}

export const headerButton = 'rounded px-2 py-1 text-xs text-white/90 hover:bg-white/20';

/** Asks before the chat history goes. */
export function ConfirmDelete({ busy, onConfirm, onCancel }: { busy: boolean; onConfirm: () => void; onCancel: () => void }) {
  return (
    <div role="alertdialog" aria-label="Close and delete chat" className="border-b border-red-200 bg-red-50 px-4 py-3 text-sm text-red-800">
      <p>Closing will permanently delete your chat history. Continue?</p>
      <div className="mt-2 flex gap-2">
        <button type="button" disabled={busy} onClick={onConfirm} className="rounded bg-red-600 px-3 py-1 text-xs font-medium text-white disabled:opacity-60">
          {busy ? 'Deleting…' : 'Yes, delete'}
        </button>
        <button type="button" disabled={busy} onClick={onCancel} className="rounded border border-red-300 px-3 py-1 text-xs">
          Cancel
        </button>
      </div>
    </div>
  );
}

/** The bubbles: `own(message)` on the right, others on the left under the sender's name. */
export function MessageList({
  messages,
  loading,
  own,
  empty,
  scrollDelay,
}: {
  messages: ChatMessage[];
  loading: boolean;
  own: (message: ChatMessage) => boolean;
  empty: { title: string; hint: string };
  scrollDelay: number;
}) {
  const end = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const timer = setTimeout(() => end.current?.scrollIntoView?.({ behavior: 'smooth' }), scrollDelay);
    return () => clearTimeout(timer);
  }, [messages.length, scrollDelay]);
  if (loading) {
    return (
      <div className="flex flex-1 items-center justify-center" role="status" aria-label="Loading">
        <Loader2 className="h-6 w-6 animate-spin text-blue-600" />
      </div>
    );
  }
  if (messages.length === 0) {
    return (
      <div className="flex flex-1 flex-col items-center justify-center px-6 text-center">
        <MessageCircle className="mb-2 h-8 w-8 text-blue-500" />
        <p className="text-sm font-medium">{empty.title}</p>
        <p className="text-xs text-gray-500">{empty.hint}</p>
      </div>
    );
  }
  return (
    <ol aria-label="Messages" className="flex-1 space-y-2 overflow-y-auto px-3 py-3">
      {messages.map((message) => {
        const mine = own(message);
        return (
          <li key={message.id} className={`flex flex-col ${mine ? 'items-end' : 'items-start'}`}>
            {!mine ? <span className="mb-0.5 text-[11px] text-gray-500">{message.senderName}</span> : null}
            <div className={`max-w-[80%] rounded-2xl px-3 py-2 text-sm ${mine ? 'bg-blue-600 text-white' : 'bg-gray-100 text-gray-900 dark:bg-gray-800 dark:text-gray-100'}`}>
              <PlainMessage text={message.content} />
              <span className={`mt-0.5 block text-right text-[10px] ${mine ? 'text-blue-100' : 'text-gray-400'}`}>{clockTime(message.timestamp)}</span>
            </div>
          </li>
        );
      })}
      <div ref={end} />
    </ol>
  );
}

/** A one-line area that grows to 120 px; Shift+Enter or the button sends. */
export function PanelInput({ onSend, disabled }: { onSend: (text: string) => Promise<boolean> | boolean | void; disabled?: boolean }) {
  const [text, setText] = useState('');
  const area = useRef<HTMLTextAreaElement>(null);
  const grow = () => {
    const el = area.current;
    if (!el) return;
    el.style.height = 'auto';
    el.style.height = `${Math.min(el.scrollHeight, 120)}px`;
  };
  useEffect(grow, [text]);
  const send = async () => {
    const value = text.trim();
    if (!value || disabled) return;
    setText('');
    const sent = await onSend(value);
    if (sent === false) setText((current) => current || value);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === 'Enter' && event.shiftKey) {
      event.preventDefault();
      void send();
    }
  };
  return (
    <div className="border-t border-gray-200 p-3 dark:border-gray-700">
      <div className="flex items-end gap-2">
        <textarea
          ref={area}
          rows={1}
          value={text}
          disabled={disabled}
          onChange={(event) => setText(event.target.value)}
          onKeyDown={onKeyDown}
          placeholder="Type a message… (Shift+Enter to send)"
          aria-label="Type a message"
          className="max-h-[120px] flex-1 resize-none rounded-lg border border-gray-300 px-3 py-2 text-sm outline-none focus:border-blue-500 dark:border-gray-600 dark:bg-gray-800"
        />
        <button
          type="button"
          aria-label="Send message"
          disabled={!text.trim() || disabled}
          onClick={() => void send()}
          className="rounded-lg bg-blue-600 p-2.5 text-white hover:bg-blue-700 disabled:cursor-not-allowed disabled:opacity-50"
        >
          <Send className="h-4 w-4" />
        </button>
      </div>
      <p className="mt-1 text-[11px] text-gray-400">Enter = new line · Shift+Enter = send</p>
    </div>
  );
}
