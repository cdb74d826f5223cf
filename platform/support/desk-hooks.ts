// The live data of the support desk views: the conversations of one kind
// (newest message first, as far as the member may see them), the messages
// of the chosen one, the desk member from the signed-in user, and the
// platform team list.

import { useEffect, useMemo, useState } from 'react';
import { ApiTransport } from '../../core/api/transport';
import { textOf } from '../../core/chat/chat-values';
import { useStoreIdentity } from '../../core/chat/use-store-identity';
import { collection, onSnapshot, orderBy, query } from '../../core/realtime/documents';
import { useAppSelector } from '../../core/store/hooks';
import {
  collectionOf,
  messagesOf,
  readConversation,
  readMessage,
  readsDesk,
  visibleTo,
  type ChatMessage,
  type DeskKind,
  type DeskMember,
  type SupportConversation,
} from './support-documents';

/** The signed-in support member, and whether the store speaks for them yet. */
export function useDeskMember(): { member: DeskMember; ready: boolean } {
  const user = useAppSelector((state) => state.auth.user);
  const identity = useStoreIdentity();
  const member = useMemo<DeskMember>(
    () => ({
      id: user?.id === undefined || user?.id === null ? '' : String(user.id),
      name: user?.name ?? '',
      role: user?.role ?? '',
      permissionCodes: Array.isArray(user?.permissionCodes) ? user.permissionCodes : [],
    }),
    [user?.id, user?.name, user?.role, user?.permissionCodes],
  );
  const ready = member.id !== '' && identity?.uid === member.id && !identity.isAnonymous;
  return { member, ready };
}

export function useDeskConversations(kind: DeskKind, member: DeskMember, ready: boolean) {
  const [all, setAll] = useState<SupportConversation[]>([]);
  const [loading, setLoading] = useState(true);
  const allowed = ready && readsDesk(member);
  useEffect(() => {
    if (!allowed) {
      setAll([]);
      setLoading(!ready);
      return undefined;
    }
    setLoading(true);
    return onSnapshot(
      query(collection(collectionOf(kind)), orderBy('lastMessageAt', 'desc')),
      (snapshot) => {
        setAll(snapshot.docs.map((d) => readConversation(d.id, d.data(), kind)));
        setLoading(false);
      },
      () => setLoading(false),
    );
  }, [kind, allowed, ready]);
  const conversations = useMemo(() => visibleTo(member, all), [member, all]);
  return { conversations, loading };
}

export function useDeskMessages(kind: DeskKind, id: string | null, ready: boolean) {
  const [messages, setMessages] = useState<ChatMessage[]>([]);
  useEffect(() => {
    setMessages([]);
    if (!id || !ready) return undefined;
    return onSnapshot(
      query(messagesOf(kind, id), orderBy('timestamp', 'asc')),
      (snapshot) => setMessages(snapshot.docs.map((d) => readMessage(d.id, d.data()))),
      () => undefined,
    );
  }, [kind, id, ready]);
  return messages;
}

export interface TeamMember {
  id: string;
  name: string;
}

let teamCache: TeamMember[] | null = null;

/** The platform team, loaded once per page when not loaded; a failure leaves it empty. */
export function useSupportTeam(): TeamMember[] {
  const [team, setTeam] = useState<TeamMember[]>(teamCache ?? []);
  useEffect(() => {
    if (teamCache) return;
    let live = true;
    void (async () => {
      try {
        const response = await ApiTransport('/support/team');
        if (!response.ok) return;
        const body: unknown = await response.json();
        const rows = body && typeof body === 'object' && Array.isArray((body as { data?: unknown }).data) ? (body as { data: unknown[] }).data : [];
        const list = rows
          .filter((r): r is Record<string, unknown> => Boolean(r) && typeof r === 'object')
          .map((r) => ({ id: textOf(r.id), name: textOf(r.name) }))
          .filter((r) => r.id !== '');
        teamCache = list;
        if (live) setTeam(list);
      } catch {
        // The menu stays empty.
      }
    })();
    return () => {
      live = false;
    };
  }, []);
  return team;
}
