// HostedIdentity: the client's one identity with the hosted realtime service.
// A visitor gets an anonymous identity whose credential is kept in IndexedDB,
// which clearing local storage (sign-out, any 401) leaves alone; presenting
// the kept token renews it for the same visitor id, so that id survives
// restarts. A signed-in app user gets an identity from a custom token the
// REST service issues. Listeners hear the identity
// once it is known at start and after every sign-in. Every failure of this
// layer resolves to null and leaves the current identity as it was.

import { apiAddress } from '../api/transport';
import { isRecord } from '../storage/keys';

export interface Identity {
  uid: string;
  token: string;
  isAnonymous: boolean;
}

export type IdentityListener = (identity: Identity | null) => void;

interface KeptCredential {
  uid: string;
  token: string;
}

/** Where the anonymous credential survives restarts. */
export interface IdentityVault {
  load(): Promise<KeptCredential | null>;
  save(credential: KeptCredential): Promise<void>;
}

const DB_NAME = 'talvora-identity';
const DB_STORE = 'identity';
const ANONYMOUS_KEY = 'anonymous';

function request<T>(run: () => IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    const pending = run();
    pending.onsuccess = () => resolve(pending.result);
    pending.onerror = () => reject(pending.error);
  });
}

function openDatabase(factory: IDBFactory): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const opening = factory.open(DB_NAME, 1);
    opening.onupgradeneeded = () => opening.result.createObjectStore(DB_STORE);
    opening.onsuccess = () => resolve(opening.result);
    opening.onerror = () => reject(opening.error);
  });
}

function readCredential(value: unknown): KeptCredential | null {
  if (!isRecord(value) || typeof value.uid !== 'string' || typeof value.token !== 'string') return null;
  return value.uid && value.token ? { uid: value.uid, token: value.token } : null;
}

/** The vault in the web view's IndexedDB; reads that fail give null, writes that fail are dropped. */
export function indexedDbVault(factory: IDBFactory): IdentityVault {
  const withStore = async <T>(mode: IDBTransactionMode, run: (store: IDBObjectStore) => IDBRequest<T>) => {
    const db = await openDatabase(factory);
    try {
      return await request(() => run(db.transaction(DB_STORE, mode).objectStore(DB_STORE)));
    } finally {
      db.close();
    }
  };
  return {
    load: async () => {
      try {
        return readCredential(await withStore('readonly', (store) => store.get(ANONYMOUS_KEY)));
      } catch {
        return null;
      }
    },
    save: async (credential) => {
      try {
        await withStore('readwrite', (store) => store.put(credential, ANONYMOUS_KEY));
      } catch {
        // The identity still holds for this page.
      }
    },
  };
}

/** A vault that lives as long as the page (where IndexedDB is missing). */
export function memoryVault(): IdentityVault {
  let kept: KeptCredential | null = null;
  return {
    load: async () => kept,
    save: async (credential) => {
      kept = { ...credential };
    },
  };
}

let pageVault: IdentityVault | undefined;

function defaultVault(): IdentityVault {
  if (typeof indexedDB !== 'undefined') return indexedDbVault(indexedDB);
  pageVault ??= memoryVault();
  return pageVault;
}

/**
 * Posts to the identity endpoints without the app's bearer token or branch
 * header; a refusal here must not end the app session, so ApiTransport's 401
 * rule does not apply. Answers {uid, token} in `data`.
 */
async function postIdentity(path: string, body: unknown): Promise<KeptCredential | null> {
  try {
    const response = await fetch(apiAddress(path), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body),
    });
    if (!response.ok) return null;
    const answer: unknown = await response.json();
    return readCredential(isRecord(answer) && isRecord(answer.data) ? answer.data : answer);
  } catch {
    return null;
  }
}

export class HostedIdentity {
  private identity: Identity | null = null;
  private readonly listeners = new Set<IdentityListener>();
  private started: Promise<void> | undefined;
  private known = false;
  /** Raised by every sign-in; an answer to an older one is dropped. */
  private attempt = 0;
  private readonly inFlight = new Set<Promise<unknown>>();
  private renewing: Promise<KeptCredential | null> | undefined;

  constructor(private readonly vault: IdentityVault = defaultVault()) {}

  /** The current identity, or null before start and when none was ever obtained. */
  get current(): Identity | null {
    return this.identity;
  }

  /** Restores the kept anonymous identity, once; listeners hear the outcome. */
  start(): Promise<void> {
    this.started ??= this.vault.load().then((kept) => {
      if (kept && this.identity === null) this.identity = { ...kept, isAnonymous: true };
      this.known = true;
      this.notify();
    });
    return this.started;
  }

  /**
   * Calls listener with the identity once it is known (at once, asynchronously,
   * after start) and after every change. Returns the unsubscribe function.
   */
  onIdentityChanged(listener: IdentityListener): () => void {
    this.listeners.add(listener);
    if (this.known) {
      queueMicrotask(() => {
        if (this.listeners.has(listener)) listener(this.identity);
      });
    }
    return () => {
      this.listeners.delete(listener);
    };
  }

  /** Resolves when no sign-in is in flight. */
  async whenIdle(): Promise<void> {
    while (this.inFlight.size > 0) await Promise.allSettled([...this.inFlight]);
  }

  /**
   * Signs in as the kept anonymous visitor with a renewed token, or as a new
   * visitor when none is kept. When the renewal fails the kept credential is
   * used as it is.
   */
  signInAnonymously(): Promise<Identity | null> {
    const attempt = ++this.attempt;
    return this.track(async () => {
      await this.start();
      const credential = await this.renewAnonymous();
      return credential ? this.adopt(attempt, { ...credential, isAnonymous: true }) : null;
    });
  }

  /** Signs in with a custom token issued by the REST service. */
  signInWithCustomToken(customToken: string): Promise<Identity | null> {
    if (!customToken) return Promise.resolve(null);
    const attempt = ++this.attempt;
    return this.track(async () => {
      await this.start();
      const credential = await postIdentity('/realtime/identity/session', { customToken });
      return credential ? this.adopt(attempt, { ...credential, isAnonymous: false }) : null;
    });
  }

  /** One renewal at a time, so sign-ins made together cannot create two visitors. */
  private renewAnonymous(): Promise<KeptCredential | null> {
    this.renewing ??= (async () => {
      const kept = await this.vault.load();
      const fresh = await postIdentity('/realtime/identity/anonymous', kept ? { token: kept.token } : {});
      if (!fresh) return kept;
      await this.vault.save(fresh);
      return fresh;
    })().finally(() => {
      this.renewing = undefined;
    });
    return this.renewing;
  }

  private adopt(attempt: number, identity: Identity): Identity | null {
    if (attempt !== this.attempt) return null;
    this.identity = identity;
    this.notify();
    return identity;
  }

  private track<T>(run: () => Promise<T>): Promise<T | null> {
    const running = run().catch(() => null);
    this.inFlight.add(running);
    void running.finally(() => this.inFlight.delete(running));
    return running;
  }

  private notify(): void {
    for (const listener of [...this.listeners]) {
      try {
        listener(this.identity);
      } catch {
        // A listener's failure does not stop the others.
      }
    }
  }
}

/** The identity the whole interface shares. */
export const hostedIdentity = new HostedIdentity();
