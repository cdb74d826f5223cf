// TeamChatView ("/admin/chat"): owners and staff of one business talk one to
// one and in named groups, with files and images, replies, reactions and an
// online indicator, all live between every open window.

import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { CornerUpLeft, FileText, MessageSquarePlus, Paperclip, SmilePlus, Trash2, Users, X } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { ChatInput } from '../../core/chat/ChatInput';
import { AvatarTint, initials, millisOf } from '../../core/chat/chat-values';
import { FormattedMessage } from '../../core/chat/message-format';
import { useAppSelector } from '../../core/store/hooks';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { fieldClass, FormField, labelClass, Modal, outlineButton, ModalButtons } from '../../core/widgets/Modal';
import {
  attachmentObjectUrl,
  createDirect,
  createGroup,
  deleteTeamConversation,
  deleteTeamMessage,
  displayName,
  isPrivateAttachment,
  isUnread,
  loadDirectory,
  quoteOf,
  sendTeamMessage,
  toggleReaction,
  uploadAttachment,
  type Coworker,
  type TeamConversation,
  type TeamMessage,
} from './team-documents';
import { useTeamChat } from './use-team-chat';

export const ReactionEmojis = ['👍', '❤️', '😂', '😮', '😢', '🙏', '🎉', '🔥', '👏', '😍', '😅', '🤔', '💯', '✅', '👀', '🙌', '😢', '🚀'];

function Avatar({ name, image, tint, group = false, online = false, size = 'h-9 w-9' }: { name: string; image?: string | null; tint: string; group?: boolean; online?: boolean; size?: string }) {
  return (
    <span className={`relative inline-flex ${size} shrink-0 items-center justify-center rounded-full text-xs font-semibold ${AvatarTint(tint)}`}>
      {group ? <Users className="h-4 w-4" /> : image ? <img src={image} alt="" className="h-full w-full rounded-full object-cover" /> : initials(name)}
      {online ? <span aria-label="Online" className="absolute bottom-0 right-0 h-2.5 w-2.5 rounded-full border-2 border-white bg-green-500" /> : null}
    </span>
  );
}

/** A file of the chat: private attachments are fetched with the token and shown from memory. */
function useAttachmentSource(url: string | undefined): string | null {
  const [source, setSource] = useState<string | null>(url && !isPrivateAttachment(url) ? url : null);
  useEffect(() => {
    if (!url || !isPrivateAttachment(url)) {
      setSource(url ?? null);
      return undefined;
    }
    let live = true;
    let made: string | null = null;
    void attachmentObjectUrl(url).then((address) => {
      made = address;
      if (live) setSource(address);
      else if (address) URL.revokeObjectURL(address);
    });
    return () => {
      live = false;
      if (made) URL.revokeObjectURL(made);
    };
  }, [url]);
  return source;
}

function AttachmentView({ message }: { message: TeamMessage }) {
  const source = useAttachmentSource(message.attachmentUrl);
  if (!message.attachmentUrl) return null;
  if (message.attachmentType === 'image') {
    return source ? <img src={source} alt={message.attachmentName ?? 'Photo'} className="max-h-[240px] rounded-lg" /> : <span className="text-xs opacity-70">Loading image…</span>;
  }
  return (
    <a
      href={source ?? '#'}
      target="_blank"
      rel="noopener noreferrer"
      download={message.attachmentName}
      className="flex items-center gap-1 underline"
      onClick={(e) => {
        if (!source) e.preventDefault();
      }}
    >
      <FileText className="h-4 w-4" />
      <span>{message.attachmentName ?? 'Attachment'}</span>
    </a>
  );
}

function ReactionPicker({ onPick, onClose }: { onPick: (emoji: string) => void; onClose: () => void }) {
  return (
    <div role="dialog" aria-label="Pick a reaction" className="absolute z-30 mt-1 grid grid-cols-6 gap-1 rounded-lg border border-gray-200 bg-white p-2 shadow-lg dark:border-gray-700 dark:bg-gray-900">
      {ReactionEmojis.map((emoji, i) => (
        <button
          key={`${emoji}-${i}`}
          type="button"
          className="rounded p-1 text-lg hover:bg-gray-100 dark:hover:bg-gray-800"
          onClick={() => {
            onPick(emoji);
            onClose();
          }}
        >
          {emoji}
        </button>
      ))}
    </div>
  );
}

function MessageItem({
  message,
  me,
  group,
  onReply,
  onReact,
  onDelete,
  onQuote,
}: {
  message: TeamMessage;
  me: string;
  group: boolean;
  onReply: () => void;
  onReact: (emoji: string) => void;
  onDelete: () => void;
  onQuote: (id: string) => void;
}) {
  const own = message.senderId === me;
  const [picking, setPicking] = useState(false);
  const chips = Object.entries(message.reactions).filter(([, users]) => users.length > 0);
  const time = millisOf(message.createdAt) ?? Date.now();
  return (
    <li id={`team-message-${message.id}`} aria-label={`Message from ${message.senderName}`} className={`group flex flex-col ${own ? 'items-end' : 'items-start'}`}>
      {group && !own ? <span className="mb-0.5 text-[11px] text-gray-500">{message.senderName}</span> : null}
      <div className={`max-w-[70%] break-words rounded-2xl px-3 py-2 text-sm ${own ? 'bg-blue-600 text-white' : 'border border-gray-200 bg-white text-gray-900 dark:border-gray-700 dark:bg-gray-800 dark:text-gray-100'}`}>
        {message.replyToId ? (
          <button type="button" onClick={() => onQuote(message.replyToId ?? '')} className={`mb-1 block w-full rounded border-l-2 px-2 py-1 text-left text-xs ${own ? 'border-white/70 bg-white/10' : 'border-blue-400 bg-gray-50 dark:bg-gray-900'}`}>
            <span className="font-semibold">{message.replyToSenderName}</span>
            <span className="block truncate">{message.replyToText || 'Photo'}</span>
          </button>
        ) : null}
        <AttachmentView message={message} />
        {message.text ? <FormattedMessage text={message.text} /> : null}
        <span className={`mt-0.5 block text-right text-[10px] ${own ? 'text-blue-100' : 'text-gray-400'}`}>
          {new Date(time).toLocaleTimeString([], { hour: '2-digit', minute: '2-digit' })}
        </span>
      </div>
      <div className="relative mt-0.5 flex flex-wrap items-center gap-1">
        {chips.map(([emoji, users]) => (
          <button
            key={emoji}
            type="button"
            aria-pressed={users.includes(me)}
            aria-label={`${emoji} ${users.length}`}
            onClick={() => onReact(emoji)}
            className={`rounded-full border px-1.5 text-xs ${users.includes(me) ? 'border-blue-400 bg-blue-50 dark:bg-blue-900/40' : 'border-gray-200 bg-white dark:border-gray-700 dark:bg-gray-800'}`}
          >
            {emoji} {users.length}
          </button>
        ))}
        <button type="button" aria-label="Add reaction" onClick={() => setPicking((v) => !v)} className="rounded-full p-0.5 text-gray-400 hover:text-gray-700">
          <SmilePlus className="h-3.5 w-3.5" />
        </button>
        <span className="hidden gap-1 text-[11px] text-gray-500 group-hover:flex group-focus-within:flex">
          {own ? (
            <button type="button" onClick={onDelete} className="hover:text-red-600">
              Delete
            </button>
          ) : null}
          <button type="button" onClick={() => setPicking(true)} className="hover:text-gray-800">
            React
          </button>
          <button type="button" onClick={onReply} className="hover:text-gray-800">
            Reply
          </button>
        </span>
        {picking ? <ReactionPicker onPick={onReact} onClose={() => setPicking(false)} /> : null}
      </div>
    </li>
  );
}

function NewChatDialog({ coworkers, isOnline, onPick, onClose }: { coworkers: Coworker[]; isOnline: (id: string) => boolean; onPick: (c: Coworker) => void; onClose: () => void }) {
  const [search, setSearch] = useState('');
  const needle = search.trim().toLowerCase();
  const matches = coworkers.filter((c) => !needle || c.fullName.toLowerCase().includes(needle) || c.email.toLowerCase().includes(needle));
  return (
    <Modal title="New Chat" onClose={onClose}>
      <input className={fieldClass} value={search} placeholder="Search co-workers..." aria-label="Search co-workers..." onChange={(e) => setSearch(e.target.value)} />
      <ul className="mt-3 max-h-80 space-y-1 overflow-y-auto">
        {matches.length === 0 ? <li className="py-4 text-center text-sm text-gray-500">No co-workers found.</li> : null}
        {matches.map((c) => (
          <li key={c.id}>
            <button
              type="button"
              onClick={() => {
                onPick(c);
                setSearch('');
              }}
              className="flex w-full items-center gap-3 rounded-lg px-2 py-2 text-left hover:bg-gray-100 dark:hover:bg-gray-800"
            >
              <Avatar name={c.fullName} image={c.avatarUrl} tint={c.id} online={isOnline(c.id)} />
              <span>
                <span className="block text-sm font-medium">{c.fullName}</span>
                <span className="block text-xs text-gray-500">{c.designation ?? (c.isAdmin ? 'Admin' : 'Staff')}</span>
              </span>
            </button>
          </li>
        ))}
      </ul>
    </Modal>
  );
}

function NewGroupDialog({ coworkers, onCreate, onClose }: { coworkers: Coworker[]; onCreate: (name: string, members: Coworker[]) => Promise<boolean>; onClose: () => void }) {
  const [name, setName] = useState('');
  const [members, setMembers] = useState<string[]>([]);
  const [saving, setSaving] = useState(false);
  const create = async () => {
    if (!name.trim()) {
      toast.error('Group name is required');
      return;
    }
    if (members.length === 0) {
      toast.error('Add at least one member');
      return;
    }
    setSaving(true);
    const done = await onCreate(name, coworkers.filter((c) => members.includes(c.id)));
    setSaving(false);
    if (done) {
      setName('');
      setMembers([]);
    }
  };
  return (
    <Modal
      title="New Group Chat"
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void create()} disabled={saving} confirm="Create Group" />}
    >
      <div className="space-y-3">
        <FormField id="group-name" label="Group Name *">
          <input id="group-name" className={fieldClass} value={name} placeholder="e.g. Marketing Team" onChange={(e) => setName(e.target.value)} />
        </FormField>
        <fieldset>
          <legend className={labelClass}>Members *</legend>
          {members.length === 0 ? <p className="mb-1 text-xs text-gray-400">Select co-workers...</p> : null}
          <ul className="max-h-56 space-y-1 overflow-y-auto rounded-md border border-gray-200 p-2 dark:border-gray-700">
            {coworkers.map((c) => (
              <li key={c.id}>
                <label className="flex items-center gap-2 text-sm">
                  <input
                    type="checkbox"
                    checked={members.includes(c.id)}
                    onChange={(e) => setMembers((list) => (e.target.checked ? [...list, c.id] : list.filter((id) => id !== c.id)))}
                  />
                  {c.fullName}
                </label>
              </li>
            ))}
          </ul>
        </fieldset>
      </div>
    </Modal>
  );
}

export default function TeamChatView() {
  const user = useAppSelector((state) => state.auth.user);
  const me = user?.id === undefined || user?.id === null ? '' : String(user.id);
  const myName = user?.name ?? '';
  const codes = Array.isArray(user?.permissionCodes) ? user.permissionCodes : [];
  const mayGroup = codes.length === 0 || codes.includes('internal_chat_groups');
  const session = useTeamChat(me);
  const { ready, conversations, selected, selectedId, messages } = session;

  const [directory, setDirectory] = useState<Coworker[]>([]);
  const [dialog, setDialog] = useState<'chat' | 'group' | null>(null);
  const [draft, setDraft] = useState('');
  const [replyTo, setReplyTo] = useState<TeamMessage | null>(null);
  const [sending, setSending] = useState(false);
  const [deleting, setDeleting] = useState<TeamConversation | null>(null);
  const [deleteBusy, setDeleteBusy] = useState(false);
  const picker = useRef<HTMLInputElement>(null);
  const thread = useRef<HTMLOListElement>(null);
  const end = useRef<HTMLDivElement>(null);

  useEffect(() => {
    void loadDirectory().then(setDirectory);
  }, []);

  useEffect(() => {
    end.current?.scrollIntoView?.({ behavior: 'smooth' });
  }, [messages.length]);

  // A conversation someone deleted closes.
  useEffect(() => {
    if (selectedId && !session.loading && !conversations.some((c) => c.id === selectedId)) session.selectConversation(null);
  }, [selectedId, conversations, session]);

  const avatarOf = (conversation: TeamConversation, id: string | undefined): string | null => {
    if (!id) return null;
    return directory.find((c) => c.id === id)?.avatarUrl ?? conversation.participantAvatars[id] ?? null;
  };
  const otherOf = (conversation: TeamConversation) => conversation.participantIds.find((id) => id !== me);

  const open = (id: string | null) => {
    setReplyTo(null);
    session.selectConversation(id);
  };

  const send = async (text: string, file: File | null) => {
    if (!ready || !selected || (!text.trim() && !file)) return;
    setSending(true);
    const reply = replyTo;
    setReplyTo(null);
    try {
      const attachment = file ? await uploadAttachment(selected.id, file) : null;
      await sendTeamMessage({ id: me, name: myName }, selected, text, attachment, reply);
    } catch (error) {
      if (file) toast.error('Failed to send attachment', error instanceof Error && error.message !== 'File upload failed' ? error.message : undefined);
      else {
        toast.error('Failed to send message');
      }
    } finally {
      setSending(false);
    }
  };

  const startDirect = async (coworker: Coworker) => {
    if (!ready) return;
    const existing = conversations.find((c) => c.type === 'direct' && c.participantIds.includes(coworker.id));
    setDialog(null);
    if (existing) {
      open(existing.id);
      return;
    }
    try {
      open(await createDirect({ id: me, name: myName }, coworker));
    } catch {
      toast.error('Failed to start conversation');
    }
  };

  const startGroup = async (name: string, members: Coworker[]): Promise<boolean> => {
    try {
      const id = await createGroup({ id: me, name: myName }, name, members);
      open(id);
      setDialog(null);
      return true;
    } catch {
      toast.error('Failed to create group');
      return false;
    }
  };

  const removeConversation = async () => {
    if (!deleting) return;
    setDeleteBusy(true);
    try {
      await deleteTeamConversation(deleting.id);
      if (deleting.id === selectedId) open(null);
      setDeleting(null);
    } catch {
      toast.error('Failed to delete — you may not have permission to remove this conversation.');
    } finally {
      setDeleteBusy(false);
    }
  };

  const scrollToQuote = (id: string) => {
    const target = thread.current?.querySelector(`#team-message-${CSS.escape(id)}`);
    target?.scrollIntoView({ behavior: 'smooth', block: 'center' });
  };

  const header = useMemo(() => {
    if (!selected) return null;
    const other = otherOf(selected);
    const firstOther = selected.participantIds.find((id) => id !== me);
    return {
      name: displayName(selected, me),
      image: avatarOf(selected, firstOther),
      status: selected.type === 'group' ? `${selected.participantIds.length} members` : other && session.isOnline(other) ? 'Online' : 'Offline',
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [selected, me, directory, session.isOnline]);

  const onRowKey = (event: KeyboardEvent, id: string) => {
    if (event.key === 'Enter') open(id);
  };

  return (
    <div className="flex h-[calc(100vh-4rem)] p-4">
      <div className="flex min-h-0 flex-1 overflow-hidden rounded-xl border border-gray-200 bg-white dark:border-gray-700 dark:bg-gray-900">
        <aside className="flex w-80 shrink-0 flex-col border-r border-gray-200 dark:border-gray-700">
          <div className="flex items-center gap-2 border-b border-gray-200 px-3 py-3 dark:border-gray-700">
            <h1 className="text-lg font-semibold">Team Chat</h1>
            <div className="ml-auto flex gap-1">
              <button type="button" className={outlineButton} onClick={() => ready && setDialog('chat')}>
                <MessageSquarePlus className="h-4 w-4" /> Chat
              </button>
              {mayGroup ? (
                <button type="button" className={outlineButton} onClick={() => ready && setDialog('group')}>
                  <Users className="h-4 w-4" /> Group
                </button>
              ) : null}
            </div>
          </div>
          {session.loading ? (
            <p role="status" className="p-4 text-sm text-gray-500">
              Connecting…
            </p>
          ) : conversations.length === 0 ? (
            <p className="p-4 text-sm text-gray-500">No conversations yet. Start one!</p>
          ) : (
            <ul aria-label="Conversations" className="flex-1 overflow-y-auto">
              {conversations.map((c) => {
                const unread = isUnread(c, me);
                const other = otherOf(c);
                return (
                  <li
                    key={c.id}
                    tabIndex={0}
                    role="button"
                    aria-current={c.id === selectedId ? 'true' : undefined}
                    aria-label={displayName(c, me)}
                    onClick={() => open(c.id)}
                    onKeyDown={(e) => onRowKey(e, c.id)}
                    className={`group flex cursor-pointer items-center gap-3 border-b border-gray-100 px-3 py-2 hover:bg-gray-50 dark:border-gray-800 dark:hover:bg-gray-800 ${c.id === selectedId ? 'bg-blue-50 dark:bg-gray-800' : ''}`}
                  >
                    <Avatar name={displayName(c, me)} image={c.type === 'direct' ? avatarOf(c, other) : null} tint={c.id} group={c.type === 'group'} online={c.type === 'direct' && !!other && session.isOnline(other)} />
                    <span className="min-w-0 flex-1">
                      <span className={`block truncate text-sm ${unread ? 'font-bold' : 'font-medium'}`}>{displayName(c, me)}</span>
                      <span className={`block truncate text-xs text-gray-500 ${unread ? 'font-semibold text-gray-800 dark:text-gray-200' : ''}`}>{c.lastMessage || 'No messages yet'}</span>
                    </span>
                    {unread ? <span aria-label="Unread" className="h-2 w-2 rounded-full bg-blue-600" /> : null}
                    <button
                      type="button"
                      title="Delete conversation"
                      aria-label="Delete conversation"
                      onClick={(e) => {
                        e.stopPropagation();
                        setDeleting(c);
                      }}
                      className="hidden rounded p-1 text-gray-400 hover:text-red-600 group-hover:block"
                    >
                      <Trash2 className="h-4 w-4" />
                    </button>
                  </li>
                );
              })}
            </ul>
          )}
        </aside>
        {selected && header ? (
          <section aria-label={header.name} className="flex min-w-0 flex-1 flex-col">
            <header className="flex items-center gap-3 border-b border-gray-200 px-4 py-3 dark:border-gray-700">
              <Avatar name={header.name} image={header.image} tint={selected.id} group={selected.type === 'group' && !header.image} />
              <div className="min-w-0">
                <h2 className="truncate text-sm font-semibold">{header.name}</h2>
                <p className="text-xs text-gray-500">{header.status}</p>
              </div>
              <button type="button" aria-label="Delete conversation" title="Delete conversation" onClick={() => setDeleting(selected)} className="ml-auto rounded p-1 text-gray-400 hover:text-red-600">
                <Trash2 className="h-4 w-4" />
              </button>
            </header>
            <ol ref={thread} aria-label="Messages" className="flex-1 space-y-3 overflow-y-auto bg-gray-50 px-4 py-3 dark:bg-gray-950">
              {session.hasEarlier ? (
                <li className="text-center">
                  <button type="button" onClick={session.loadEarlier} className="text-xs text-blue-600 hover:underline">
                    Load earlier messages
                  </button>
                </li>
              ) : null}
              {session.messagesLoading && messages.length === 0 ? <li className="text-center text-sm text-gray-500">Loading messages…</li> : null}
              {messages.map((m) => (
                <MessageItem
                  key={m.id}
                  message={m}
                  me={me}
                  group={selected.type === 'group'}
                  onReply={() => setReplyTo(m)}
                  onReact={(emoji) => void toggleReaction(selected.id, m, emoji, me).catch(() => toast.error('Failed to react to message'))}
                  onDelete={() => void deleteTeamMessage(selected.id, m.id).catch(() => toast.error('Failed to delete message'))}
                  onQuote={scrollToQuote}
                />
              ))}
              <div ref={end} />
            </ol>
            {replyTo ? (
              <div className="flex items-center gap-2 border-t border-gray-200 bg-blue-50 px-4 py-2 text-xs dark:border-gray-700 dark:bg-gray-800">
                <CornerUpLeft className="h-3.5 w-3.5" />
                <span className="min-w-0 flex-1 truncate">
                  Replying to <strong>{replyTo.senderName}</strong>: {quoteOf(replyTo)}
                </span>
                <button type="button" aria-label="Cancel reply" onClick={() => setReplyTo(null)}>
                  <X className="h-3.5 w-3.5" />
                </button>
              </div>
            ) : null}
            <div className="flex items-end gap-1 border-t border-gray-200 pl-3 dark:border-gray-700">
              <button type="button" aria-label="Attach a file" disabled={sending} onClick={() => picker.current?.click()} className="mb-10 rounded p-2 text-gray-500 hover:bg-gray-100 disabled:opacity-50">
                <Paperclip className="h-4 w-4" />
              </button>
              <input
                ref={picker}
                type="file"
                hidden
                data-testid="team-chat-file"
                accept="image/*,.pdf,.doc,.docx,.xls,.xlsx"
                onChange={(e) => {
                  const file = e.target.files?.[0] ?? null;
                  e.target.value = '';
                  if (file) void send('', file);
                }}
              />
              <div className="flex-1">
                <ChatInput
                  value={draft}
                  onChange={setDraft}
                  onSend={(text) => {
                    setDraft('');
                    void send(text, null);
                  }}
                  placeholder="Type a message..."
                />
              </div>
            </div>
          </section>
        ) : (
          <div className="flex flex-1 items-center justify-center text-sm text-gray-500">Select a conversation to start chatting</div>
        )}
      </div>
      {dialog === 'chat' ? <NewChatDialog coworkers={directory} isOnline={session.isOnline} onPick={(c) => void startDirect(c)} onClose={() => setDialog(null)} /> : null}
      {dialog === 'group' ? <NewGroupDialog coworkers={directory} onCreate={startGroup} onClose={() => setDialog(null)} /> : null}
      <DeleteDialog
        open={deleting !== null}
        onOpenChange={(value) => {
          if (!value && !deleteBusy) setDeleting(null);
        }}
        onConfirm={() => void removeConversation()}
        loading={deleteBusy}
        title={deleting?.type === 'group' ? 'Delete Group' : 'Delete Conversation'}
        description="This will permanently delete the entire conversation and all its messages for everyone. This action cannot be undone."
      />
    </div>
  );
}
