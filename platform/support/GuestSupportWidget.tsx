// GuestSupportWidget: the floating chat of signed-out visitors on the public
// pages. The visitor is the store's anonymous identity; the service keeps
// one live session per visitor, found again after a reload, and the
// conversation document carries the session's id.

import { useEffect, useMemo, useRef, useState, type FormEvent } from 'react';
import { ArrowLeft } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { doc, onSnapshot, orderBy, query, setDoc } from '../../core/realtime/documents';
import { useStoreIdentity } from '../../core/chat/use-store-identity';
import { isEmail } from '../../core/session/validation';
import { ChatPanelFrame, ConfirmDelete, FloatingChatButton, MessageList, PanelInput, headerButton } from './ChatPanel';
import {
  GuestCollection,
  endGuestSession,
  findGuestSession,
  messagesOf,
  readMessage,
  sendGuestMessage,
  startGuestSession,
  statusOf,
  type ChatMessage,
  type ConversationStatus,
  type GuestSession,
} from './support-documents';

type Screen = 'form' | 'chat';

export default function GuestSupportWidget() {
  const identity = useStoreIdentity();
  const visitor = identity?.isAnonymous ? identity : null;
  const [checking, setChecking] = useState(true);
  const [session, setSession] = useState<GuestSession | null>(null);
  const [open, setOpen] = useState(false);
  const [screen, setScreen] = useState<Screen>('form');
  const [name, setName] = useState('');
  const [email, setEmail] = useState('');
  const [formError, setFormError] = useState('');
  const [starting, setStarting] = useState(false);
  const [messages, setMessages] = useState<ChatMessage[]>([]);
  const [status, setStatus] = useState<ConversationStatus>('open');
  const [unread, setUnread] = useState(0);
  const [confirming, setConfirming] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const nameField = useRef<HTMLInputElement>(null);

  const uid = visitor?.uid ?? '';
  const token = visitor?.token ?? '';

  useEffect(() => {
    if (!uid) {
      setChecking(identity === null);
      setSession(null);
      return undefined;
    }
    let live = true;
    setChecking(true);
    void findGuestSession(uid, token).then((found) => {
      if (!live) return;
      setSession(found);
      if (found) setName(found.name);
      setChecking(false);
    });
    return () => {
      live = false;
    };
    // The session is looked up once per visitor, not per renewed token.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [uid]);

  const sessionId = session?.sessionId ?? null;
  useEffect(() => {
    if (!sessionId) {
      setMessages([]);
      setUnread(0);
      return undefined;
    }
    const stopConversation = onSnapshot(
      doc(GuestCollection, sessionId),
      (snapshot) => setStatus(statusOf(snapshot.data()?.status)),
      () => undefined,
    );
    const stopMessages = onSnapshot(
      query(messagesOf('guest', sessionId), orderBy('timestamp', 'asc')),
      (snapshot) => {
        const list = snapshot.docs.map((d) => readMessage(d.id, d.data()));
        setMessages(list);
        setUnread(list.filter((m) => m.senderRole !== 'guest').length);
      },
      () => undefined,
    );
    return () => {
      stopConversation();
      stopMessages();
    };
  }, [sessionId]);

  const markRead = () => {
    setUnread(0);
    if (sessionId) void setDoc(doc(GuestCollection, sessionId), { isReadByGuest: true }, { merge: true }).catch(() => undefined);
  };

  const toggle = () => {
    if (open) {
      setOpen(false);
      return;
    }
    setOpen(true);
    if (session) {
      setScreen('chat');
      markRead();
    } else {
      setScreen('form');
      setTimeout(() => nameField.current?.focus(), 0);
    }
  };

  const start = async (event: FormEvent) => {
    event.preventDefault();
    setFormError('');
    if (!name.trim() || !email.trim()) {
      setFormError('Please fill in both fields.');
      return;
    }
    if (!isEmail(email.trim())) {
      setFormError('Please enter a valid email.');
      return;
    }
    if (!uid) {
      setFormError('Failed to start chat. Please try again.');
      return;
    }
    setStarting(true);
    try {
      const started = await startGuestSession(uid, token, name.trim(), email.trim());
      setSession(started);
      setScreen('chat');
      setUnread(0);
    } catch {
      setFormError('Failed to start chat. Please try again.');
    } finally {
      setStarting(false);
    }
  };

  const send = async (text: string): Promise<boolean> => {
    if (!session) return false;
    try {
      await sendGuestMessage(session, uid, token, status, text);
      return true;
    } catch {
      toast.error('Failed to send message. Please try again.');
      return false;
    }
  };

  const end = async () => {
    if (sessionId) await endGuestSession(sessionId, token);
    setSession(null);
    setMessages([]);
    setUnread(0);
    setName('');
    setEmail('');
  };

  const sorted = useMemo(() => messages, [messages]);

  return (
    <>
      {open ? (
        <ChatPanelFrame
          actions={
            screen === 'chat' ? (
              <>
                <button type="button" className={headerButton} onClick={() => setOpen(false)}>
                  Minimize
                </button>
                <button
                  type="button"
                  className={headerButton}
                  onClick={() => {
                    void end().then(() => setScreen('form'));
                  }}
                >
                  End chat &amp; start new
                </button>
                <button type="button" className={headerButton} onClick={() => setConfirming(true)}>
                  Close &amp; delete chat
                </button>
              </>
            ) : (
              <button type="button" className={headerButton} onClick={() => setOpen(false)}>
                Minimize
              </button>
            )
          }
        >
          {screen === 'form' ? (
            <form onSubmit={(e) => void start(e)} className="flex flex-1 flex-col gap-3 overflow-y-auto px-4 py-4" noValidate>
              {session ? (
                <button type="button" aria-label="Back to chat" onClick={() => setScreen('chat')} className="self-start rounded p-1 text-gray-500 hover:bg-gray-100">
                  <ArrowLeft className="h-4 w-4" />
                </button>
              ) : null}
              <div>
                <h3 className="text-base font-semibold">Start a conversation</h3>
                <p className="text-xs text-gray-500">Tell us who you are and we'll get back to you shortly.</p>
              </div>
              <label className="text-sm font-medium" htmlFor="guest-name">
                Your Name *
              </label>
              <input
                id="guest-name"
                ref={nameField}
                value={name}
                onChange={(e) => setName(e.target.value)}
                placeholder="John Smith"
                className="rounded-lg border border-gray-300 px-3 py-2 text-sm"
              />
              <label className="text-sm font-medium" htmlFor="guest-email">
                Email Address *
              </label>
              <input
                id="guest-email"
                type="email"
                value={email}
                onChange={(e) => setEmail(e.target.value)}
                className="rounded-lg border border-gray-300 px-3 py-2 text-sm"
              />
              {formError ? (
                <p role="alert" className="text-sm text-red-600">
                  {formError}
                </p>
              ) : null}
              <button type="submit" disabled={starting} className="mt-1 rounded-lg bg-blue-600 px-4 py-2 text-sm font-medium text-white disabled:opacity-60">
                {starting ? 'Starting chat...' : 'Start Chat'}
              </button>
            </form>
          ) : (
            <>
              {confirming ? (
                <ConfirmDelete
                  busy={deleting}
                  onCancel={() => setConfirming(false)}
                  onConfirm={() => {
                    setDeleting(true);
                    void end().finally(() => {
                      setDeleting(false);
                      setConfirming(false);
                      setOpen(false);
                      setScreen('form');
                    });
                  }}
                />
              ) : null}
              <MessageList
                messages={sorted}
                loading={false}
                own={(m) => m.senderRole === 'guest'}
                empty={{ title: "We're here to help", hint: 'Send a message to get started' }}
                scrollDelay={80}
              />
              <PanelInput onSend={send} />
            </>
          )}
        </ChatPanelFrame>
      ) : null}
      <FloatingChatButton open={open} unread={unread} disabled={checking} onClick={toggle} />
    </>
  );
}
