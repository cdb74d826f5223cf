// SupportInboxView (index of "/support-staff"): a support member's own owner
// conversations and the unclaimed pool; claiming and answering.

import { useEffect, useRef, useState, type FormEvent } from 'react';
import { Send } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { clockTime } from '../../core/chat/chat-values';
import { FormattedMessage } from '../../core/chat/message-format';
import { useDeskConversations, useDeskMember, useDeskMessages } from './desk-hooks';
import { assign, holdsCode, mayReply, replyTo, selectConversation, type SupportConversation } from './support-documents';

function Row({ conversation, active, onSelect }: { conversation: SupportConversation; active: boolean; onSelect: () => void }) {
  const unread = !conversation.isReadBySupport && conversation.status !== 'completed';
  return (
    <li>
      <button
        type="button"
        onClick={onSelect}
        aria-current={active ? 'true' : undefined}
        className={`flex w-full flex-col gap-0.5 border-b border-gray-100 px-3 py-2 text-left hover:bg-gray-50 dark:border-gray-800 ${active ? 'bg-blue-50 dark:bg-gray-800' : ''}`}
      >
        <span className="flex items-center gap-2">
          {unread ? <span aria-label="Unread" className="h-2 w-2 rounded-full bg-blue-600" /> : null}
          <span className="truncate text-sm font-medium">{conversation.customerName}</span>
          <span className="ml-auto text-[10px] text-gray-400">{clockTime(conversation.lastMessageAt)}</span>
        </span>
        <span className="truncate text-xs text-gray-500">{conversation.businessName}</span>
        <span className="truncate text-xs text-gray-600 dark:text-gray-300">{conversation.lastMessage}</span>
      </button>
    </li>
  );
}

export default function SupportInboxView() {
  const { member, ready } = useDeskMember();
  const { conversations, loading } = useDeskConversations('owner', member, ready);
  const [chosen, setChosen] = useState<string | null>(null);
  const [text, setText] = useState('');
  const selected = conversations.find((c) => c.id === chosen) ?? null;
  const messages = useDeskMessages('owner', selected?.id ?? null, ready);
  const end = useRef<HTMLDivElement>(null);
  useEffect(() => {
    end.current?.scrollIntoView?.({ behavior: 'smooth' });
  }, [messages.length]);

  const mine = conversations.filter((c) => c.assignedToId === member.id);
  const pool = conversations.filter((c) => !c.assignedToId);
  const unread = conversations.filter((c) => !c.isReadBySupport && c.status !== 'completed').length;
  const canAnswer = holdsCode(member, 'chat_support');

  const choose = (c: SupportConversation) => {
    setChosen(c.id);
    void selectConversation(c);
  };
  const send = async (event: FormEvent) => {
    event.preventDefault();
    const value = text.trim();
    if (!value || !selected) return;
    setText('');
    try {
      await replyTo(member, selected, value);
    } catch {
      setText(value);
      toast.error('Failed to send message');
    }
  };

  const section = (title: string, list: SupportConversation[]) => (
    <div>
      <h3 className="bg-gray-50 px-3 py-1 text-xs font-semibold uppercase text-gray-500 dark:bg-gray-800">{title}</h3>
      <ul aria-label={title}>
        {list.map((c) => (
          <Row key={c.id} conversation={c} active={c.id === selected?.id} onSelect={() => choose(c)} />
        ))}
      </ul>
    </div>
  );

  return (
    <div className="flex h-[calc(100vh-4rem)] flex-col p-4">
      <div className="mb-3">
        <h1 className="text-xl font-semibold">Customer Support</h1>
        <p className="text-sm text-gray-500">
          {unread > 0 ? `${unread} unread` : 'All caught up'} · {mine.length} assigned to you · {pool.length} unassigned
        </p>
      </div>
      <div className="flex min-h-0 flex-1 overflow-hidden rounded-xl border border-gray-200 bg-white dark:border-gray-700 dark:bg-gray-900">
        <aside className="w-80 shrink-0 overflow-y-auto border-r border-gray-200 dark:border-gray-700">
          {loading ? (
            <p role="status" className="p-4 text-sm text-gray-500">
              Loading…
            </p>
          ) : mine.length + pool.length === 0 ? (
            <p className="p-4 text-sm text-gray-500">No conversations available</p>
          ) : (
            <>
              {section('My Conversations', mine)}
              {section('Unassigned Pool', pool)}
            </>
          )}
        </aside>
        {selected ? (
          <div className="flex min-w-0 flex-1 flex-col">
            <header className="flex items-center gap-2 border-b border-gray-200 px-4 py-3 dark:border-gray-700">
              <div>
                <h2 className="text-sm font-semibold">{selected.customerName}</h2>
                <p className="text-xs text-gray-500">{selected.businessName}</p>
              </div>
              <div className="ml-auto">
                {!selected.assignedToId && canAnswer ? (
                  <button
                    type="button"
                    onClick={() => void assign(selected, { id: member.id, name: member.name }).catch(() => toast.error('Failed to claim conversation'))}
                    className="rounded-lg bg-blue-600 px-3 py-1 text-xs font-medium text-white"
                  >
                    Take this
                  </button>
                ) : selected.assignedToId === member.id ? (
                  <span className="text-xs text-green-700">Assigned to you</span>
                ) : null}
              </div>
            </header>
            <ol aria-label="Messages" className="flex-1 space-y-2 overflow-y-auto px-4 py-3">
              {messages.map((m) => {
                const own = m.senderId === member.id;
                return (
                  <li key={m.id} className={`flex flex-col ${own ? 'items-end' : 'items-start'}`}>
                    <span className="text-[11px] text-gray-500">
                      {m.senderName} · {m.senderRole === 'admin' ? 'Customer' : 'Support'}
                    </span>
                    <div className={`max-w-[75%] break-words rounded-2xl px-3 py-2 text-sm ${own ? 'bg-blue-600 text-white' : 'bg-gray-100 dark:bg-gray-800'}`}>
                      <FormattedMessage text={m.content} />
                      <span className="mt-0.5 block text-right text-[10px] opacity-70">{clockTime(m.timestamp)}</span>
                    </div>
                  </li>
                );
              })}
              <div ref={end} />
            </ol>
            {mayReply(member, selected) ? (
              <form onSubmit={(e) => void send(e)} className="flex gap-2 border-t border-gray-200 p-3 dark:border-gray-700">
                <input
                  value={text}
                  onChange={(e) => setText(e.target.value)}
                  placeholder="Reply to customer..."
                  aria-label="Reply to customer..."
                  className="flex-1 rounded-lg border border-gray-300 px-3 py-2 text-sm dark:border-gray-600 dark:bg-gray-800"
                />
                <button type="submit" aria-label="Send" disabled={!text.trim()} className="rounded-lg bg-blue-600 p-2.5 text-white disabled:opacity-50">
                  <Send className="h-4 w-4" />
                </button>
              </form>
            ) : (
              <p className="border-t border-gray-200 px-4 py-3 text-sm text-gray-500 dark:border-gray-700">
                {selected.assignedToId && selected.assignedToId !== member.id ? 'This conversation is assigned to another agent' : "You don't have permission to reply"}
              </p>
            )}
          </div>
        ) : (
          <div className="flex flex-1 items-center justify-center text-sm text-gray-500">Select a conversation</div>
        )}
      </div>
    </div>
  );
}
