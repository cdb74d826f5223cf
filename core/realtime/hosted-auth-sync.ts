// HostedAuthSync: keeps the hosted identity in step with the app user. At
// start a client without an identity, or with an anonymous one, signs in
// anonymously; while an app user
// is signed in, every identity change is checked, and an identity other than
// the user's id is replaced by signing in with the custom token that GET
// "/user/firebase-token" issues. All errors are ignored.

import { ApiTransport } from '../api/transport';
import { isRecord } from '../storage/keys';
import { hostedIdentity, type HostedIdentity } from './hosted-identity';

/** The custom token of the signed-in app user (`data.firebaseToken`), or null. */
export async function fetchCustomToken(): Promise<string | null> {
  try {
    const response = await ApiTransport('/user/firebase-token');
    if (!response.ok) return null;
    const body: unknown = await response.json();
    const token = isRecord(body) && isRecord(body.data) ? body.data.firebaseToken : undefined;
    return typeof token === 'string' && token ? token : null;
  } catch {
    return null;
  }
}

export class HostedAuthSync {
  constructor(
    private readonly identity: HostedIdentity = hostedIdentity,
    private readonly customToken: () => Promise<string | null> = fetchCustomToken,
  ) {}

  /**
   * Restores the identity and signs in anonymously when there is none; a
   * restored anonymous identity is renewed, since its token may have expired.
   */
  async start(): Promise<void> {
    await this.identity.start();
    await this.identity.whenIdle();
    const current = this.identity.current;
    if (current === null || current.isAnonymous) await this.identity.signInAnonymously();
  }

  /**
   * Follows the app user `userId` until the returned function is called. One
   * custom-token attempt is made per identity seen, so an answer for another
   * id cannot start a loop.
   */
  follow(userId: string): () => void {
    let active = true;
    const tried = new Set<string>();
    const check = async () => {
      await this.identity.whenIdle();
      const seen = this.identity.current?.uid ?? '';
      if (!active || seen === userId || tried.has(seen)) return;
      tried.add(seen);
      const token = await this.customToken();
      if (active && token) await this.identity.signInWithCustomToken(token);
    };
    const unsubscribe = this.identity.onIdentityChanged(() => {
      void check().catch(() => undefined);
    });
    return () => {
      active = false;
      unsubscribe();
    };
  }
}

/** The sync of the shared identity. */
export const hostedAuthSync = new HostedAuthSync();
