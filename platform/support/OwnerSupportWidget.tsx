// OwnerSupportWidget: a business owner's floating chat with platform
// support. The owner's conversation is the one document of
// "support_conversations" with their id as customerId (the newest when
// several exist), unless they deleted it; its messages are watched live
// while the store speaks for the owner.

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { toast } from '../../core/feedback/toast';
import { collection, doc, limit, onSnapshot, orderBy, query, updateDoc, where } from '../../core/realtime/documents';
import { useStoreIdentity } from '../../core/chat/use-store-identity';
import { millisOf } from '../../core/chat/chat-values';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { ChatPanelFrame, ConfirmDelete, FloatingChatButton, MessageList, PanelInput, headerButton } from './ChatPanel';
import { clearPendingChatMessage } from './support-chat-ui-store';
import {
  OwnerCollection,
  deleteOwnerChat,
  messagesOf,
  readConversation,
  readMessage,
  sendOwnerMessage,
  type ChatMessage,
  type SupportConversation,
} from './support-documents';

const NoRequest = { nonce: 0, pendingMessage: null };

export default function OwnerSupportWidget() {
  const dispatch = useAppDispatch();
  const user = useAppSelector((state) => state.auth.user);
  // A store mounted without the admin group (a test's) has no requests.
  const ui = useAppSelector((state) => state.admin?.supportChatUi ?? NoRequest);
  const identity = useStoreIdentity();
  const userId = user?.id === undefined || user?.id === null ? '' : String(user.id);
  const ready = userId !== '' && identity?.uid === userId && !identity.isAnonymous;

  const [open, setOpen] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const [conversation, setConversation] = useState<SupportConversation | null>(null);
  const [forgotten, setForgotten] = useState<string | null>(null);
  const [messages, setMessages] = useState<ChatMessage[]>([]);
  const [loading, setLoading] = useState(true);
  const seenNonce = useRef(ui.nonce);

  useEffect(() => {
    if (!ready) return undefined;
    setLoading(true);
    return onSnapshot(
      query(collection(OwnerCollection), where('customerId', '==', userId), orderBy('createdAt', 'desc'), limit(1)),
      (snapshot) => {
        const found = snapshot.docs[0];
        const read = found ? readConversation(found.id, found.data(), 'owner') : null;
        setConversation(read && !read.isDeletedByCustomer ? read : null);
        setLoading(false);
      },
      () => setLoading(false),
    );
  }, [ready, userId]);

  const current = conversation && conversation.id !== forgotten ? conversation : null;
  const currentId = current?.id ?? null;

  useEffect(() => {
    if (!ready || !currentId) {
      setMessages([]);
      return undefined;
    }
    return onSnapshot(
      query(messagesOf('owner', currentId), orderBy('timestamp', 'asc')),
      (snapshot) => setMessages(snapshot.docs.map((d) => readMessage(d.id, d.data()))),
      () => undefined,
    );
  }, [ready, currentId]);

  const unread = current && !current.isReadByCustomer ? 1 : 0;

  // Mark read while open, and whenever the message count changes then.
  useEffect(() => {
    if (!open || !currentId || !ready) return;
    void updateDoc(doc(OwnerCollection, currentId), { isReadByCustomer: true }).catch(() => undefined);
  }, [open, currentId, ready, messages.length]);

  const owner = useMemo(
    () => ({ id: userId, name: user?.name ?? '', businessName: user?.businessName ?? '' }),
    [userId, user?.name, user?.businessName],
  );

  const send = useCallback(
    async (text: string): Promise<boolean> => {
      if (!text.trim() || !ready) return false;
      try {
        await sendOwnerMessage(owner, current, text);
        setForgotten(null);
        return true;
      } catch {
        toast.error('Failed to send message. Please try again.');
        return false;
      }
    },
    [owner, current, ready],
  );

  useEffect(() => {
    if (ui.nonce <= seenNonce.current) return;
    seenNonce.current = ui.nonce;
    setOpen(true);
    const pending = ui.pendingMessage;
    if (pending) {
      dispatch(clearPendingChatMessage());
      void send(pending);
    }
  }, [ui, dispatch, send]);

  const remove = async () => {
    if (!currentId) return;
    setDeleting(true);
    try {
      await deleteOwnerChat(currentId);
      setForgotten(currentId);
      setMessages([]);
      setConfirming(false);
      setOpen(false);
    } catch {
      toast.error('Failed to delete chat');
    } finally {
      setDeleting(false);
    }
  };

  const sorted = useMemo(() => [...messages].sort((a, b) => (millisOf(a.timestamp) ?? Infinity) - (millisOf(b.timestamp) ?? Infinity)), [messages]);

  return (
    <>
      {open ? (
        <ChatPanelFrame
          actions={
            <>
              <button type="button" className={headerButton} onClick={() => setOpen(false)}>
                Minimize
              </button>
              <button type="button" className={headerButton} onClick={() => setConfirming(true)}>
                Close &amp; delete chat
              </button>
            </>
          }
        >
          {confirming ? (
            <ConfirmDelete
              busy={deleting}
              onCancel={() => setConfirming(false)}
              onConfirm={() => {
                if (currentId) void remove();
                else {
                  setConfirming(false);
                  setOpen(false);
                }
              }}
            />
          ) : null}
          <MessageList
            messages={sorted}
            loading={!ready || loading}
            own={(m) => m.senderRole === 'admin' && (m.senderId === '' || m.senderId === userId)}
            empty={{ title: 'Start a conversation', hint: 'Our support team is here to help' }}
            scrollDelay={100}
          />
          <PanelInput onSend={send} disabled={!ready} />
        </ChatPanelFrame>
      ) : null}
      <FloatingChatButton open={open} unread={unread} onClick={() => setOpen((value) => !value)} />
    </>
  );
}
