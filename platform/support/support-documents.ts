// The support-chat documents of the realtime store and the operations on
// them: the owner's and the visitor's side, and the SupportDeskOperations
// with which support members answer. Conversations live in
// "support_conversations" (owners) and "guest_conversations" (visitors, id =
// the visitor session), their messages in the sub-collection "messages".

import { ApiTransport } from '../../core/api/transport';
import { ApiBaseUrl } from '../../core/api/base-url';
import { textOf } from '../../core/chat/chat-values';
import {
  addDoc,
  collection,
  deleteDoc,
  doc,
  getDoc,
  getDocs,
  serverTimestamp,
  setDoc,
  updateDoc,
  type DocumentData,
} from '../../core/realtime/documents';

export const OwnerCollection = 'support_conversations';
export const GuestCollection = 'guest_conversations';
export type DeskKind = 'owner' | 'guest';
export type ConversationStatus = 'open' | 'onhold' | 'completed';

export const StatusLabels: Record<ConversationStatus, string> = { open: 'Open', onhold: 'On Hold', completed: 'Done' };
export const StatusTones: Record<ConversationStatus, string> = {
  open: 'bg-green-100 text-green-700',
  onhold: 'bg-yellow-100 text-yellow-700',
  completed: 'bg-gray-200 text-gray-600',
};

export const HoldMessage = "⏸️ This conversation has been placed on hold. We'll get back to you as soon as possible.";
export const CompletedMessage =
  '✅ This conversation has been marked as completed. Thank you for reaching out! Feel free to send a new message if you need further assistance.';
export const EndedByCustomer = 'Chat ended by customer';

export interface SupportConversation {
  id: string;
  kind: DeskKind;
  customerId: string;
  customerName: string;
  businessName: string;
  customerEmail: string;
  assignedToId: string | null;
  assignedToName: string | null;
  lastMessage: string;
  lastMessageAt: unknown;
  isReadByCustomer: boolean;
  isReadBySupport: boolean;
  status: ConversationStatus;
  isDeletedByCustomer: boolean;
  guestUid: string;
}

export interface ChatMessage {
  id: string;
  content: string;
  senderName: string;
  senderRole: string;
  senderId: string;
  timestamp: unknown;
}

export function statusOf(value: unknown): ConversationStatus {
  return value === 'onhold' || value === 'completed' ? value : 'open';
}

export function readConversation(id: string, data: DocumentData, kind: DeskKind): SupportConversation {
  const assignee = textOf(data.assignedToId);
  return {
    id,
    kind,
    customerId: textOf(data.customerId),
    customerName: kind === 'guest' ? textOf(data.guestName) || 'Guest' : textOf(data.customerName) || 'User',
    businessName: textOf(data.businessName),
    customerEmail: kind === 'guest' ? textOf(data.guestEmail) : textOf(data.customerEmail),
    assignedToId: assignee || null,
    assignedToName: assignee ? textOf(data.assignedToName) || null : null,
    lastMessage: textOf(data.lastMessage),
    lastMessageAt: data.lastMessageAt,
    isReadByCustomer: kind === 'guest' ? data.isReadByGuest !== false : data.isReadByCustomer !== false,
    isReadBySupport: data.isReadBySupport !== false,
    status: statusOf(data.status),
    isDeletedByCustomer: data.isDeletedByCustomer === true,
    guestUid: textOf(data.guestUid),
  };
}

export function readMessage(id: string, data: DocumentData): ChatMessage {
  return {
    id,
    content: textOf(data.content),
    senderName: textOf(data.senderName),
    senderRole: textOf(data.senderRole),
    senderId: textOf(data.senderId),
    timestamp: data.timestamp,
  };
}

export const collectionOf = (kind: DeskKind): string => (kind === 'owner' ? OwnerCollection : GuestCollection);
export const messagesOf = (kind: DeskKind, id: string) => collection(collectionOf(kind), id, 'messages');
export const customerReadField = (kind: DeskKind): string => (kind === 'owner' ? 'isReadByCustomer' : 'isReadByGuest');

/** The first 100 characters, for a notification. */
export const preview = (text: string): string => Array.from(text).slice(0, 100).join('');

/** Posts a notification call; every failure is ignored. */
export async function notifyQuietly(path: string, body: Record<string, unknown>, headers?: Record<string, string>): Promise<void> {
  try {
    await ApiTransport(path, { method: 'POST', body: JSON.stringify(body), headers });
  } catch {
    // Notifications are best effort.
  }
}

// ---- Owner side ----------------------------------------------------------

export interface OwnerIdentity {
  id: string;
  name: string;
  businessName: string;
}

/** Sends an owner's text: updates or creates the conversation, adds the message, tells support. Returns the conversation id. */
export async function sendOwnerMessage(owner: OwnerIdentity, current: SupportConversation | null, text: string): Promise<string> {
  let id: string;
  if (current) {
    id = current.id;
    await updateDoc(doc(OwnerCollection, id), {
      lastMessage: text,
      lastMessageAt: serverTimestamp(),
      isReadBySupport: false,
      ...(current.status === 'completed' ? { status: 'open' } : {}),
    });
  } else {
    const created = await addDoc(collection(OwnerCollection), {
      customerId: owner.id,
      customerName: owner.name || 'User',
      businessName: owner.businessName,
      assignedToId: null,
      assignedToName: null,
      lastMessage: text,
      lastMessageAt: serverTimestamp(),
      isReadByCustomer: true,
      isReadBySupport: false,
      status: 'open',
      createdAt: serverTimestamp(),
    });
    id = created.id;
  }
  await addDoc(messagesOf('owner', id), {
    content: text,
    senderId: owner.id,
    senderName: owner.name || 'User',
    senderRole: 'admin',
    timestamp: serverTimestamp(),
  });
  const stored = await getDoc(doc(OwnerCollection, id)).catch(() => null);
  void notifyQuietly('/support/notify', {
    senderRole: 'admin',
    customerName: owner.name || 'User',
    customerId: owner.id,
    assignedToId: textOf(stored?.data()?.assignedToId) || null,
    messagePreview: preview(text),
    conversationId: id,
  });
  return id;
}

/** Deletes every message, then marks the conversation deleted by the customer. */
export async function deleteOwnerChat(id: string): Promise<void> {
  const messages = await getDocs(messagesOf('owner', id));
  for (const message of messages.docs) await deleteDoc(message.ref);
  await updateDoc(doc(OwnerCollection, id), {
    isDeletedByCustomer: true,
    status: 'completed',
    lastMessage: EndedByCustomer,
    lastMessageAt: serverTimestamp(),
    isReadByCustomer: true,
    isReadBySupport: true,
  });
}

// ---- Visitor side --------------------------------------------------------

export interface GuestSession {
  sessionId: string;
  name: string;
  email: string;
}

/** A visitor call of the service, proven by the visitor's identity token (no bearer token). */
async function guestCall(path: string, token: string, init: RequestInit = {}): Promise<Response> {
  return fetch(`${ApiBaseUrl}${path}`, {
    ...init,
    headers: { 'Content-Type': 'application/json', 'X-Visitor-Identity': token },
  });
}

async function dataOf(response: Response): Promise<Record<string, unknown> | null> {
  if (!response.ok) return null;
  const body: unknown = await response.json().catch(() => null);
  return body && typeof body === 'object' && 'data' in body && body.data && typeof body.data === 'object'
    ? (body.data as Record<string, unknown>)
    : null;
}

/** The visitor's live session, or null (none, or any failure). */
export async function findGuestSession(uid: string, token: string): Promise<GuestSession | null> {
  try {
    const data = await dataOf(await guestCall(`/support/guest-session/by-uid/${encodeURIComponent(uid)}`, token));
    const sessionId = textOf(data?.sessionId);
    return sessionId ? { sessionId, name: textOf(data?.name), email: textOf(data?.email) } : null;
  } catch {
    return null;
  }
}

/** Starts (or resumes) the visitor's session and writes its conversation document; throws on failure. */
export async function startGuestSession(uid: string, token: string, name: string, email: string): Promise<GuestSession> {
  const data = await dataOf(
    await guestCall('/support/guest-session', token, { method: 'POST', body: JSON.stringify({ name, email, guestUid: uid }) }),
  );
  const sessionId = textOf(data?.sessionId);
  if (!sessionId) throw new Error('no session');
  const ref = doc(GuestCollection, sessionId);
  if (data?.isNew === true) {
    await setDoc(ref, {
      sessionId,
      guestName: name,
      guestEmail: email,
      guestUid: uid,
      lastMessage: '',
      lastMessageAt: null,
      isReadByGuest: true,
      isReadBySupport: false,
      status: 'open',
      createdAt: serverTimestamp(),
    });
  } else {
    await setDoc(ref, { guestName: name, guestUid: uid, isReadByGuest: true }, { merge: true });
  }
  return { sessionId, name, email };
}

export async function sendGuestMessage(
  session: GuestSession,
  uid: string,
  token: string,
  status: ConversationStatus,
  text: string,
): Promise<void> {
  await addDoc(messagesOf('guest', session.sessionId), {
    content: text,
    senderName: session.name,
    senderRole: 'guest',
    timestamp: serverTimestamp(),
  });
  await setDoc(
    doc(GuestCollection, session.sessionId),
    {
      lastMessage: text,
      lastMessageAt: serverTimestamp(),
      isReadBySupport: false,
      guestUid: uid,
      ...(status === 'completed' ? { status: 'open' } : {}),
    },
    { merge: true },
  );
  try {
    await guestCall('/support/guest-notify', token, {
      method: 'POST',
      body: JSON.stringify({ sessionId: session.sessionId, guestName: session.name, messagePreview: preview(text) }),
    });
  } catch {
    // Notifications are best effort.
  }
}

export async function endGuestSession(sessionId: string, token: string): Promise<void> {
  try {
    await guestCall(`/support/guest-session/${encodeURIComponent(sessionId)}/end`, token, { method: 'POST' });
  } catch {
    // Ending is best effort.
  }
}

// ---- Support desk --------------------------------------------------------

export interface DeskMember {
  id: string;
  name: string;
  role: string;
  permissionCodes: string[];
}

export const isOperator = (member: DeskMember): boolean => member.role === 'super-admin' || member.role === 'super_admin';
export const holdsCode = (member: DeskMember, code: string): boolean =>
  member.permissionCodes.length === 0 || member.permissionCodes.includes(code);
export const readsDesk = (member: DeskMember): boolean =>
  isOperator(member) || holdsCode(member, 'chat_support') || holdsCode(member, 'view_customers');

/** Whether `member` may answer `conversation` (operators always; "chat_support" on their own or unclaimed ones). */
export function mayReply(member: DeskMember, conversation: SupportConversation): boolean {
  if (isOperator(member)) return true;
  if (!holdsCode(member, 'chat_support')) return false;
  return conversation.kind === 'guest' || !conversation.assignedToId || conversation.assignedToId === member.id;
}

/** What the list shows to `member`: operators all, others unclaimed and their own; none without the codes. */
export function visibleTo(member: DeskMember, conversations: SupportConversation[]): SupportConversation[] {
  if (!readsDesk(member)) return [];
  if (isOperator(member)) return conversations;
  return conversations.filter((c) => c.kind === 'guest' || !c.assignedToId || c.assignedToId === member.id);
}

export const unreadCount = (conversations: SupportConversation[]): number =>
  conversations.filter((c) => !c.isReadBySupport && c.status !== 'completed').length;

export async function selectConversation(conversation: SupportConversation): Promise<void> {
  if (conversation.isReadBySupport) return;
  await updateDoc(doc(collectionOf(conversation.kind), conversation.id), { isReadBySupport: true }).catch(() => undefined);
}

/** Adds a support member's message and marks the conversation unread for its customer. */
export async function replyTo(
  member: DeskMember,
  conversation: SupportConversation,
  text: string,
  { notify = true }: { notify?: boolean } = {},
): Promise<void> {
  const guest = conversation.kind === 'guest';
  await addDoc(messagesOf(conversation.kind, conversation.id), {
    content: text,
    senderId: member.id,
    senderName: member.name || 'Support',
    senderRole: member.role || 'support-staff',
    timestamp: serverTimestamp(),
  });
  await updateDoc(doc(collectionOf(conversation.kind), conversation.id), {
    lastMessage: text,
    lastMessageAt: serverTimestamp(),
    [customerReadField(conversation.kind)]: false,
    isReadBySupport: true,
  });
  if (notify && !guest) {
    void notifyQuietly('/support/notify', {
      senderRole: member.role,
      customerName: conversation.customerName,
      customerId: conversation.customerId,
      assignedToId: conversation.assignedToId,
      messagePreview: preview(text),
      conversationId: conversation.id,
    });
  }
}

export async function assign(conversation: SupportConversation, to: { id: string; name: string } | null): Promise<void> {
  await updateDoc(doc(OwnerCollection, conversation.id), { assignedToId: to?.id ?? null, assignedToName: to?.name ?? null });
}

export async function setStatus(member: DeskMember, conversation: SupportConversation, status: ConversationStatus): Promise<void> {
  const ref = doc(collectionOf(conversation.kind), conversation.id);
  await updateDoc(ref, { status, ...(status === 'completed' ? { completedAt: serverTimestamp() } : {}) });
  const note = status === 'onhold' ? HoldMessage : status === 'completed' ? CompletedMessage : null;
  if (!note) return;
  await addDoc(messagesOf(conversation.kind, conversation.id), {
    content: note,
    senderId: member.id,
    senderName: member.name || 'Support',
    senderRole: member.role || 'support-staff',
    timestamp: serverTimestamp(),
  });
  await updateDoc(ref, { lastMessage: note, lastMessageAt: serverTimestamp(), [customerReadField(conversation.kind)]: false });
}
