// Team chat documents of the realtime store and the writes on them:
// conversations in "internal_chat_conversations" (messages in their
// "messages" sub-collection) and presence in "internal_chat_presence". Files
// go to the service's team-chat attachments, which only the conversation's
// participants can fetch.

import { ApiTransport, ApiUpload } from '../../core/api/transport';
import { ApiErrorText } from '../../core/api/error-text';
import { textOf } from '../../core/chat/chat-values';
import {
  addDoc,
  arrayRemove,
  arrayUnion,
  collection,
  deleteDoc,
  doc,
  getDocs,
  serverTimestamp,
  updateDoc,
  type DocumentData,
} from '../../core/realtime/documents';

export const Conversations = 'internal_chat_conversations';
export const Presence = 'internal_chat_presence';
export const HeartbeatMs = 25_000;
export const OnlineWindowMs = 60_000;
export const ClockRefreshMs = 15_000;
export const MaxRetries = 5;
export const MessagePage = 50;

export interface TeamConversation {
  id: string;
  type: 'direct' | 'group';
  name: string | null;
  participantIds: string[];
  participantNames: Record<string, string>;
  participantAvatars: Record<string, string | null>;
  createdBy: string;
  lastMessage: string;
  lastMessageAt: unknown;
  lastSenderId: string | null;
  readBy: string[];
}

export interface TeamMessage {
  id: string;
  senderId: string;
  senderName: string;
  text: string;
  attachmentUrl?: string;
  attachmentType?: 'image' | 'file';
  attachmentName?: string;
  reactions: Record<string, string[]>;
  replyToId?: string;
  replyToSenderName?: string;
  replyToText?: string;
  createdAt: unknown;
}

export interface Coworker {
  id: string;
  fullName: string;
  email: string;
  avatarUrl: string | null;
  designation: string | null;
  isAdmin: boolean;
}

const strings = (value: unknown): string[] => (Array.isArray(value) ? value.map(textOf).filter((v) => v !== '') : []);
function stringMap(value: unknown): Record<string, string> {
  if (!value || typeof value !== 'object') return {};
  return Object.fromEntries(Object.entries(value as Record<string, unknown>).map(([k, v]) => [k, textOf(v)]));
}

export function readTeamConversation(id: string, data: DocumentData): TeamConversation {
  const avatars: Record<string, string | null> = {};
  if (data.participantAvatars && typeof data.participantAvatars === 'object') {
    for (const [k, v] of Object.entries(data.participantAvatars as Record<string, unknown>)) avatars[k] = typeof v === 'string' && v ? v : null;
  }
  return {
    id,
    type: data.type === 'group' ? 'group' : 'direct',
    name: typeof data.name === 'string' ? data.name : null,
    participantIds: strings(data.participantIds),
    participantNames: stringMap(data.participantNames),
    participantAvatars: avatars,
    createdBy: textOf(data.createdBy),
    lastMessage: textOf(data.lastMessage),
    lastMessageAt: data.lastMessageAt,
    lastSenderId: textOf(data.lastSenderId) || null,
    readBy: strings(data.readBy),
  };
}

export function readTeamMessage(id: string, data: DocumentData): TeamMessage {
  const reactions: Record<string, string[]> = {};
  if (data.reactions && typeof data.reactions === 'object') {
    for (const [emoji, users] of Object.entries(data.reactions as Record<string, unknown>)) reactions[emoji] = strings(users);
  }
  const type = data.attachmentType === 'image' || data.attachmentType === 'file' ? data.attachmentType : undefined;
  return {
    id,
    senderId: textOf(data.senderId),
    senderName: textOf(data.senderName),
    text: textOf(data.text),
    attachmentUrl: textOf(data.attachmentUrl) || undefined,
    attachmentType: type,
    attachmentName: textOf(data.attachmentName) || undefined,
    reactions,
    replyToId: textOf(data.replyToId) || undefined,
    replyToSenderName: textOf(data.replyToSenderName) || undefined,
    replyToText: textOf(data.replyToText) || undefined,
    createdAt: data.createdAt ?? null,
  };
}

/** A group's name, else "Group"; for a direct chat the other participant's name, else "Unknown". */
export function displayName(conversation: TeamConversation, me: string): string {
  if (conversation.type === 'group') return conversation.name || 'Group';
  const other = conversation.participantIds.find((id) => id !== me);
  return (other && conversation.participantNames[other]) || 'Unknown';
}

export function isUnread(conversation: TeamConversation, me: string): boolean {
  return conversation.lastSenderId !== null && conversation.lastSenderId !== me && !conversation.readBy.includes(me);
}

/** The text a reply banner or quote shows: the text, else "Photo" for an image, else "Attachment". */
export function quoteOf(message: TeamMessage): string {
  if (message.text) return message.text;
  return message.attachmentType === 'image' ? 'Photo' : 'Attachment';
}

export function previewOf(text: string, attachment: { type: 'image' | 'file'; name: string } | null): string {
  if (text) return text;
  if (attachment?.type === 'image') return '📷 Photo';
  return `📎 ${attachment?.name ?? ''}`;
}

export const messagesOf = (conversationId: string) => collection(Conversations, conversationId, 'messages');

export interface Attachment {
  url: string;
  type: 'image' | 'file';
  name: string;
}

/** Sends `file` to the conversation's attachments; throws with the service's message on refusal. */
export async function uploadAttachment(conversationId: string, file: File): Promise<Attachment> {
  let response: Response;
  try {
    response = await ApiUpload(`/admin/internal-chat/attachments?conversationId=${encodeURIComponent(conversationId)}`, file);
  } catch {
    throw new Error('File upload failed');
  }
  const body: unknown = await response.json().catch(() => null);
  const data = body && typeof body === 'object' && 'data' in body ? (body as { data?: { url?: unknown } }).data : undefined;
  const url = textOf(data?.url);
  if (!response.ok || !url) throw new Error(ApiErrorText(body, 'File upload failed'));
  return { url, type: file.type.startsWith('image/') ? 'image' : 'file', name: file.name };
}

export interface Sender {
  id: string;
  name: string;
}

/** Adds the message, updates the conversation's preview and tells the others. */
export async function sendTeamMessage(
  sender: Sender,
  conversation: TeamConversation,
  text: string,
  attachment: Attachment | null,
  replyTo: TeamMessage | null,
): Promise<void> {
  const trimmed = text.trim();
  await addDoc(messagesOf(conversation.id), {
    senderId: sender.id,
    senderName: sender.name,
    text: trimmed,
    ...(attachment ? { attachmentUrl: attachment.url, attachmentType: attachment.type, attachmentName: attachment.name } : {}),
    ...(replyTo
      ? { replyToId: replyTo.id, replyToSenderName: replyTo.senderName, replyToText: Array.from(replyTo.text).slice(0, 120).join('') }
      : {}),
    createdAt: serverTimestamp(),
  });
  const preview = previewOf(trimmed, attachment);
  await updateDoc(doc(Conversations, conversation.id), {
    lastMessage: preview,
    lastMessageAt: serverTimestamp(),
    lastSenderId: sender.id,
    readBy: [sender.id],
  });
  const recipients = conversation.participantIds.filter((id) => id !== sender.id);
  if (recipients.length === 0) return;
  try {
    await ApiTransport('/admin/internal-chat/notify', {
      method: 'POST',
      body: JSON.stringify({
        recipientIds: recipients,
        senderName: sender.name,
        messagePreview: Array.from(preview).slice(0, 100).join(''),
        conversationId: conversation.id,
        conversationName: conversation.type === 'group' ? conversation.name ?? undefined : undefined,
      }),
    });
  } catch {
    // Notifications are best effort.
  }
}

export const markRead = (conversationId: string, me: string) =>
  updateDoc(doc(Conversations, conversationId), { readBy: arrayUnion(me) });

export async function toggleReaction(conversationId: string, message: TeamMessage, emoji: string, me: string): Promise<void> {
  const mine = (message.reactions[emoji] ?? []).includes(me);
  await updateDoc(doc(Conversations, conversationId, 'messages', message.id), {
    [`reactions.${emoji}`]: mine ? arrayRemove(me) : arrayUnion(me),
  });
}

export const deleteTeamMessage = (conversationId: string, messageId: string) =>
  deleteDoc(doc(Conversations, conversationId, 'messages', messageId));

export async function deleteTeamConversation(conversationId: string): Promise<void> {
  const messages = await getDocs(messagesOf(conversationId));
  for (const message of messages.docs) await deleteDoc(message.ref);
  await deleteDoc(doc(Conversations, conversationId));
}

export async function createDirect(me: Sender, coworker: Coworker): Promise<string> {
  const created = await addDoc(collection(Conversations), {
    type: 'direct',
    name: null,
    participantIds: [me.id, coworker.id],
    participantNames: { [me.id]: me.name, [coworker.id]: coworker.fullName },
    participantAvatars: { [coworker.id]: coworker.avatarUrl ?? null },
    createdBy: me.id,
    lastMessage: '',
    lastMessageAt: serverTimestamp(),
    lastSenderId: null,
    readBy: [me.id],
    createdAt: serverTimestamp(),
  });
  return created.id;
}

export async function createGroup(me: Sender, name: string, members: Coworker[]): Promise<string> {
  const created = await addDoc(collection(Conversations), {
    type: 'group',
    name: name.trim(),
    participantIds: [me.id, ...members.map((m) => m.id)],
    participantNames: Object.fromEntries([[me.id, me.name], ...members.map((m) => [m.id, m.fullName])]),
    participantAvatars: Object.fromEntries(members.map((m) => [m.id, m.avatarUrl ?? null])),
    createdBy: me.id,
    lastMessage: 'Group created',
    lastMessageAt: serverTimestamp(),
    lastSenderId: null,
    readBy: [me.id],
    createdAt: serverTimestamp(),
  });
  return created.id;
}

/** The co-workers of "/admin/internal-chat/directory"; empty on any failure. */
export async function loadDirectory(): Promise<Coworker[]> {
  try {
    const response = await ApiTransport('/admin/internal-chat/directory');
    if (!response.ok) return [];
    const body: unknown = await response.json();
    const rows = body && typeof body === 'object' && Array.isArray((body as { data?: unknown }).data) ? (body as { data: unknown[] }).data : [];
    return rows
      .filter((r): r is Record<string, unknown> => Boolean(r) && typeof r === 'object')
      .map((r) => ({
        id: textOf(r.id),
        fullName: textOf(r.fullName),
        email: textOf(r.email),
        avatarUrl: typeof r.avatarUrl === 'string' && r.avatarUrl ? r.avatarUrl : null,
        designation: typeof r.designation === 'string' && r.designation ? r.designation : null,
        isAdmin: r.isAdmin === true,
      }))
      .filter((c) => c.id !== '');
  } catch {
    return [];
  }
}

/** Whether the service's team-chat attachment route holds `url` (fetched with the token, not shown directly). */
export const isPrivateAttachment = (url: string): boolean => url.startsWith('/admin/internal-chat/attachments/');

/** The file behind a private attachment as an object address; null on failure. */
export async function attachmentObjectUrl(url: string): Promise<string | null> {
  try {
    const response = await ApiTransport(url, { skipContentType: true });
    if (!response.ok) return null;
    return URL.createObjectURL(await response.blob());
  } catch {
    return null;
  }
}
