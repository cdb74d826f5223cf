// SnookerSessionsView (/admin/snooker/sessions): the games of the club with
// their figures and filters, the start dialog, the session detail with its
// items and bill split, the pick-winner close and each player's bill.

import { useCallback, useEffect, useMemo, useState, type ReactNode } from 'react';
import { useNavigate } from 'react-router-dom';
import { Minus, Plus, Swords, Trash2, Trophy, X } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DataTable } from '../../core/widgets/DataTable';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { fieldClass, labelClass, Modal, ModalButtons, outlineButton, primaryButton } from '../../core/widgets/Modal';
import { clearSessionDetail, selectSnooker, snooker } from './desk-store';
import { clockTime, durationText, rs, secondsSince, snookerFigures, snookerSplit, type SnookerSplit } from './format';
import { SnookerPaymentMethods, type PlayerSide, type SnookerSession } from './types';
import { CustomerPicker, FigureCard, PageHeader, placeLabel, ProductPicker, SessionFilterStatus, SessionStatusBadge, SessionTabs, useNow, type PickedCustomer, type PickedProduct, type SessionFilter } from './ui';

type Filter = SessionFilter;
const filterStatus = SessionFilterStatus;

const sideName = (s: SnookerSession | null, side: PlayerSide) =>
  (side === 'player1' ? s?.player1Name : s?.player2Name) || (side === 'player1' ? 'Player 1' : 'Player 2');

function StartDialog({ onClose }: { onClose: () => void }) {
  const dispatch = useAppDispatch();
  const { tables, sessionTypes, actionLoading } = useAppSelector(selectSnooker);
  const available = tables.filter((t) => t.status === 'Available');
  const active = sessionTypes.filter((t) => t.isActive);
  const [tableId, setTableId] = useState(available[0]?.id ?? '');
  const [typeId, setTypeId] = useState(active[0]?.id ?? '');
  const [p1, setP1] = useState<PickedCustomer | null>(null);
  const [p2, setP2] = useState<PickedCustomer | null>(null);
  const [notes, setNotes] = useState('');

  const start = async () => {
    if (p1 && p2 && p1.id === p2.id) {
      toast.error('Player 1 and Player 2 must be different');
      return;
    }
    const body: Record<string, unknown> = { tableId, player1Id: p1?.id, player2Id: p2?.id, notes: notes.trim() || null };
    if (typeId) body.sessionTypeId = typeId;
    const result = await dispatch(snooker.startSession(body));
    if (result.meta.requestStatus === 'rejected') {
      toast.error((result.payload as string) || 'Failed to start session');
      return;
    }
    toast.success('Session started');
    onClose();
    void dispatch(snooker.fetchSessions());
    void dispatch(snooker.fetchTables());
  };

  return (
    <Modal
      title="Start New Session"
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void start()} disabled={actionLoading || !tableId || !p1 || !p2} confirm={actionLoading ? 'Starting...' : 'Start Session'} />}
    >
      <div className="space-y-4">
        <div>
          <label htmlFor="start-table" className={labelClass}>Table *</label>
          <select id="start-table" className={fieldClass} value={tableId} onChange={(e) => setTableId(e.target.value)}>
            <option value="">Select table...</option>
            {available.map((t) => (
              <option key={t.id} value={t.id}>
                {placeLabel(t)}
              </option>
            ))}
          </select>
        </div>
        <div>
          <label htmlFor="start-type" className={labelClass}>Game Type *</label>
          <select id="start-type" className={fieldClass} value={typeId} onChange={(e) => setTypeId(e.target.value)}>
            <option value="">Select game type...</option>
            {active.map((t) => (
              <option key={t.id} value={t.id}>{`${t.name} — ${rs(t.rate)}`}</option>
            ))}
          </select>
        </div>
        <div>
          <span className={labelClass}>Player 1 *</span>
          <CustomerPicker value={p1} onChange={setP1} testId="player1-picker" />
        </div>
        <div>
          <span className={labelClass}>Player 2 *</span>
          <CustomerPicker value={p2} onChange={setP2} testId="player2-picker" />
        </div>
        <div>
          <label htmlFor="start-notes" className={labelClass}>Notes</label>
          <input id="start-notes" className={fieldClass} placeholder="Optional" value={notes} onChange={(e) => setNotes(e.target.value)} />
        </div>
      </div>
    </Modal>
  );
}

function BillSummary({ session, split }: { session: SnookerSession; split: SnookerSplit }) {
  const row = (label: string, value: number, bold = false) => (
    <div className={`flex justify-between text-sm ${bold ? 'border-t pt-2 font-bold' : ''}`}>
      <span>{label}</span>
      <span>{rs(value)}</span>
    </div>
  );
  return (
    <div className="space-y-1 rounded-lg bg-gray-50 p-3 dark:bg-gray-800" data-testid="bill-summary">
      <div className="mb-1 font-semibold">Bill Summary</div>
      {row(`Game Fee (${session.gameTypeName})`, split.fee)}
      {split.player1.count > 0 && row(`${sideName(session, 'player1')} products`, split.player1.products)}
      {split.player2.count > 0 && row(`${sideName(session, 'player2')} products`, split.player2.products)}
      {split.player1.tax + split.player2.tax > 0 && row('Tax', Math.round((split.player1.tax + split.player2.tax) * 100) / 100)}
      {row('Total', split.total, true)}
    </div>
  );
}

function PickWinnerDialog({ session, onClose, onDone }: { session: SnookerSession; onClose: () => void; onDone: () => void }) {
  const dispatch = useAppDispatch();
  const busy = useAppSelector((s) => selectSnooker(s).actionLoading);
  const [winner, setWinner] = useState<PlayerSide | null>(null);
  const split = snookerSplit(session);
  const close = async () => {
    if (!winner) return;
    const result = await dispatch(snooker.closeSession({ id: session.id, winner }));
    if (result.meta.requestStatus === 'rejected') {
      toast.error((result.payload as string) || 'Failed to close session');
      return;
    }
    toast.success('Session closed');
    onDone();
  };
  return (
    <Modal
      title="Close Session — Pick Winner"
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void close()} disabled={!winner || busy} confirm={busy ? 'Closing...' : 'Close & Finalize Bills'} />}
    >
      <p className="mb-4 text-sm">{`Select the winner. Loser pays the game fee of ${rs(session.sessionFee)} plus their own products.`}</p>
      <div className="grid grid-cols-2 gap-3">
        {(['player1', 'player2'] as const).map((side) => (
          <button
            key={side}
            type="button"
            aria-pressed={winner === side}
            onClick={() => setWinner(side)}
            className={`rounded-xl border-2 p-4 text-center ${winner === side ? 'border-amber-500 bg-amber-50' : 'border-gray-200'}`}
          >
            <Trophy className="mx-auto mb-1 h-6 w-6 text-amber-500" />
            <div className="font-semibold">{sideName(session, side)}</div>
            <div className="text-xs text-gray-500">Winner</div>
          </button>
        ))}
      </div>
      {winner && (
        <div className="mt-4 space-y-1" data-testid="winner-preview">
          {(['player1', 'player2'] as const).map((side) => (
            <div key={side} className="flex justify-between text-sm">
              <span>{`${sideName(session, side)} · ${side === winner ? 'Winner' : 'Loser'}`}</span>
              <span>{rs(split.share(side, winner))}</span>
            </div>
          ))}
        </div>
      )}
    </Modal>
  );
}

function PlayerBillDialog({ session, side, onClose, onDone }: { session: SnookerSession; side: PlayerSide; onClose: () => void; onDone: () => void }) {
  const dispatch = useAppDispatch();
  const busy = useAppSelector((s) => selectSnooker(s).actionLoading);
  const [method, setMethod] = useState<string>('Cash');
  const split = snookerSplit(session);
  const winner = session.winner ?? 'player1';
  const loser = side !== winner;
  const share = split.share(side, winner);
  const own = side === 'player1' ? split.player1 : split.player2;
  const name = sideName(session, side);
  const collect = async () => {
    if (share <= 0) {
      onDone();
      return;
    }
    const result = await dispatch(snooker.checkoutPlayer({ id: session.id, side, paymentMethod: method }));
    if (result.meta.requestStatus === 'rejected') {
      toast.error((result.payload as string) || 'Failed to process payment');
      return;
    }
    toast.success(`${name} payment collected`);
    onDone();
  };
  const line = (label: string, value: number) => (
    <div className="flex justify-between text-sm">
      <span>{label}</span>
      <span>{rs(value)}</span>
    </div>
  );
  return (
    <Modal
      title={`${name} — Bill`}
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void collect()} disabled={busy} confirm={share > 0 ? (busy ? 'Processing...' : 'Collect Payment') : 'Mark as Done'} />}
    >
      <div className={`mb-3 rounded-lg p-2 text-sm font-medium ${loser ? 'bg-red-50 text-red-700' : 'bg-amber-50 text-amber-700'}`}>
        {loser ? 'Loser — pays game fee + own products' : 'Winner — pays own products only'}
      </div>
      <div className="space-y-1">
        {loser && split.fee > 0 && line(`Game Fee (${session.gameTypeName})`, split.fee)}
        {own.items.map((i) => (
          <div key={i.id}>{line(`${i.productName} ×${i.quantity}`, Number(i.totalPrice) || 0)}</div>
        ))}
        {own.tax > 0 && line('Tax', own.tax)}
        {share === 0 && <p className="text-sm text-gray-500">Nothing to pay</p>}
        <div className="flex justify-between border-t pt-2 font-bold">
          <span>Total</span>
          <span>{rs(share)}</span>
        </div>
      </div>
      {share > 0 && (
        <div className="mt-4">
          <span className={labelClass}>Payment Method</span>
          <div className="grid grid-cols-3 gap-2">
            {SnookerPaymentMethods.map((m) => (
              <button
                key={m}
                type="button"
                aria-pressed={method === m}
                onClick={() => setMethod(m)}
                className={`rounded-lg border px-2 py-2 text-sm ${method === m ? 'border-blue-600 bg-blue-50 text-blue-700' : 'border-gray-300'}`}
              >
                {m}
              </button>
            ))}
          </div>
        </div>
      )}
    </Modal>
  );
}

function SnookerSessionDialog({ id, onClose }: { id: string; onClose: () => void }) {
  const dispatch = useAppDispatch();
  const { sessionDetail: session, actionLoading } = useAppSelector(selectSnooker);
  const now = useNow(5000);
  const [side, setSide] = useState<PlayerSide>('player1');
  const [product, setProduct] = useState<PickedProduct | null>(null);
  const [pickerKey, setPickerKey] = useState(0);
  const [quantity, setQuantity] = useState(1);
  const [picking, setPicking] = useState(false);
  const [billFor, setBillFor] = useState<PlayerSide | null>(null);

  useEffect(() => {
    void dispatch(snooker.fetchSessionDetail(id));
    return () => {
      dispatch(clearSessionDetail());
    };
  }, [id, dispatch]);

  const loaded = session && session.id === id ? session : null;
  // After a bill is settled here, the dialog closes once the reloaded detail shows both players paid.
  const [settled, setSettled] = useState(false);
  const bothPaid = Boolean(loaded?.player1Paid && loaded?.player2Paid);
  useEffect(() => {
    if (settled && bothPaid) onClose();
  }, [settled, bothPaid, onClose]);

  const reloadAll = () => {
    void dispatch(snooker.fetchSessions());
    void dispatch(snooker.fetchTables());
    void dispatch(snooker.fetchSessionDetail(id));
  };

  const add = async () => {
    if (!product) return;
    const result = await dispatch(
      snooker.addSessionItem({ id, body: { productId: product.id, productName: product.name, unitPrice: Number(product.price), quantity: quantity || 1, playerSide: side } }),
    );
    if (result.meta.requestStatus === 'rejected') {
      toast.error((result.payload as string) || 'Failed to add product');
      return;
    }
    toast.success('Product added');
    setProduct(null);
    setPickerKey((k) => k + 1);
    setQuantity(1);
    void dispatch(snooker.fetchSessionDetail(id));
  };

  const remove = async (itemId: string) => {
    const result = await dispatch(snooker.removeSessionItem({ id, itemId }));
    if (result.meta.requestStatus === 'rejected') {
      toast.error('Failed to remove');
      return;
    }
    void dispatch(snooker.fetchSessionDetail(id));
  };

  if (loaded && picking)
    return (
      <PickWinnerDialog
        session={loaded}
        onClose={() => setPicking(false)}
        onDone={() => {
          setPicking(false);
          reloadAll();
          onClose();
        }}
      />
    );
  if (loaded && billFor)
    return (
      <PlayerBillDialog
        session={loaded}
        side={billFor}
        onClose={() => setBillFor(null)}
        onDone={() => {
          setBillFor(null);
          setSettled(true);
          reloadAll();
        }}
      />
    );

  const title = loaded ? `${loaded.table?.name || 'Session'} — ${loaded.player1Name || loaded.customerName || 'P1'} vs ${loaded.player2Name || 'P2'}` : 'Loading...';
  const split = loaded ? snookerSplit(loaded) : null;
  const isActive = loaded?.status === 'Active';
  const box = (label: string, value: ReactNode) => (
    <div className="rounded-lg border border-gray-200 p-3 dark:border-gray-700">
      <div className="text-xs text-gray-500">{label}</div>
      <div className="font-semibold">{value}</div>
    </div>
  );

  return (
    <Modal
      wide
      title={title}
      onClose={onClose}
      footer={
        <>
          <button type="button" className={outlineButton} onClick={onClose}>
            Close
          </button>
          {isActive && (
            <button type="button" className={primaryButton} disabled={actionLoading} onClick={() => setPicking(true)}>
              Close Session &amp; Pick Winner
            </button>
          )}
        </>
      }
    >
      {!loaded || !split ? (
        <p>Loading session...</p>
      ) : (
        <div className="space-y-4">
          <div className="grid grid-cols-2 gap-3 sm:grid-cols-4">
            {box('Game Type', <>{loaded.gameTypeName}<div className="text-xs font-normal">{rs(loaded.sessionFee)}</div></>)}
            {box('Started', clockTime(loaded.startTime))}
            {isActive ? box('Elapsed', durationText(secondsSince(loaded.startTime, now) / 60)) : box('Duration', durationText(loaded.durationMinutes))}
            {box('Status', <SessionStatusBadge status={loaded.status} />)}
          </div>
          <div className="grid grid-cols-2 gap-3">
            {(['player1', 'player2'] as const).map((s) => {
              const t = s === 'player1' ? split.player1 : split.player2;
              const won = loaded.winner === s;
              const lost = loaded.winner !== null && loaded.winner !== s;
              const paid = s === 'player1' ? loaded.player1Paid : loaded.player2Paid;
              return (
                <div key={s} data-testid={`${s}-box`} className={`rounded-lg border p-3 ${won ? 'border-amber-400 bg-amber-50' : lost ? 'border-red-300 bg-red-50' : 'border-gray-200'}`}>
                  <div className="flex items-center gap-2 font-semibold">
                    {won && <Trophy className="h-4 w-4 text-amber-500" />}
                    {sideName(loaded, s)}
                    {paid && loaded.status !== 'Active' && <span className="rounded bg-green-100 px-1.5 text-xs text-green-700">Paid</span>}
                  </div>
                  <div className="text-sm text-gray-600">{`${t.count} product${t.count === 1 ? '' : 's'} · ${rs(split.own(s))}`}</div>
                </div>
              );
            })}
          </div>
          {isActive && (
            <div className="space-y-2 rounded-lg border border-gray-200 p-3">
              <div className="font-semibold">Add Products</div>
              <div className="flex gap-2">
                {(['player1', 'player2'] as const).map((s) => (
                  <button key={s} type="button" aria-pressed={side === s} onClick={() => setSide(s)} className={`rounded-lg border px-3 py-1 text-sm ${side === s ? 'border-blue-600 bg-blue-50 text-blue-700' : 'border-gray-300'}`}>
                    {sideName(loaded, s)}
                  </button>
                ))}
              </div>
              <div className="flex items-center gap-2">
                <div className="flex-1">
                  {product ? (
                    <div className="flex items-center justify-between rounded-md border border-blue-200 bg-blue-50 px-3 py-2 text-sm">
                      <span>{`${product.name} — ${rs(product.price)}`}</span>
                      <button type="button" aria-label="Clear product" onClick={() => setProduct(null)}>
                        <X className="h-4 w-4" />
                      </button>
                    </div>
                  ) : (
                    <ProductPicker key={pickerKey} onPick={setProduct} />
                  )}
                </div>
                <button type="button" aria-label="Less" className={outlineButton} onClick={() => setQuantity((q) => Math.max(1, q - 1))}>
                  <Minus className="h-4 w-4" />
                </button>
                <span aria-label="Quantity" className="w-8 text-center">{quantity}</span>
                <button type="button" aria-label="More" className={outlineButton} onClick={() => setQuantity((q) => q + 1)}>
                  <Plus className="h-4 w-4" />
                </button>
                <button type="button" className={primaryButton} disabled={!product || actionLoading} onClick={() => void add()}>
                  Add
                </button>
              </div>
            </div>
          )}
          {(['player1', 'player2'] as const).map((s) => {
            const t = s === 'player1' ? split.player1 : split.player2;
            return (
              <div key={s} data-testid={`${s}-items`}>
                {t.items.length === 0 ? (
                  <p className="text-sm text-gray-500">{`${sideName(loaded, s)} — no products`}</p>
                ) : (
                  <>
                    <div className="text-sm font-medium">{sideName(loaded, s)}</div>
                    {t.items.map((i) => (
                      <div key={i.id} className="flex items-center justify-between text-sm">
                        <span>{`${i.productName} ×${i.quantity}`}</span>
                        <span className="flex items-center gap-2">
                          {rs(i.totalPrice)}
                          {isActive && (
                            <button type="button" aria-label={`Remove ${i.productName}`} onClick={() => void remove(i.id)} className="text-red-600">
                              <Trash2 className="h-4 w-4" />
                            </button>
                          )}
                        </span>
                      </div>
                    ))}
                  </>
                )}
              </div>
            );
          })}
          <BillSummary session={loaded} split={split} />
          {loaded.status === 'Completed' && loaded.winner && (
            <div className="space-y-2">
              {(['player1', 'player2'] as const).map((s) => {
                const paid = s === 'player1' ? loaded.player1Paid : loaded.player2Paid;
                const loser = s !== loaded.winner;
                return (
                  <div key={s} className="flex items-center justify-between rounded-lg border p-2 text-sm" data-testid={`${s}-payment`}>
                    <span>{`${sideName(loaded, s)} — ${loser ? 'Loser · game fee + products' : 'Winner · products only'} · ${rs(split.share(s, loaded.winner!))}`}</span>
                    {paid ? (
                      <span className="font-medium text-green-700">Paid</span>
                    ) : (
                      <button type="button" className={primaryButton} onClick={() => setBillFor(s)}>
                        Collect
                      </button>
                    )}
                  </div>
                );
              })}
            </div>
          )}
        </div>
      )}
    </Modal>
  );
}

export default function SnookerSessionsView() {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const { sessions, tables, sessionsLoading, actionLoading } = useAppSelector(selectSnooker);
  const [filter, setFilter] = useState<Filter>('All');
  const [starting, setStarting] = useState(false);
  const [open, setOpen] = useState<string | null>(null);
  const [deleting, setDeleting] = useState<SnookerSession | null>(null);

  useEffect(() => {
    void dispatch(snooker.fetchSessions());
    void dispatch(snooker.fetchTables());
    void dispatch(snooker.fetchSessionTypes());
  }, [dispatch]);

  const figures = useMemo(() => snookerFigures(sessions), [sessions]);
  const closeDetail = useCallback(() => setOpen(null), []);
  const count = (f: Filter) => sessions.filter((s) => s.status === filterStatus[f]).length;
  const shown = filterStatus[filter] ? sessions.filter((s) => s.status === filterStatus[filter]) : sessions;
  const anyAvailable = tables.some((t) => t.status === 'Available');

  const remove = async () => {
    if (!deleting) return;
    const result = await dispatch(snooker.deleteSession(deleting.id));
    if (result.meta.requestStatus === 'rejected') {
      toast.error('Failed to delete');
      return;
    }
    toast.success('Session deleted');
    setDeleting(null);
    void dispatch(snooker.fetchSessions());
    void dispatch(snooker.fetchTables());
  };

  return (
    <div className="space-y-6 p-6">
      <PageHeader
        title="Sessions"
        subtitle="Start, manage, and collect payment for snooker sessions"
        actions={
          <>
            <button type="button" className={outlineButton} onClick={() => navigate('/admin/snooker/dashboard')}>
              Dashboard
            </button>
            <button type="button" className={primaryButton} disabled={!anyAvailable} onClick={() => setStarting(true)}>
              <Plus className="h-4 w-4" /> Start Session
            </button>
          </>
        }
      />
      <div className="grid gap-3 sm:grid-cols-4">
        <FigureCard label="Active Sessions" value={figures.active} />
        <FigureCard label="Pending Payment" value={figures.pending} />
        <FigureCard label="Paid Today" value={figures.paidToday} />
        <FigureCard label="Today's Revenue" value={rs(figures.revenue)} />
      </div>
      <SessionTabs value={filter} onChange={setFilter} label={(f) => (f === 'All' ? 'All' : `${f} (${count(f)})`)} />
      <DataTable
        rows={shown}
        rowKey={(s) => s.id}
        loading={sessionsLoading && sessions.length === 0}
        emptyText="No sessions found."
        columns={[
          {
            header: 'Table',
            cell: (s) => (
              <div>
                <div className="font-medium">{s.table?.name}</div>
                <div className="text-xs text-gray-500">{s.gameTypeName}</div>
              </div>
            ),
          },
          {
            header: 'Players',
            cell: (s) => (
              <div className="flex items-center gap-1">
                <span>{s.player1Name || s.customerName || '—'}</span>
                <Swords className="h-3 w-3 text-gray-400" aria-label="vs" />
                <span>{s.player2Name || '—'}</span>
                {s.winner && <Trophy data-testid="trophy" className={`h-4 w-4 ${s.winner === 'player1' ? 'text-amber-500' : 'text-gray-400'}`} />}
              </div>
            ),
          },
          {
            header: 'Time',
            cell: (s) => (
              <div>
                <div>{clockTime(s.startTime)}</div>
                <div className="text-xs text-gray-500">{s.status === 'Active' ? 'Active' : durationText(s.durationMinutes)}</div>
              </div>
            ),
          },
          {
            header: 'Bill',
            cell: (s) =>
              s.status === 'Active' ? (
                'In progress'
              ) : (
                <div>
                  <div>{rs(s.totalAmount)}</div>
                  {s.status === 'Completed' && (
                    <div className="text-xs text-amber-600">
                      {s.player1Paid && !s.player2Paid ? `${s.player2Name} pending` : s.player2Paid && !s.player1Paid ? `${s.player1Name} pending` : 'Both pending'}
                    </div>
                  )}
                </div>
              ),
          },
          { header: 'Status', cell: (s) => <SessionStatusBadge status={s.status} /> },
          {
            header: 'Actions',
            cell: (s) => (
              <div className="flex gap-2">
                <button type="button" className={outlineButton} onClick={() => setOpen(s.id)}>
                  {s.status === 'Active' ? 'Manage' : 'View'}
                </button>
                <button type="button" aria-label="Delete session" onClick={() => setDeleting(s)} className="rounded p-1 text-red-600 hover:bg-red-50">
                  <Trash2 className="h-4 w-4" />
                </button>
              </div>
            ),
          },
        ]}
      />
      {starting && <StartDialog onClose={() => setStarting(false)} />}
      {open && <SnookerSessionDialog id={open} onClose={closeDetail} />}
      <DeleteDialog
        open={deleting !== null}
        onOpenChange={(o) => !o && setDeleting(null)}
        onConfirm={() => void remove()}
        loading={actionLoading}
        title="Delete Session"
        description={deleting ? (deleting.status === 'Active' ? `Delete active session on ${deleting.table?.name}? The table will be freed.` : `Delete session on ${deleting.table?.name}?`) : ''}
      />
    </div>
  );
}
