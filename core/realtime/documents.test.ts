// The document store client against a fake WebSocket: the frames it sends,
// how it applies the service's answers and change frames, and what it does
// when the socket drops or the identity changes.
import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  DocumentStore,
  Timestamp,
  addDoc,
  arrayRemove,
  arrayUnion,
  decodeValue,
  deleteField,
  encodeValue,
  getDoc,
  limit,
  onSnapshot,
  orderBy,
  query,
  serverTimestamp,
  setDoc,
  updateDoc,
  where,
  type DocumentSnapshot,
  type DocumentSocket,
  type QuerySnapshot,
  type StoreIdentity,
  TOKEN_EXPIRED_CLOSE,
} from './documents';

type Frame = Record<string, unknown>;

class FakeSocket implements DocumentSocket {
  onopen: ((event: Event) => void) | null = null;
  onmessage: ((event: MessageEvent) => void) | null = null;
  onerror: ((event: Event) => void) | null = null;
  onclose: ((event: CloseEvent) => void) | null = null;
  readonly sent: Frame[] = [];
  closed = false;
  constructor(readonly address: string) {}
  send(data: string): void {
    this.sent.push(JSON.parse(data) as Frame);
  }
  close(): void {
    this.closed = true;
  }
  open(): void {
    this.onopen?.(new Event('open'));
  }
  receive(frame: unknown): void {
    this.onmessage?.(new MessageEvent('message', { data: JSON.stringify(frame) }));
  }
  /** The latest sent frame with this op (and path). */
  frame(op: string, path?: string): Frame {
    const frame = [...this.sent].reverse().find((f) => f.op === op && (path === undefined || f.path === path));
    if (!frame) throw new Error(`no ${op} frame sent`);
    return frame;
  }
  /** Answers that frame: with `fields` when `ok`, else with the error `fields`. */
  answer(op: string, fields: Frame = {}, ok = true, path?: string): void {
    const { id } = this.frame(op, path);
    this.receive(ok ? { id, ok: true, ...fields } : { id, ok: false, error: fields });
  }
  drop(code?: number): void {
    this.onclose?.(new CloseEvent('close', code === undefined ? {} : { code }));
  }
}

function signed(claims: Frame): string {
  const part = (value: Frame) => btoa(JSON.stringify(value)).replace(/=+$/, '').replace(/\+/g, '-').replace(/\//g, '_');
  return `${part({ alg: 'HS256' })}.${part(claims)}.sig`;
}

function setUp(initial: StoreIdentity | null = { uid: 'u1', token: 'token-1', isAnonymous: false }) {
  const sockets: FakeSocket[] = [];
  let current = initial;
  const listeners = new Set<(identity: StoreIdentity | null) => void>();
  const setIdentity = (identity: StoreIdentity | null) => {
    current = identity;
    for (const l of listeners) l(identity);
  };
  const renew = vi.fn(async (identity: StoreIdentity) => setIdentity({ ...identity, token: 'fresh-token' }));
  const store = new DocumentStore({
    baseUrl: 'http://127.0.0.1:8787/api/v1',
    openSocket: (address) => {
      const socket = new FakeSocket(address);
      sockets.push(socket);
      return socket;
    },
    identity: {
      current: () => current,
      onChange: (listener) => {
        listeners.add(listener);
        return () => listeners.delete(listener);
      },
      renew,
    },
  });
  const socket = () => sockets[sockets.length - 1];
  return { store, sockets, socket, setIdentity, renew };
}

const wire = (id: string, data: Frame, updateTime = 't1') => ({ id, path: `c/${id}`, data, createTime: 't0', updateTime });
const ids = (snapshot: QuerySnapshot) => snapshot.docs.map((d) => d.id);

afterEach(() => {
  vi.useRealTimers();
});

describe('DocumentStore', () => {
  it('waits for an identity, then opens one socket and sends what was asked meanwhile', async () => {
    const { store, sockets, socket, setIdentity } = setUp(null);
    const added = addDoc(store.collection('support_conversations'), { customerId: '7', lastMessageAt: serverTimestamp() });
    const merged = setDoc(store.doc('guest_conversations', 's1'), { isReadByGuest: true }, { merge: true });
    expect(sockets).toHaveLength(0);

    setIdentity({ uid: 'anon-1', token: 'a.b.c', isAnonymous: true });
    expect(sockets).toHaveLength(1);
    expect(socket().address).toBe('ws://127.0.0.1:8787/api/v1/realtime?identity=a.b.c');
    socket().open();
    expect(socket().sent).toEqual([
      { id: 1, op: 'create', path: 'support_conversations', data: { customerId: '7', lastMessageAt: { $serverTimestamp: true } } },
      { id: 2, op: 'set', path: 'guest_conversations/s1', data: { isReadByGuest: true }, merge: true },
    ]);

    socket().answer('create', { doc: wire('abc', {}) });
    socket().answer('set', { doc: wire('s1', {}) });
    const ref = await added;
    expect([ref.id, ref.path]).toEqual(['abc', 'c/abc']);
    await expect(merged).resolves.toBeUndefined();
    expect(sockets).toHaveLength(1);
  });

  it.each<{ what: string; value: unknown; sent: unknown }>([
    { what: 'a time stamp', value: Timestamp.fromMillis(Date.UTC(2026, 11, 18, 13, 12, 23, 5)), sent: { $timestamp: '2026-12-18T13:12:23.005Z' } },
    { what: 'a date', value: new Date(Date.UTC(2026, 0, 2)), sent: { $timestamp: '2026-01-02T00:00:00.000Z' } },
    { what: 'an array union', value: arrayUnion('u1', 'u2'), sent: { $arrayUnion: ['u1', 'u2'] } },
    { what: 'an array removal', value: arrayRemove('u1'), sent: { $arrayRemove: ['u1'] } },
    { what: 'a field deletion', value: deleteField(), sent: { $delete: true } },
    { what: 'nested values, undefined left out', value: { a: [1, { at: new Date(0) }], b: undefined, c: null }, sent: { a: [1, { at: { $timestamp: '1970-01-01T00:00:00.000Z' } }], c: null } },
  ])('sends $what as the service reads it, and reads it back', ({ value, sent }) => {
    expect(encodeValue(value)).toEqual(sent);
    if (value instanceof Timestamp) expect((decodeValue(sent) as Timestamp).isEqual(value)).toBe(true);
  });

  it('gives a live query its first result, then applies each change in query order', () => {
    const { store, socket } = setUp();
    const heard: QuerySnapshot[] = [];
    const stop = onSnapshot(
      query(store.collection('c'), where('participantIds', 'array-contains', 'u1'), orderBy('seq', 'desc'), limit(20)),
      (snapshot) => heard.push(snapshot),
    );
    socket().open();
    const subscribe = socket().sent[0];
    expect(subscribe).toEqual({
      id: 1,
      op: 'subscribe',
      path: 'c',
      where: [['participantIds', 'array-contains', 'u1']],
      orderBy: [['seq', 'desc']],
      limit: 20,
    });

    socket().answer('subscribe', { docs: [wire('a', { seq: 3, at: { $timestamp: '2026-12-18T13:12:23.000Z' } }), wire('b', { seq: 2 })] });
    socket().receive({
      type: 'changes',
      subscription: 1,
      changes: [
        { type: 'removed', doc: wire('b', { seq: 2 }), oldIndex: 1, newIndex: -1 },
        { type: 'added', doc: wire('c', { seq: 5 }), oldIndex: -1, newIndex: 0 },
        { type: 'modified', doc: wire('a', { seq: 9 }, 't2'), oldIndex: 1, newIndex: 0 },
      ],
    });

    expect(heard.map(ids)).toEqual([['a', 'b'], ['a', 'c']]);
    expect(heard[0].docChanges().map((c) => [c.type, c.doc.id, c.newIndex])).toEqual([['added', 'a', 0], ['added', 'b', 1]]);
    expect(heard[0].docs[0].data().at).toBeInstanceOf(Timestamp);
    expect((heard[0].docs[0].get('at') as Timestamp).toMillis()).toBe(Date.UTC(2026, 11, 18, 13, 12, 23));
    expect(heard[1].docChanges().map((c) => [c.type, c.doc.id, c.oldIndex, c.newIndex])).toEqual([
      ['removed', 'b', 1, -1],
      ['added', 'c', -1, 0],
      ['modified', 'a', 1, 0],
    ]);
    expect(heard[1].docs[0].data()).toEqual({ seq: 9 });

    stop();
    expect(socket().sent.at(-1)).toMatchObject({ op: 'unsubscribe', subscription: 1 });
    socket().receive({ type: 'changes', subscription: 1, changes: [{ type: 'added', doc: wire('d', {}), oldIndex: -1, newIndex: 0 }] });
    expect(heard).toHaveLength(2);
  });

  it('watches one document and reports refusals to the caller', async () => {
    const { store, socket } = setUp();
    const seen: DocumentSnapshot[] = [];
    onSnapshot(store.doc('guest_conversations', 's1'), (s) => seen.push(s));
    const refused = vi.fn();
    onSnapshot(store.collection('internal_chat_conversations'), () => undefined, refused);
    const read = getDoc(store.doc('support_conversations', 'x'));
    const write = updateDoc(store.doc('support_conversations', 'x'), { status: 'open' });
    socket().open();

    socket().answer('subscribe', { doc: null }, true, 'guest_conversations/s1');
    const watch = socket().frame('subscribe', 'guest_conversations/s1').id;
    socket().receive({ type: 'doc', subscription: watch, doc: wire('s1', { status: 'completed' }) });
    socket().answer('subscribe', { code: 'permission-denied', message: 'Missing or insufficient permissions' }, false, 'internal_chat_conversations');
    socket().answer('get', { doc: wire('x', { status: 'open' }) });
    socket().answer('update', { code: 'not-found', message: 'No document to update' }, false);

    expect(seen.map((s) => [s.id, s.exists(), s.data()?.status])).toEqual([
      ['s1', false, undefined],
      ['s1', true, 'completed'],
    ]);
    expect(refused).toHaveBeenCalledWith(expect.objectContaining({ code: 'permission-denied' }));
    expect((await read).get('status')).toBe('open');
    await expect(write).rejects.toMatchObject({ name: 'RealtimeError', code: 'not-found' });
  });

  it('fails writes in flight when the socket drops, then reconnects and tells listeners only what changed', async () => {
    vi.useFakeTimers();
    const { store, sockets, socket } = setUp();
    const heard: QuerySnapshot[] = [];
    onSnapshot(store.collection('c'), (s) => heard.push(s));
    const inFlight = updateDoc(store.doc('c', 'a'), { seen: true });
    socket().open();
    socket().answer('subscribe', { docs: [wire('a', {}), wire('b', {})] });

    socket().drop();
    await expect(inFlight).rejects.toMatchObject({ code: 'unavailable' });
    const queued = setDoc(store.doc('c', 'z'), { n: 1 });
    expect(sockets).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1000);
    expect(sockets).toHaveLength(2);

    socket().open();
    expect(socket().sent.map((f) => f.op)).toEqual(['set', 'subscribe']);
    socket().answer('set', { doc: wire('z', { n: 1 }) });
    await expect(queued).resolves.toBeUndefined();
    socket().answer('subscribe', { docs: [wire('b', {}), wire('c', {})] });
    expect(heard.map(ids)).toEqual([['a', 'b'], ['b', 'c']]);
    expect(heard[1].docChanges().map((c) => [c.type, c.doc.id])).toEqual([['removed', 'a'], ['added', 'c']]);

    socket().drop();
    await vi.advanceTimersByTimeAsync(1000);
    socket().open();
    socket().answer('subscribe', { docs: [wire('b', {}), wire('c', {})] });
    expect(heard).toHaveLength(2); // nothing changed meanwhile
  });

  it('opens the socket again under a new identity', () => {
    const { store, sockets, socket, setIdentity } = setUp({ uid: 'anon-1', token: 'visitor-token', isAnonymous: true });
    onSnapshot(store.collection('support_conversations'), () => undefined);
    socket().open();
    const first = socket();

    setIdentity({ uid: 'anon-1', token: 'renewed-token', isAnonymous: true });
    expect(sockets).toHaveLength(1);
    setIdentity({ uid: '42', token: 'user-token', isAnonymous: false });
    expect(first.closed).toBe(true);
    expect(sockets).toHaveLength(2);
    expect(socket().address).toContain('identity=user-token');
    socket().open();
    expect(socket().sent).toEqual([expect.objectContaining({ op: 'subscribe', path: 'support_conversations' })]);
  });

  it('renews an expired identity token before trying again', async () => {
    vi.useFakeTimers();
    const expired = signed({ uid: 'anon-1', exp: Math.floor(Date.now() / 1000) - 60 });
    const { store, socket, renew } = setUp({ uid: 'anon-1', token: expired, isAnonymous: true });
    void getDoc(store.doc('guest_conversations', 's1')).catch(() => undefined);
    socket().drop(); // refused before opening

    expect(renew).toHaveBeenCalledWith(expect.objectContaining({ uid: 'anon-1' }));
    await vi.advanceTimersByTimeAsync(1000);
    expect(socket().address).toContain('identity=fresh-token');
  });

  it('renews the identity when the service closes an open socket for an expired token, even by a slow clock', async () => {
    vi.useFakeTimers();
    const stillValidHere = signed({ uid: 'u1', exp: Math.floor(Date.now() / 1000) + 600 });
    const { store, socket, sockets, renew } = setUp({ uid: 'u1', token: stillValidHere, isAnonymous: false });
    const heard: unknown[] = [];
    onSnapshot(store.collection('support_conversations'), (snapshot) => heard.push(snapshot));
    socket().open();
    socket().drop(TOKEN_EXPIRED_CLOSE);

    expect(renew).toHaveBeenCalledWith(expect.objectContaining({ uid: 'u1' }));
    await vi.advanceTimersByTimeAsync(1000);
    expect(sockets).toHaveLength(2);
    expect(socket().address).toContain('identity=fresh-token');
    socket().open();
    expect(socket().sent).toEqual([expect.objectContaining({ op: 'subscribe', path: 'support_conversations' })]);
  });

  it('reconnects with the same identity after any other close', async () => {
    vi.useFakeTimers();
    const { store, socket, renew } = setUp();
    onSnapshot(store.collection('support_conversations'), () => undefined);
    socket().open();
    socket().drop(1006);
    await vi.advanceTimersByTimeAsync(1000);
    expect(renew).not.toHaveBeenCalled();
    expect(socket().address).toContain('identity=token-1');
  });
});
