// The number of support conversations no support agent has read yet: the
// documents of "support_conversations" and "guest_conversations" whose
// isReadBySupport is false and that are not completed (as the chat desk
// counts them), kept live while `enabled`. Failures leave 0.

import { useEffect, useState } from 'react';
import { collection, onSnapshot, query, where } from '../realtime/documents';

export const SupportCollections = ['support_conversations', 'guest_conversations'] as const;

export function useUnreadSupportCount(enabled: boolean): number {
  const [counts, setCounts] = useState<Record<string, number>>({});
  useEffect(() => {
    if (!enabled) {
      setCounts({});
      return undefined;
    }
    const stops = SupportCollections.map((name) =>
      onSnapshot(
        query(collection(name), where('isReadBySupport', '==', false)),
        (snapshot) => setCounts((current) => ({ ...current, [name]: countOpen(snapshot.docs) })),
        () => setCounts((current) => ({ ...current, [name]: 0 })),
      ),
    );
    return () => stops.forEach((stop) => stop());
  }, [enabled]);
  return Object.values(counts).reduce((sum, n) => sum + n, 0);
}

export function countOpen(docs: readonly { data(): Record<string, unknown> | undefined }[]): number {
  return docs.filter((doc) => doc.data()?.status !== 'completed').length;
}

export function supportBadgeText(count: number): string {
  return count > 99 ? '99+' : String(count);
}
