// ChatSupportView ("/super-admin/customer-support"): operators and support
// members answer business owners and visitors live, claim and hand over
// owner chats, change their status and open tickets from them.

import { useEffect, useMemo, useRef, useState } from 'react';
import { ChevronDown, Ticket } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { ChatInput } from '../../core/chat/ChatInput';
import { messageAge } from '../../core/chat/chat-values';
import { AccessDeniedPanel } from '../../core/portals/guards';
import { CreateTicketDialog } from './CreateTicketDialog';
import { MessageBubble } from './MessageBubble';
import { useDeskConversations, useDeskMember, useDeskMessages, useSupportTeam, type TeamMember } from './desk-hooks';
import {
  StatusLabels,
  StatusTones,
  assign,
  mayReply,
  readsDesk,
  replyTo,
  selectConversation,
  setStatus,
  unreadCount,
  type ConversationStatus,
  type DeskKind,
  type DeskMember,
  type SupportConversation,
} from './support-documents';

type Filter = 'all' | ConversationStatus;
const Filters: [Filter, string][] = [
  ['all', 'All'],
  ['open', 'Open'],
  ['onhold', 'On Hold'],
  ['completed', 'Done'],
];
const PaneStatusLabels: Record<ConversationStatus, string> = { open: 'Open', onhold: 'On Hold', completed: 'Completed' };

function roleLabel(kind: DeskKind, role: string): string {
  if (kind === 'guest') return role === 'guest' ? 'Guest' : 'Support';
  if (role === 'admin') return 'Customer';
  if (role === 'super-admin' || role === 'super_admin') return 'Platform Admin';
  return 'Support';
}

export function unreadText(n: number): string {
  if (n === 0) return 'All caught up';
  return `${n} unread ${n === 1 ? 'conversation' : 'conversations'}`;
}

function ConversationRow({ conversation, active, onSelect }: { conversation: SupportConversation; active: boolean; onSelect: () => void }) {
  const unread = !conversation.isReadBySupport && conversation.status !== 'completed';
  return (
    <li>
      <button
        type="button"
        onClick={onSelect}
        aria-current={active ? 'true' : undefined}
        className={`flex w-full flex-col gap-0.5 border-b border-gray-100 px-3 py-2 text-left hover:bg-gray-50 dark:border-gray-800 dark:hover:bg-gray-800 ${active ? 'bg-blue-50 dark:bg-gray-800' : ''}`}
      >
        <span className="flex items-center gap-2">
          {unread ? <span aria-label="Unread" className="h-2 w-2 shrink-0 rounded-full bg-blue-600" /> : null}
          <span className="truncate text-sm font-medium">{conversation.customerName}</span>
          <span className={`ml-auto rounded px-1.5 py-0.5 text-[10px] ${StatusTones[conversation.status]}`}>{StatusLabels[conversation.status]}</span>
        </span>
        <span className="truncate text-xs text-gray-500">{conversation.kind === 'owner' ? conversation.businessName : conversation.customerEmail}</span>
        <span className="truncate text-xs text-gray-600 dark:text-gray-300">{conversation.lastMessage}</span>
        <span className="flex gap-2 text-[10px] text-gray-400">
          <span>{messageAge(conversation.lastMessageAt)}</span>
          {conversation.kind === 'owner' && conversation.assignedToName ? <span>→ {conversation.assignedToName}</span> : null}
        </span>
      </button>
    </li>
  );
}

function Menu({ label, items }: { label: string; items: { label: string; run: () => void }[] }) {
  const [open, setOpen] = useState(false);
  return (
    <div className="relative">
      <button type="button" aria-haspopup="menu" aria-expanded={open} onClick={() => setOpen((v) => !v)} className="flex items-center gap-1 rounded-lg border border-gray-300 px-2 py-1 text-xs dark:border-gray-600">
        {label}
        <ChevronDown className="h-3 w-3" />
      </button>
      {open ? (
        <ul role="menu" className="absolute right-0 z-20 mt-1 min-w-40 rounded-lg border border-gray-200 bg-white py-1 shadow-lg dark:border-gray-700 dark:bg-gray-900">
          {items.map((item) => (
            <li key={item.label}>
              <button
                type="button"
                role="menuitem"
                onClick={() => {
                  setOpen(false);
                  item.run();
                }}
                className="block w-full px-3 py-1.5 text-left text-sm hover:bg-gray-100 dark:hover:bg-gray-800"
              >
                {item.label}
              </button>
            </li>
          ))}
        </ul>
      ) : null}
    </div>
  );
}

function ConversationPane({
  kind,
  conversation,
  member,
  ready,
  team,
  reply,
  setReply,
}: {
  kind: DeskKind;
  conversation: SupportConversation | null;
  member: DeskMember;
  ready: boolean;
  team: TeamMember[];
  reply: string;
  setReply: (text: string) => void;
}) {
  const messages = useDeskMessages(kind, conversation?.id ?? null, ready);
  const [ticket, setTicket] = useState(false);
  const end = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const timer = setTimeout(() => end.current?.scrollIntoView?.({ behavior: 'smooth' }), 50);
    return () => clearTimeout(timer);
  }, [messages.length]);

  if (!conversation) {
    return <div className="flex flex-1 items-center justify-center text-sm text-gray-500">{kind === 'owner' ? 'Select a conversation' : 'Select a guest conversation'}</div>;
  }
  const guest = kind === 'guest';
  const change = (status: ConversationStatus) =>
    void setStatus(member, conversation, status).catch(() => toast.error('Failed to update status'));
  const send = async (text: string) => {
    setReply('');
    try {
      await replyTo(member, conversation, text);
    } catch {
      setReply(text);
      toast.error('Failed to send message');
    }
  };
  return (
    <div className="flex min-w-0 flex-1 flex-col">
      <header className="flex flex-wrap items-center gap-2 border-b border-gray-200 px-4 py-3 dark:border-gray-700">
        <div className="min-w-0">
          <h2 className="truncate text-sm font-semibold">{conversation.customerName}</h2>
          <p className="truncate text-xs text-gray-500">{guest ? conversation.customerEmail : conversation.businessName}</p>
        </div>
        {guest ? <span className="rounded bg-purple-100 px-2 py-0.5 text-[10px] text-purple-700">Guest Visitor</span> : null}
        <div className="ml-auto flex flex-wrap items-center gap-2">
          <Menu
            label={PaneStatusLabels[conversation.status]}
            items={(['open', 'onhold', 'completed'] as ConversationStatus[]).map((s) => ({ label: PaneStatusLabels[s], run: () => change(s) }))}
          />
          <button type="button" title="Create support ticket from this chat" onClick={() => setTicket(true)} className="flex items-center gap-1 rounded-lg border border-gray-300 px-2 py-1 text-xs dark:border-gray-600">
            <Ticket className="h-3 w-3" />
            Ticket
          </button>
          {!guest ? (
            <Menu
              label={conversation.assignedToName ? `Assigned to ${conversation.assignedToName}` : 'Unassigned'}
              items={[
                { label: 'Unassign', run: () => void assign(conversation, null).catch(() => toast.error('Failed to reassign conversation')) },
                ...team.map((m) => ({ label: m.name, run: () => void assign(conversation, m).catch(() => toast.error('Failed to reassign conversation')) })),
              ]}
            />
          ) : null}
        </div>
      </header>
      <ol aria-label="Messages" className="flex-1 space-y-2 overflow-y-auto px-4 py-3">
        {guest && messages.length === 0 ? <li className="text-center text-sm text-gray-500">No messages yet</li> : null}
        {messages.map((m) => {
          const fromCustomer = guest ? m.senderRole === 'guest' : m.senderRole === 'admin';
          return <MessageBubble key={m.id} message={m} label={roleLabel(kind, m.senderRole)} own={!fromCustomer} />;
        })}
        <div ref={end} />
      </ol>
      {conversation.status === 'completed' ? (
        <p className="border-t border-gray-200 px-4 py-3 text-sm text-gray-600 dark:border-gray-700">
          This conversation is <strong>completed</strong>. Change status to reply.
        </p>
      ) : mayReply(member, conversation) ? (
        <ChatInput value={reply} onChange={setReply} onSend={(text) => void send(text)} placeholder={guest ? 'Reply to guest...' : 'Reply to customer...'} />
      ) : (
        <p className="border-t border-gray-200 px-4 py-3 text-sm text-gray-500 dark:border-gray-700">You don&apos;t have permission to reply</p>
      )}
      {ticket ? <CreateTicketDialog conversation={conversation} member={member} team={team} onClose={() => setTicket(false)} /> : null}
    </div>
  );
}

export default function ChatSupportView() {
  const { member, ready } = useDeskMember();
  const team = useSupportTeam();
  const owners = useDeskConversations('owner', member, ready);
  const guests = useDeskConversations('guest', member, ready);
  const [tab, setTab] = useState<DeskKind>('owner');
  const [filter, setFilter] = useState<Filter>('all');
  const [chosen, setChosen] = useState<Record<DeskKind, string | null>>({ owner: null, guest: null });
  const [reply, setReply] = useState('');

  const ownerUnread = unreadCount(owners.conversations);
  const guestUnread = unreadCount(guests.conversations);
  const current = tab === 'owner' ? owners : guests;
  const shown = useMemo(() => current.conversations.filter((c) => filter === 'all' || c.status === filter), [current.conversations, filter]);
  const selected = current.conversations.find((c) => c.id === chosen[tab]) ?? null;

  if (!readsDesk(member)) return <AccessDeniedPanel />;

  const choose = (conversation: SupportConversation) => {
    setChosen((value) => ({ ...value, [tab]: conversation.id }));
    void selectConversation(conversation);
  };

  return (
    <div className="flex h-[calc(100vh-4rem)] flex-col p-4">
      <div className="mb-3">
        <h1 className="text-xl font-semibold">Chat Support</h1>
        <p className="text-sm text-gray-500">{unreadText(ownerUnread + guestUnread)}</p>
      </div>
      <div role="tablist" className="mb-3 flex gap-2">
        {(
          [
            ['owner', 'Business Owners', ownerUnread],
            ['guest', 'Guest Visitors', guestUnread],
          ] as [DeskKind, string, number][]
        ).map(([kind, label, count]) => (
          <button
            key={kind}
            type="button"
            role="tab"
            aria-selected={tab === kind}
            onClick={() => {
              setTab(kind);
              setReply('');
            }}
            className={`flex items-center gap-2 rounded-lg px-3 py-1.5 text-sm ${tab === kind ? 'bg-blue-600 text-white' : 'bg-gray-100 text-gray-700 dark:bg-gray-800 dark:text-gray-200'}`}
          >
            {label}
            {count > 0 ? <span className="rounded-full bg-red-500 px-1.5 text-xs text-white">{count}</span> : null}
          </button>
        ))}
      </div>
      <div className="flex min-h-0 flex-1 overflow-hidden rounded-xl border border-gray-200 bg-white dark:border-gray-700 dark:bg-gray-900">
        <aside className="flex w-80 shrink-0 flex-col border-r border-gray-200 dark:border-gray-700">
          <div className="border-b border-gray-200 px-3 py-2 dark:border-gray-700">
            <h2 className="text-sm font-semibold">{tab === 'owner' ? 'All Conversations' : 'Guest Conversations'}</h2>
            <div className="mt-2 flex gap-1">
              {Filters.map(([value, label]) => (
                <button
                  key={value}
                  type="button"
                  aria-pressed={filter === value}
                  onClick={() => setFilter(value)}
                  className={`rounded px-2 py-0.5 text-xs ${filter === value ? 'bg-blue-100 text-blue-700' : 'text-gray-600 hover:bg-gray-100 dark:text-gray-300'}`}
                >
                  {label}
                </button>
              ))}
            </div>
          </div>
          {current.loading ? (
            <p role="status" className="p-4 text-sm text-gray-500">
              Loading…
            </p>
          ) : shown.length === 0 ? (
            <p className="p-4 text-sm text-gray-500">{tab === 'owner' ? 'No conversations' : 'No guest chats'}</p>
          ) : (
            <ul aria-label="Conversations" className="flex-1 overflow-y-auto">
              {shown.map((c) => (
                <ConversationRow key={c.id} conversation={c} active={c.id === selected?.id} onSelect={() => choose(c)} />
              ))}
            </ul>
          )}
        </aside>
        <ConversationPane key={tab} kind={tab} conversation={selected} member={member} ready={ready} team={team} reply={reply} setReply={setReply} />
      </div>
    </div>
  );
}
