// TeamChatSession: the live state of the team-chat view for the signed-in
// user. Nothing is read or written until the store speaks for that user.
// The conversation list and the open thread are live queries retried after
// a failure (the n-th time after n seconds, at most five times); presence
// is written every 25 s and the whole presence collection watched, the
// online test re-evaluated every 15 s. The thread holds the newest page of
// messages; earlier pages load on request.

import { useCallback, useEffect, useMemo, useState } from 'react';
import { millisOf } from '../../core/chat/chat-values';
import { useStoreIdentity } from '../../core/chat/use-store-identity';
import {
  collection,
  doc,
  limit,
  onSnapshot,
  orderBy,
  query,
  serverTimestamp,
  setDoc,
  where,
  type Unsubscribe,
} from '../../core/realtime/documents';
import {
  ClockRefreshMs,
  Conversations,
  HeartbeatMs,
  MaxRetries,
  MessagePage,
  OnlineWindowMs,
  Presence,
  markRead,
  messagesOf,
  readTeamConversation,
  readTeamMessage,
  type TeamConversation,
  type TeamMessage,
} from './team-documents';

/** Whether a user last seen at `seenAt` is online at `now`. */
export function isOnlineAt(seenAt: number | null, now: number): boolean {
  return seenAt !== null && now - seenAt < OnlineWindowMs;
}

/** Runs a live query, starting it again after failures: the n-th time after n seconds, at most MaxRetries times. */
function retrying(start: (onError: () => void, onSuccess: () => void) => Unsubscribe, onGiveUp: () => void): Unsubscribe {
  let attempts = 0;
  let stop: Unsubscribe | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let ended = false;
  const run = () => {
    stop = start(
      () => {
        stop?.();
        stop = null;
        if (ended) return;
        if (attempts >= MaxRetries) {
          onGiveUp();
          return;
        }
        attempts += 1;
        timer = setTimeout(run, attempts * 1000);
      },
      () => {
        attempts = 0;
      },
    );
  };
  run();
  return () => {
    ended = true;
    if (timer) clearTimeout(timer);
    stop?.();
  };
}

export function useTeamChat(userId: string) {
  const identity = useStoreIdentity();
  const ready = userId !== '' && identity?.uid === userId && !identity.isAnonymous;
  const [conversations, setConversations] = useState<TeamConversation[]>([]);
  const [listLoading, setListLoading] = useState(true);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [messages, setMessages] = useState<TeamMessage[]>([]);
  const [messagesLoading, setMessagesLoading] = useState(false);
  const [pageSize, setPageSize] = useState(MessagePage);
  const [hasEarlier, setHasEarlier] = useState(false);
  const [presence, setPresence] = useState<Record<string, number>>({});
  const [now, setNow] = useState(() => Date.now());
  const [threadKey, setThreadKey] = useState(0);

  useEffect(() => {
    if (!ready) {
      setConversations([]);
      setListLoading(true);
      return undefined;
    }
    return retrying(
      (onError, onSuccess) =>
        onSnapshot(
          query(collection(Conversations), where('participantIds', 'array-contains', userId)),
          (snapshot) => {
            onSuccess();
            const list = snapshot.docs.map((d) => readTeamConversation(d.id, d.data()));
            list.sort((a, b) => (millisOf(b.lastMessageAt) ?? 0) - (millisOf(a.lastMessageAt) ?? 0));
            setConversations(list);
            setListLoading(false);
          },
          () => {
            setListLoading(false);
            onError();
          },
        ),
      () => undefined,
    );
  }, [ready, userId]);

  useEffect(() => {
    setMessages([]);
    if (!ready || !selectedId) {
      setMessagesLoading(false);
      return undefined;
    }
    setMessagesLoading(true);
    return retrying(
      (onError, onSuccess) =>
        onSnapshot(
          query(messagesOf(selectedId), orderBy('createdAt', 'desc'), limit(pageSize + 1)),
          (snapshot) => {
            onSuccess();
            const page = snapshot.docs.map((d) => readTeamMessage(d.id, d.data()));
            setHasEarlier(page.length > pageSize);
            setMessages(page.slice(0, pageSize).reverse());
            setMessagesLoading(false);
          },
          () => {
            setMessages([]);
            setMessagesLoading(false);
            onError();
          },
        ),
      () => undefined,
    );
  }, [ready, selectedId, pageSize, threadKey]);

  useEffect(() => {
    if (!ready) return undefined;
    const beat = () => void setDoc(doc(Presence, userId), { lastSeenAt: serverTimestamp() }, { merge: true }).catch(() => undefined);
    beat();
    const heartbeat = setInterval(beat, HeartbeatMs);
    const clock = setInterval(() => setNow(Date.now()), ClockRefreshMs);
    const stop = onSnapshot(
      collection(Presence),
      (snapshot) => {
        const seen: Record<string, number> = {};
        for (const d of snapshot.docs) {
          const at = millisOf(d.data().lastSeenAt);
          if (at !== null) seen[d.id] = at;
        }
        setPresence(seen);
      },
      () => undefined,
    );
    return () => {
      clearInterval(heartbeat);
      clearInterval(clock);
      stop();
    };
  }, [ready, userId]);

  const isOnline = useCallback((id: string) => isOnlineAt(presence[id] ?? null, now), [presence, now]);

  const selectConversation = useCallback(
    (id: string | null) => {
      setSelectedId(id);
      setPageSize(MessagePage);
      setThreadKey((k) => k + 1);
      if (id && ready) void markRead(id, userId).catch(() => undefined);
    },
    [ready, userId],
  );

  const loadEarlier = useCallback(() => setPageSize((n) => n + MessagePage), []);
  const selected = useMemo(() => conversations.find((c) => c.id === selectedId) ?? null, [conversations, selectedId]);

  return {
    ready,
    loading: !ready || listLoading,
    conversations,
    selectedId,
    selected,
    messages,
    messagesLoading,
    hasEarlier,
    loadEarlier,
    isOnline,
    selectConversation,
  };
}
