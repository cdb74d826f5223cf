// The realtime document store client: documents and live queries of the
// service's store over one WebSocket per page,
// "<ApiBaseUrl as ws(s)>/realtime?identity=<identity token>", opened under
// the hosted identity (core/realtime/hosted-identity.ts) once there is one.
// Writes, reads and live queries wait for the socket; a dropped socket is
// opened again after a growing delay (an expired identity token is renewed
// first) and every live query is started again, its listener hearing only
// what changed meanwhile. A write in flight when the socket drops fails with
// the code "unavailable". When the identity becomes another user or
// visitor, the socket is opened again under it.
//
// Values: Timestamp for time stamps (server time stamps included); the
// sentinels serverTimestamp(), arrayUnion(), arrayRemove() and deleteField()
// in writes. Fields holding undefined are left out.

import { ApiBaseUrl } from '../api/base-url';
import { isRecord } from '../storage/keys';
import { fetchCustomToken } from './hosted-auth-sync';
import { hostedIdentity, type HostedIdentity } from './hosted-identity';
import { reconnectDelay } from './push-client';

export type DocumentData = Record<string, unknown>;
export type WhereOperator =
  | '=='
  | '!='
  | '<'
  | '<='
  | '>'
  | '>='
  | 'array-contains'
  | 'array-contains-any'
  | 'in'
  | 'not-in';
export type Unsubscribe = () => void;

/** A failure of the store: `code` is "permission-denied", "not-found", "invalid-argument", "unavailable", ... */
export class RealtimeError extends Error {
  constructor(
    readonly code: string,
    message: string,
  ) {
    super(message);
    this.name = 'RealtimeError';
  }
}

/** A point in time, to the millisecond as the service keeps it. */
export class Timestamp {
  constructor(
    readonly seconds: number,
    readonly nanoseconds: number,
  ) {}

  static fromMillis(milliseconds: number): Timestamp {
    const seconds = Math.floor(milliseconds / 1000);
    return new Timestamp(seconds, Math.round((milliseconds - seconds * 1000) * 1e6));
  }
  static fromDate(date: Date): Timestamp {
    return Timestamp.fromMillis(date.getTime());
  }
  static now(): Timestamp {
    return Timestamp.fromMillis(Date.now());
  }

  toMillis(): number {
    return this.seconds * 1000 + Math.floor(this.nanoseconds / 1e6);
  }
  toDate(): Date {
    return new Date(this.toMillis());
  }
  isEqual(other: Timestamp): boolean {
    return other.seconds === this.seconds && other.nanoseconds === this.nanoseconds;
  }
  valueOf(): string {
    return String(this.toMillis()).padStart(16, '0');
  }
}

type FieldValueKind = 'serverTimestamp' | 'arrayUnion' | 'arrayRemove' | 'delete';

/** A write sentinel; made by serverTimestamp(), arrayUnion(), arrayRemove() and deleteField(). */
export class FieldValue {
  private constructor(
    readonly kind: FieldValueKind,
    readonly elements: readonly unknown[] = [],
  ) {}
  /** @internal */
  static make(kind: FieldValueKind, elements: readonly unknown[] = []): FieldValue {
    return new FieldValue(kind, elements);
  }
}

export const serverTimestamp = (): FieldValue => FieldValue.make('serverTimestamp');
export const arrayUnion = (...elements: unknown[]): FieldValue => FieldValue.make('arrayUnion', elements);
export const arrayRemove = (...elements: unknown[]): FieldValue => FieldValue.make('arrayRemove', elements);
export const deleteField = (): FieldValue => FieldValue.make('delete');

/** A value as the service takes it. */
export function encodeValue(value: unknown): unknown {
  if (value instanceof Timestamp) return { $timestamp: value.toDate().toISOString() };
  if (value instanceof Date) return { $timestamp: value.toISOString() };
  if (value instanceof FieldValue) {
    switch (value.kind) {
      case 'serverTimestamp':
        return { $serverTimestamp: true };
      case 'delete':
        return { $delete: true };
      case 'arrayUnion':
        return { $arrayUnion: value.elements.map(encodeValue) };
      case 'arrayRemove':
        return { $arrayRemove: value.elements.map(encodeValue) };
    }
  }
  if (Array.isArray(value)) return value.map(encodeValue);
  if (isRecord(value)) {
    const out: Record<string, unknown> = {};
    for (const [key, field] of Object.entries(value)) if (field !== undefined) out[key] = encodeValue(field);
    return out;
  }
  return value;
}

/** A value as the service sent it, time stamps as Timestamp. */
export function decodeValue(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(decodeValue);
  if (!isRecord(value)) return value;
  const keys = Object.keys(value);
  if (keys.length === 1 && keys[0] === '$timestamp' && typeof value.$timestamp === 'string') {
    const millis = Date.parse(value.$timestamp);
    if (!Number.isNaN(millis)) return Timestamp.fromMillis(millis);
  }
  const out: Record<string, unknown> = {};
  for (const key of keys) out[key] = decodeValue(value[key]);
  return out;
}

function joinPath(base: string, segments: string[]): string {
  return [base, ...segments].filter((s) => s !== '').join('/');
}

function segmentsOf(path: string): string[] {
  return path.split('/').filter((s) => s !== '');
}

export class DocumentReference {
  readonly type = 'document';
  constructor(
    readonly store: DocumentStore,
    readonly path: string,
  ) {}
  get id(): string {
    return segmentsOf(this.path).at(-1) ?? '';
  }
  get parent(): CollectionReference {
    return new CollectionReference(this.store, segmentsOf(this.path).slice(0, -1).join('/'));
  }
}

export class CollectionReference {
  readonly type = 'collection';
  constructor(
    readonly store: DocumentStore,
    readonly path: string,
  ) {}
  get id(): string {
    return segmentsOf(this.path).at(-1) ?? '';
  }
}

export type QueryConstraint =
  | { kind: 'where'; field: string; op: WhereOperator; value: unknown }
  | { kind: 'orderBy'; field: string; direction: 'asc' | 'desc' }
  | { kind: 'limit'; count: number };

export class Query {
  readonly type = 'query';
  constructor(
    readonly collection: CollectionReference,
    readonly constraints: readonly QueryConstraint[],
  ) {}
  get store(): DocumentStore {
    return this.collection.store;
  }
}

export const where = (field: string, op: WhereOperator, value: unknown): QueryConstraint => ({ kind: 'where', field, op, value });
export const orderBy = (field: string, direction: 'asc' | 'desc' = 'asc'): QueryConstraint => ({ kind: 'orderBy', field, direction });
export const limit = (count: number): QueryConstraint => ({ kind: 'limit', count });

export function query(base: CollectionReference | Query, ...constraints: QueryConstraint[]): Query {
  return base instanceof Query
    ? new Query(base.collection, [...base.constraints, ...constraints])
    : new Query(base, constraints);
}

export interface DocumentSnapshot {
  readonly id: string;
  readonly ref: DocumentReference;
  exists(): boolean;
  data(): DocumentData | undefined;
  /** The value at a dotted field path. */
  get(field: string): unknown;
}

export interface QueryDocumentSnapshot extends DocumentSnapshot {
  data(): DocumentData;
}

export interface DocumentChange {
  readonly type: 'added' | 'modified' | 'removed';
  readonly doc: QueryDocumentSnapshot;
  /** Index before this change (-1 for added), with the changes before it applied. */
  readonly oldIndex: number;
  /** Index after this change (-1 for removed). */
  readonly newIndex: number;
}

export interface QuerySnapshot {
  readonly docs: QueryDocumentSnapshot[];
  readonly size: number;
  readonly empty: boolean;
  forEach(callback: (doc: QueryDocumentSnapshot) => void): void;
  docChanges(): DocumentChange[];
}

/** The part of a WebSocket the store uses. */
export interface DocumentSocket {
  onopen: ((event: Event) => void) | null;
  onmessage: ((event: MessageEvent) => void) | null;
  onerror: ((event: Event) => void) | null;
  onclose: ((event: CloseEvent) => void) | null;
  send(data: string): void;
  close(): void;
}
export type DocumentSocketFactory = (address: string) => DocumentSocket;

export interface StoreIdentity {
  uid: string;
  token: string;
  isAnonymous: boolean;
}

/** Where the socket's identity comes from. */
export interface IdentitySource {
  current(): StoreIdentity | null;
  onChange(listener: (identity: StoreIdentity | null) => void): () => void;
  /** Gets a fresh token for the identity (its token has expired). */
  renew(identity: StoreIdentity): Promise<void>;
}

/** The hosted identity: anonymous tokens renew themselves, a user's through a new custom token. */
export function hostedIdentitySource(identity: HostedIdentity = hostedIdentity): IdentitySource {
  return {
    current: () => identity.current,
    onChange: (listener) => identity.onIdentityChanged(listener),
    renew: async (current) => {
      if (current.isAnonymous) {
        await identity.signInAnonymously();
        return;
      }
      const custom = await fetchCustomToken();
      if (custom) await identity.signInWithCustomToken(custom);
    },
  };
}

/** The close code of a socket whose identity token expired. */
export const TOKEN_EXPIRED_CLOSE = 4001;

/** Whether a signed identity token's expiry ("exp", seconds) has passed. */
export function tokenExpired(token: string, now: number = Date.now()): boolean {
  try {
    const claims: unknown = JSON.parse(atob(token.split('.')[1].replace(/-/g, '+').replace(/_/g, '/')));
    return isRecord(claims) && typeof claims.exp === 'number' && claims.exp * 1000 <= now;
  } catch {
    return false;
  }
}

interface WireDoc {
  id: string;
  path: string;
  data: DocumentData;
  updateTime?: string;
}

interface Pending {
  frame: Record<string, unknown>;
  sent: boolean;
  resolve: (answer: Record<string, unknown>) => void;
  reject: (error: RealtimeError) => void;
}

interface Listener {
  frame: Record<string, unknown>;
  isDocument: boolean;
  /** The request id of its subscription on the current socket, or null. */
  serverId: number | null;
  /** The documents the listener has heard of, in order (null before the first result). */
  docs: WireDoc[] | null;
  next: (docs: WireDoc[], changes: WireChange[]) => void;
  error?: (error: RealtimeError) => void;
}

interface WireChange {
  type: 'added' | 'modified' | 'removed';
  doc: WireDoc;
  oldIndex: number;
  newIndex: number;
}

function readDoc(value: unknown): WireDoc | null {
  if (!isRecord(value) || typeof value.id !== 'string' || typeof value.path !== 'string' || !isRecord(value.data)) {
    return null;
  }
  const updateTime = typeof value.updateTime === 'string' ? value.updateTime : undefined;
  return { id: value.id, path: value.path, data: value.data, updateTime };
}

function readError(answer: Record<string, unknown>): RealtimeError {
  const error = isRecord(answer.error) ? answer.error : {};
  return new RealtimeError(
    typeof error.code === 'string' ? error.code : 'internal',
    typeof error.message === 'string' ? error.message : 'The request failed',
  );
}

/**
 * The changes that take `before` to `after` (a result read again after a
 * reconnection), with indexes a listener applies one after another.
 */
function resyncChanges(before: WireDoc[], after: WireDoc[]): WireChange[] {
  const kept = new Set(after.map((d) => d.id));
  const working = [...before];
  const changes: WireChange[] = [];
  for (const doc of before) {
    if (kept.has(doc.id)) continue;
    const oldIndex = working.findIndex((d) => d.id === doc.id);
    working.splice(oldIndex, 1);
    changes.push({ type: 'removed', doc, oldIndex, newIndex: -1 });
  }
  after.forEach((doc, newIndex) => {
    const oldIndex = working.findIndex((d) => d.id === doc.id);
    if (oldIndex === -1) {
      working.splice(newIndex, 0, doc);
      changes.push({ type: 'added', doc, oldIndex: -1, newIndex });
    } else if (oldIndex !== newIndex || working[oldIndex].updateTime !== doc.updateTime) {
      working.splice(oldIndex, 1);
      working.splice(newIndex, 0, doc);
      changes.push({ type: 'modified', doc, oldIndex, newIndex });
    }
  });
  return changes;
}

function constraintsFrame(constraints: readonly QueryConstraint[]): Record<string, unknown> {
  const whereList: unknown[] = [];
  const orderList: unknown[] = [];
  let count: number | undefined;
  for (const c of constraints) {
    if (c.kind === 'where') whereList.push([c.field, c.op, encodeValue(c.value)]);
    else if (c.kind === 'orderBy') orderList.push([c.field, c.direction]);
    else count = c.count;
  }
  const frame: Record<string, unknown> = {};
  if (whereList.length) frame.where = whereList;
  if (orderList.length) frame.orderBy = orderList;
  if (count !== undefined) frame.limit = count;
  return frame;
}

const browserSocket: DocumentSocketFactory = (address) => new WebSocket(address);

export interface DocumentStoreOptions {
  openSocket?: DocumentSocketFactory;
  identity?: IdentitySource;
  /** The REST base address ("http://host/api/v1"); the socket is "<ws base>/realtime". */
  baseUrl?: string;
}

export class DocumentStore {
  private readonly openSocket: DocumentSocketFactory;
  private readonly identity: IdentitySource;
  private readonly baseUrl: string;
  private socket: DocumentSocket | null = null;
  private socketIdentity: StoreIdentity | null = null;
  private isOpen = false;
  private attempt = 0;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private nextId = 1;
  private readonly pending = new Map<number, Pending>();
  private readonly listeners = new Set<Listener>();
  private readonly byServerId = new Map<number, Listener>();
  private stopIdentity: (() => void) | undefined;

  constructor(options: DocumentStoreOptions = {}) {
    this.openSocket = options.openSocket ?? browserSocket;
    this.identity = options.identity ?? hostedIdentitySource();
    this.baseUrl = options.baseUrl ?? ApiBaseUrl;
  }

  doc(parent: string | CollectionReference, ...segments: string[]): DocumentReference {
    const base = typeof parent === 'string' ? parent : parent.path;
    const path = joinPath(base, segments);
    if (segmentsOf(path).length % 2 !== 0) throw new RealtimeError('invalid-argument', `Not a document path: ${path}`);
    return new DocumentReference(this, path);
  }

  collection(parent: string | DocumentReference, ...segments: string[]): CollectionReference {
    const base = typeof parent === 'string' ? parent : parent.path;
    const path = joinPath(base, segments);
    if (segmentsOf(path).length % 2 !== 1) throw new RealtimeError('invalid-argument', `Not a collection path: ${path}`);
    return new CollectionReference(this, path);
  }

  async add(ref: CollectionReference, data: DocumentData): Promise<DocumentReference> {
    const answer = await this.request({ op: 'create', path: ref.path, data: encodeValue(data) });
    const doc = readDoc(answer.doc);
    if (!doc) throw new RealtimeError('internal', 'The answer holds no document');
    return new DocumentReference(this, doc.path);
  }

  async set(ref: DocumentReference, data: DocumentData, merge: boolean): Promise<void> {
    await this.request({ op: 'set', path: ref.path, data: encodeValue(data), merge });
  }

  async update(ref: DocumentReference, data: DocumentData): Promise<void> {
    await this.request({ op: 'update', path: ref.path, data: encodeValue(data) });
  }

  async remove(ref: DocumentReference): Promise<void> {
    await this.request({ op: 'delete', path: ref.path });
  }

  async get(ref: DocumentReference): Promise<DocumentSnapshot> {
    const answer = await this.request({ op: 'get', path: ref.path });
    return this.documentSnapshot(ref, readDoc(answer.doc));
  }

  async getAll(target: Query | CollectionReference): Promise<QuerySnapshot> {
    const q = target instanceof Query ? target : query(target);
    const answer = await this.request({ op: 'query', path: q.collection.path, ...constraintsFrame(q.constraints) });
    const docs = (Array.isArray(answer.docs) ? answer.docs : []).map(readDoc).filter((d): d is WireDoc => d !== null);
    return this.querySnapshot(docs, docs.map((doc, newIndex) => ({ type: 'added', doc, oldIndex: -1, newIndex })));
  }

  listenDocument(
    ref: DocumentReference,
    next: (snapshot: DocumentSnapshot) => void,
    error?: (e: RealtimeError) => void,
  ): Unsubscribe {
    const frame = { op: 'subscribe', path: ref.path };
    return this.listen(frame, true, (docs) => next(this.documentSnapshot(ref, docs[0] ?? null)), error);
  }

  listenQuery(q: Query, next: (snapshot: QuerySnapshot) => void, error?: (e: RealtimeError) => void): Unsubscribe {
    const frame = { op: 'subscribe', path: q.collection.path, ...constraintsFrame(q.constraints) };
    return this.listen(frame, false, (docs, changes) => next(this.querySnapshot(docs, changes)), error);
  }

  /** Closes the socket and stops every listener (tests, sign-out). */
  shutdown(): void {
    this.listeners.clear();
    this.byServerId.clear();
    for (const p of this.pending.values()) p.reject(new RealtimeError('unavailable', 'The store was shut down'));
    this.pending.clear();
    this.stopIdentity?.();
    this.stopIdentity = undefined;
    if (this.timer !== undefined) clearTimeout(this.timer);
    this.timer = undefined;
    this.dropSocket();
  }

  private request(frame: Record<string, unknown>): Promise<Record<string, unknown>> {
    return new Promise((resolve, reject) => {
      const id = this.nextId++;
      const entry: Pending = { frame: { ...frame, id }, sent: false, resolve, reject };
      this.pending.set(id, entry);
      if (this.isOpen) this.sendPending(entry);
      else this.ensureSocket();
    });
  }

  private sendPending(entry: Pending): void {
    entry.sent = true;
    this.socket?.send(JSON.stringify(entry.frame));
  }

  private listen(
    frame: Record<string, unknown>,
    isDocument: boolean,
    next: Listener['next'],
    error?: (e: RealtimeError) => void,
  ): Unsubscribe {
    const listener: Listener = { frame, isDocument, serverId: null, docs: null, next, error };
    this.listeners.add(listener);
    if (this.isOpen) this.subscribe(listener);
    else this.ensureSocket();
    return () => {
      if (!this.listeners.delete(listener)) return;
      if (listener.serverId !== null) {
        this.byServerId.delete(listener.serverId);
        if (this.isOpen) this.request({ op: 'unsubscribe', subscription: listener.serverId }).catch(() => undefined);
      }
      listener.serverId = null;
    };
  }

  private subscribe(listener: Listener): void {
    const id = this.nextId++;
    listener.serverId = id;
    this.byServerId.set(id, listener);
    this.socket?.send(JSON.stringify({ ...listener.frame, id }));
  }

  private ensureSocket(): void {
    this.stopIdentity ??= this.identity.onChange((identity) => this.identityChanged(identity));
    if (this.socket || this.timer !== undefined) return;
    this.connect();
  }

  private identityChanged(identity: StoreIdentity | null): void {
    if (!identity) return;
    if (this.socketIdentity && this.socketIdentity.uid !== identity.uid) {
      // Another user or visitor: everything is read again under the new identity.
      this.dropSocket();
      this.lost();
    }
    if (!this.socket && this.timer === undefined && this.hasWork()) this.connect();
  }

  private hasWork(): boolean {
    return this.listeners.size > 0 || this.pending.size > 0;
  }

  private connect(): void {
    const identity = this.identity.current();
    if (!identity) return; // identityChanged() connects once there is one
    const address = `${this.baseUrl.replace(/^http/i, 'ws')}/realtime?identity=${encodeURIComponent(identity.token)}`;
    let socket: DocumentSocket;
    try {
      socket = this.openSocket(address);
    } catch {
      this.retry(identity);
      return;
    }
    this.socket = socket;
    this.socketIdentity = identity;
    this.isOpen = false;
    let opened = false;
    socket.onopen = () => {
      if (this.socket !== socket) return;
      opened = true;
      this.isOpen = true;
      this.attempt = 0;
      for (const entry of this.pending.values()) if (!entry.sent) this.sendPending(entry);
      for (const listener of this.listeners) this.subscribe(listener);
    };
    socket.onmessage = (event) => {
      if (this.socket === socket) this.receive(event.data);
    };
    socket.onerror = () => undefined;
    socket.onclose = (event) => {
      if (this.socket !== socket) return;
      this.socket = null;
      this.isOpen = false;
      this.lost();
      // The service closes with TOKEN_EXPIRED_CLOSE when the identity token
      // runs out: renew it (whatever this device's clock says) and go on.
      const expired = event?.code === TOKEN_EXPIRED_CLOSE;
      if (this.hasWork()) this.retry(opened && !expired ? null : identity, expired);
    };
  }

  /** Requests sent on the lost socket fail; listeners subscribe again on the next. */
  private lost(): void {
    for (const [id, entry] of this.pending) {
      if (!entry.sent) continue;
      this.pending.delete(id);
      entry.reject(new RealtimeError('unavailable', 'The connection to the service was lost'));
    }
    this.byServerId.clear();
    for (const listener of this.listeners) listener.serverId = null;
  }

  private retry(failed: StoreIdentity | null, expired = false): void {
    if (this.timer !== undefined) return;
    const renewal =
      failed && (expired || tokenExpired(failed.token)) ? this.identity.renew(failed).catch(() => undefined) : null;
    this.timer = setTimeout(() => {
      this.timer = undefined;
      const reconnect = () => {
        if (!this.socket && this.timer === undefined && this.hasWork()) this.connect();
      };
      if (renewal) void renewal.then(reconnect);
      else reconnect();
    }, reconnectDelay(this.attempt++));
  }

  private dropSocket(): void {
    const socket = this.socket;
    this.socket = null;
    this.isOpen = false;
    if (!socket) return;
    socket.onclose = null;
    socket.onmessage = null;
    try {
      socket.close();
    } catch {
      // Already closed.
    }
  }

  private receive(text: unknown): void {
    let frame: unknown;
    try {
      frame = JSON.parse(String(text));
    } catch {
      return;
    }
    if (!isRecord(frame)) return;
    if (typeof frame.id === 'number') {
      const listener = this.byServerId.get(frame.id);
      if (listener) return this.firstResult(listener, frame);
      const entry = this.pending.get(frame.id);
      if (!entry) return;
      this.pending.delete(frame.id);
      if (frame.ok === true) entry.resolve(frame);
      else entry.reject(readError(frame));
      return;
    }
    if (frame.type !== 'changes' && frame.type !== 'doc') return;
    const listener = typeof frame.subscription === 'number' ? this.byServerId.get(frame.subscription) : undefined;
    if (!listener || listener.docs === null) return;
    if (frame.type === 'doc') {
      const doc = readDoc(frame.doc);
      listener.docs = doc ? [doc] : [];
      this.notify(listener, listener.docs, []);
      return;
    }
    const docs = [...listener.docs];
    const changes: WireChange[] = [];
    for (const raw of Array.isArray(frame.changes) ? frame.changes : []) {
      if (!isRecord(raw)) continue;
      const doc = readDoc(raw.doc);
      const type = raw.type;
      if (!doc || (type !== 'added' && type !== 'modified' && type !== 'removed')) continue;
      const oldIndex = typeof raw.oldIndex === 'number' ? raw.oldIndex : -1;
      const newIndex = typeof raw.newIndex === 'number' ? raw.newIndex : -1;
      if (oldIndex >= 0) docs.splice(oldIndex, 1);
      if (newIndex >= 0) docs.splice(newIndex, 0, doc);
      changes.push({ type, doc, oldIndex, newIndex });
    }
    listener.docs = docs;
    this.notify(listener, docs, changes);
  }

  private firstResult(listener: Listener, answer: Record<string, unknown>): void {
    if (answer.ok !== true) {
      this.byServerId.delete(listener.serverId ?? -1);
      this.listeners.delete(listener);
      listener.serverId = null;
      try {
        listener.error?.(readError(answer));
      } catch {
        // A listener's failure stays its own.
      }
      return;
    }
    let docs: WireDoc[];
    if (listener.isDocument) {
      const doc = readDoc(answer.doc);
      docs = doc ? [doc] : [];
    } else {
      docs = (Array.isArray(answer.docs) ? answer.docs : []).map(readDoc).filter((d): d is WireDoc => d !== null);
    }
    const previous = listener.docs;
    listener.docs = docs;
    if (previous === null) {
      this.notify(listener, docs, docs.map((doc, newIndex) => ({ type: 'added', doc, oldIndex: -1, newIndex })));
      return;
    }
    const changes = resyncChanges(previous, docs);
    if (changes.length > 0) this.notify(listener, docs, changes);
  }

  private notify(listener: Listener, docs: WireDoc[], changes: WireChange[]): void {
    try {
      listener.next(docs, changes);
    } catch {
      // A listener's failure does not stop the others.
    }
  }

  private documentSnapshot(ref: DocumentReference, doc: WireDoc | null): DocumentSnapshot {
    const data = doc ? (decodeValue(doc.data) as DocumentData) : undefined;
    return {
      id: ref.id,
      ref,
      exists: () => data !== undefined,
      data: () => (data === undefined ? undefined : { ...data }),
      get: (field) => (data === undefined ? undefined : fieldAt(data, field)),
    };
  }

  private queryDocument(doc: WireDoc): QueryDocumentSnapshot {
    const data = decodeValue(doc.data) as DocumentData;
    return {
      id: doc.id,
      ref: new DocumentReference(this, doc.path),
      exists: () => true,
      data: () => ({ ...data }),
      get: (field) => fieldAt(data, field),
    };
  }

  private querySnapshot(docs: WireDoc[], changes: WireChange[]): QuerySnapshot {
    const byId = new Map<string, QueryDocumentSnapshot>();
    const snapshot = (doc: WireDoc) => {
      let s = byId.get(doc.id);
      if (!s) byId.set(doc.id, (s = this.queryDocument(doc)));
      return s;
    };
    const list = docs.map(snapshot);
    const changeList = changes.map((c) => ({
      type: c.type,
      doc: c.type === 'removed' ? this.queryDocument(c.doc) : snapshot(c.doc),
      oldIndex: c.oldIndex,
      newIndex: c.newIndex,
    }));
    return {
      docs: list,
      size: list.length,
      empty: list.length === 0,
      forEach: (callback) => list.forEach(callback),
      docChanges: () => changeList,
    };
  }
}

function fieldAt(data: DocumentData, field: string): unknown {
  let at: unknown = data;
  for (const part of field.split('.')) {
    if (!isRecord(at) || at instanceof Timestamp) return undefined;
    at = at[part];
  }
  return at;
}

let pageStore: DocumentStore | undefined;

/** The store the page shares (one socket). */
export function documentStore(): DocumentStore {
  pageStore ??= new DocumentStore();
  return pageStore;
}

export function doc(parent: string | CollectionReference, ...segments: string[]): DocumentReference {
  return typeof parent === 'string' ? documentStore().doc(parent, ...segments) : parent.store.doc(parent, ...segments);
}

export function collection(parent: string | DocumentReference, ...segments: string[]): CollectionReference {
  return typeof parent === 'string'
    ? documentStore().collection(parent, ...segments)
    : parent.store.collection(parent, ...segments);
}

export const addDoc = (ref: CollectionReference, data: DocumentData): Promise<DocumentReference> => ref.store.add(ref, data);
export const setDoc = (ref: DocumentReference, data: DocumentData, options: { merge?: boolean } = {}): Promise<void> =>
  ref.store.set(ref, data, options.merge === true);
export const updateDoc = (ref: DocumentReference, data: DocumentData): Promise<void> => ref.store.update(ref, data);
export const deleteDoc = (ref: DocumentReference): Promise<void> => ref.store.remove(ref);
export const getDoc = (ref: DocumentReference): Promise<DocumentSnapshot> => ref.store.get(ref);
export const getDocs = (target: Query | CollectionReference): Promise<QuerySnapshot> => target.store.getAll(target);

export function onSnapshot(
  ref: DocumentReference,
  next: (snapshot: DocumentSnapshot) => void,
  error?: (e: RealtimeError) => void,
): Unsubscribe;
export function onSnapshot(
  target: Query | CollectionReference,
  next: (snapshot: QuerySnapshot) => void,
  error?: (e: RealtimeError) => void,
): Unsubscribe;
export function onSnapshot(
  target: DocumentReference | Query | CollectionReference,
  next: ((snapshot: DocumentSnapshot) => void) | ((snapshot: QuerySnapshot) => void),
  error?: (e: RealtimeError) => void,
): Unsubscribe {
  if (target instanceof DocumentReference) {
    return target.store.listenDocument(target, next as (s: DocumentSnapshot) => void, error);
  }
  const q = target instanceof Query ? target : query(target);
  return q.store.listenQuery(q, next as (s: QuerySnapshot) => void, error);
}
