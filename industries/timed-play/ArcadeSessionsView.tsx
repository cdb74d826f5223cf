// ArcadeSessionsView (/admin/arcade/sessions): the arcade's sessions with
// their figures and filters, the start dialog, and the manage dialog that
// adds items, ends the session and collects it through the POS checkout,
// printing the sales invoice.

import { useEffect, useRef, useState } from 'react';
import { Link } from 'react-router-dom';
import { Plus, Trash2 } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { fieldClass, labelClass, Modal, ModalButtons, outlineButton, primaryButton } from '../../core/widgets/Modal';
import { fetchInvoiceTemplate, printInvoice } from '../../sales/documents';
import { fetchSettings } from '../../sales/settings/settings-store';
import { arcade, selectArcade } from './desk-store';
import { arcadeElapsed, arcadeInvoiceInput, billingSuffix, clockTime, durationText, MoneyText, num, rs, secondsSince } from './format';
import { useArcadePrintContext } from './print-context';
import { ArcadePaymentMethods, type ArcadeSession } from './types';
import { CustomerPicker, FigureCard, PageHeader, placeLabel, ProductPicker, SessionFilterStatus, SessionStatusBadge, SessionTabs, useNow, type PickedCustomer, type PickedProduct, type SessionFilter } from './ui';

type Filter = SessionFilter;
const filterStatus = SessionFilterStatus;

export function ArcadeStartDialog({ onClose, onStarted }: { onClose: () => void; onStarted: () => void }) {
  const dispatch = useAppDispatch();
  const { stations, sessionTypes, actionLoading } = useAppSelector(selectArcade);
  const available = stations.filter((s) => s.status === 'Available');
  const active = sessionTypes.filter((t) => t.isActive);
  const [stationId, setStationId] = useState(available[0]?.id ?? '');
  const [typeId, setTypeId] = useState(active[0]?.id ?? '');
  const [customer, setCustomer] = useState<PickedCustomer | null>(null);
  const [notes, setNotes] = useState('');

  const start = async () => {
    const body: Record<string, unknown> = { tableId: stationId, player1Id: customer?.id ?? null, customerName: customer?.name ?? null, notes: notes.trim() || null };
    if (typeId) body.sessionTypeId = typeId;
    const result = await dispatch(arcade.startSession(body));
    if (result.meta.requestStatus === 'rejected') {
      toast.error((result.payload as string) || 'Failed to start session');
      return;
    }
    toast.success('Session started');
    onClose();
    onStarted();
  };

  return (
    <Modal
      title="Start Session"
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void start()} disabled={actionLoading || !stationId} confirm={actionLoading ? 'Starting...' : 'Start Session'} />}
    >
      <div className="space-y-4">
        <div>
          <label htmlFor="arcade-station" className={labelClass}>Station</label>
          <select id="arcade-station" className={fieldClass} value={stationId} onChange={(e) => setStationId(e.target.value)}>
            {available.length === 0 ? (
              <option value="">No stations available</option>
            ) : (
              available.map((s) => (
                <option key={s.id} value={s.id}>
                  {placeLabel(s)}
                </option>
              ))
            )}
          </select>
        </div>
        <div>
          <label htmlFor="arcade-type" className={labelClass}>Session Type (billing rate)</label>
          <select id="arcade-type" className={fieldClass} value={typeId} onChange={(e) => setTypeId(e.target.value)}>
            <option value="">No rate — free play (items only)</option>
            {active.map((t) => (
              <option key={t.id} value={t.id}>{`${t.name} — ${rs(t.rate)}${billingSuffix(t.billingMethod)}`}</option>
            ))}
          </select>
          {sessionTypes.length === 0 && (
            <p className="mt-1 text-xs text-gray-500">
              No session types yet. <Link to="/admin/arcade/session-types" className="text-blue-600">Add one</Link> to bill by time.
            </p>
          )}
        </div>
        <div>
          <span className={labelClass}>Customer (optional)</span>
          <CustomerPicker value={customer} onChange={setCustomer} placeholder="Search customer..." />
        </div>
        <div>
          <label htmlFor="arcade-notes" className={labelClass}>Notes</label>
          <input id="arcade-notes" className={fieldClass} placeholder="Optional" value={notes} onChange={(e) => setNotes(e.target.value)} />
        </div>
      </div>
    </Modal>
  );
}

function ArcadeManageDialog({ id, onClose }: { id: string; onClose: () => void }) {
  const dispatch = useAppDispatch();
  const { sessions, actionLoading } = useAppSelector(selectArcade);
  const session = sessions.find((s) => s.id === id) ?? null;
  const now = useNow(1000);
  const print = useArcadePrintContext();
  const [custom, setCustom] = useState(false);
  const [product, setProduct] = useState<PickedProduct | null>(null);
  const [pickerKey, setPickerKey] = useState(0);
  const [quantity, setQuantity] = useState('1');
  const [name, setName] = useState('');
  const [price, setPrice] = useState('');
  const [method, setMethod] = useState('Cash');
  // One key per collection attempt: a retry after a lost answer records nothing twice.
  const checkoutKey = useRef(`arcade-${id}-${Date.now()}`);

  useEffect(() => {
    const timer = setInterval(() => void dispatch(arcade.fetchSessions()), 5000);
    return () => clearInterval(timer);
  }, [dispatch]);

  if (!session) return null;
  const reload = () => void dispatch(arcade.fetchSessions());
  const isActive = session.status === 'Active';
  const isCompleted = session.status === 'Completed';

  const setCustomer = async (customerId: string | null) => {
    const result = await dispatch(arcade.updateSessionCustomer({ id, customerId }));
    if (result.meta.requestStatus === 'rejected') toast.error((result.payload as string) || 'Failed to update customer');
    reload();
  };

  const canAdd = custom ? name.trim() !== '' && (price === '' || Number(price) >= 0) : product !== null;
  const add = async () => {
    const qty = Number(quantity) || 1;
    const body = custom
      ? { productName: name.trim(), unitPrice: Number(price) || 0, quantity: qty }
      : { productId: product!.id, productName: product!.name, unitPrice: Number(product!.price), quantity: qty };
    const result = await dispatch(arcade.addSessionItem({ id, body }));
    if (result.meta.requestStatus === 'rejected') {
      toast.error((result.payload as string) || 'Failed to add item');
      return;
    }
    toast.success('Item added');
    setProduct(null);
    setPickerKey((k) => k + 1);
    setQuantity('1');
    setName('');
    setPrice('');
    reload();
  };

  const remove = async (itemId: string) => {
    const result = await dispatch(arcade.removeSessionItem({ id, itemId }));
    if (result.meta.requestStatus === 'rejected') toast.error('Failed to remove');
    reload();
  };

  const end = async () => {
    const result = await dispatch(arcade.closeSession(id));
    if (result.meta.requestStatus === 'rejected') {
      toast.error((result.payload as string) || 'Failed to close session');
      return;
    }
    toast.success('Session closed — ready for checkout');
    reload();
  };

  const collect = async () => {
    const paid: ArcadeSession = session;
    const result = await dispatch(arcade.checkoutSession({ id, paymentMethod: method, key: checkoutKey.current }));
    if (result.meta.requestStatus === 'rejected') {
      toast.error((result.payload as string) || 'Failed to checkout');
      return;
    }
    toast.success('Payment collected');
    try {
      printInvoice({ ...arcadeInvoiceInput(paid, result.payload as string | null, method, print), businessLogoUrl: print.logoUrl });
    } finally {
      onClose();
      reload();
    }
  };

  const summary = (label: string, value: unknown, bold = false) => (
    <div className={`flex justify-between text-sm ${bold ? 'border-t pt-2 font-bold' : ''}`}>
      <span>{label}</span>
      <span>{rs(value)}</span>
    </div>
  );

  return (
    <Modal
      title={`Manage Session — ${session.table?.name}`}
      onClose={onClose}
      footer={
        <>
          <button type="button" className={outlineButton} onClick={onClose}>
            Close
          </button>
          {isActive && (
            <button type="button" className={primaryButton} disabled={actionLoading} onClick={() => void end()}>
              {actionLoading ? 'Closing...' : 'End Session'}
            </button>
          )}
          {isCompleted && (
            <button type="button" className={primaryButton} disabled={actionLoading} onClick={() => void collect()}>
              {actionLoading ? 'Processing...' : `Collect ${rs(session.totalAmount)}`}
            </button>
          )}
        </>
      }
    >
      <div className="space-y-4">
        <div className="flex justify-between text-sm">
          <span>{isActive ? 'Elapsed' : 'Duration'}</span>
          <span className="font-semibold">{isActive ? arcadeElapsed(secondsSince(session.startTime, now)) : `${MoneyText(session.durationMinutes)} min`}</span>
        </div>
        {(isActive || isCompleted) && (
          <div>
            <span className={labelClass}>Customer</span>
            {session.customerName ? (
              <div className="flex items-center justify-between rounded-md border px-3 py-2 text-sm">
                <span>{session.customerName}</span>
                <button type="button" aria-label="Remove customer" className="text-red-600" onClick={() => void setCustomer(null)}>
                  <Trash2 className="h-4 w-4" />
                </button>
              </div>
            ) : (
              <CustomerPicker value={null} onChange={(c) => c && void setCustomer(c.id)} placeholder="Search customer..." />
            )}
          </div>
        )}
        {isActive && (
          <div className="space-y-2 rounded-lg border p-3">
            <div className="flex items-center justify-between">
              <span className="font-semibold">{`Add ${custom ? 'Custom Item' : 'Product'}`}</span>
              <button type="button" className="text-sm text-blue-600" onClick={() => setCustom((c) => !c)}>
                {custom ? 'Search catalog instead' : 'Custom item'}
              </button>
            </div>
            {custom ? (
              <div className="grid grid-cols-3 gap-2">
                <input aria-label="Item name" placeholder="Item name" className={fieldClass} value={name} onChange={(e) => setName(e.target.value)} />
                <input aria-label="Price" placeholder="Price" type="number" min={0} step={0.01} className={fieldClass} value={price} onChange={(e) => setPrice(e.target.value)} />
                <input aria-label="Quantity" type="number" min={1} className={fieldClass} value={quantity} onChange={(e) => setQuantity(e.target.value)} />
              </div>
            ) : (
              <div className="flex gap-2">
                <div className="flex-1">
                  {product ? (
                    <div className="rounded-md border border-blue-200 bg-blue-50 px-3 py-2 text-sm">{`${product.name} — ${rs(product.price)}`}</div>
                  ) : (
                    <ProductPicker key={pickerKey} onPick={setProduct} />
                  )}
                </div>
                <input aria-label="Quantity" type="number" min={1} className={`${fieldClass} w-20`} value={quantity} onChange={(e) => setQuantity(e.target.value)} />
              </div>
            )}
            <button type="button" className={primaryButton} disabled={!canAdd || actionLoading} onClick={() => void add()}>
              Add
            </button>
          </div>
        )}
        <div className="space-y-1" data-testid="arcade-items">
          {session.items.map((i) => (
            <div key={i.id} className="flex items-center justify-between text-sm">
              <span>{`${i.productName} × ${i.quantity}`}</span>
              <span className="flex items-center gap-2">
                {rs(i.totalPrice)}
                {isActive && (
                  <button type="button" aria-label={`Remove ${i.productName}`} className="text-red-600" onClick={() => void remove(i.id)}>
                    <Trash2 className="h-4 w-4" />
                  </button>
                )}
              </span>
            </div>
          ))}
        </div>
        {isCompleted && (
          <div className="space-y-1 rounded-lg bg-gray-50 p-3 dark:bg-gray-800" data-testid="arcade-bill">
            {summary('Session charge', session.sessionCharge)}
            {summary('Items', session.itemsTotal)}
            {num(session.taxAmount) > 0 && summary('Tax', session.taxAmount)}
            {summary('Total', session.totalAmount, true)}
            <div className="pt-2">
              <label htmlFor="arcade-method" className={labelClass}>Payment Method</label>
              <select id="arcade-method" className={fieldClass} value={method} onChange={(e) => setMethod(e.target.value)}>
                {ArcadePaymentMethods.map((m) => (
                  <option key={m}>{m}</option>
                ))}
              </select>
            </div>
          </div>
        )}
      </div>
    </Modal>
  );
}

export default function ArcadeSessionsView() {
  const dispatch = useAppDispatch();
  const { sessions, stations, dashboard, actionLoading } = useAppSelector(selectArcade);
  const [filter, setFilter] = useState<Filter>('All');
  const [starting, setStarting] = useState(false);
  const [open, setOpen] = useState<string | null>(null);
  const [deleting, setDeleting] = useState<ArcadeSession | null>(null);

  const reload = () => {
    void dispatch(arcade.fetchSessions());
    void dispatch(arcade.fetchStations());
  };
  useEffect(() => {
    void dispatch(arcade.fetchSessions());
    void dispatch(arcade.fetchStations());
    void dispatch(arcade.fetchSessionTypes());
    void dispatch(arcade.fetchDashboard());
    void dispatch(fetchSettings());
    void dispatch(fetchInvoiceTemplate());
  }, [dispatch]);

  const count = (f: Filter) => (filterStatus[f] ? sessions.filter((s) => s.status === filterStatus[f]).length : sessions.length);
  const shown = filterStatus[filter] ? sessions.filter((s) => s.status === filterStatus[filter]) : sessions;
  const stats = dashboard?.stats ?? {};

  const remove = async () => {
    if (!deleting) return;
    const result = await dispatch(arcade.deleteSession(deleting.id));
    if (result.meta.requestStatus === 'rejected') {
      toast.error('Failed to delete session');
      return;
    }
    toast.success('Session removed');
    setDeleting(null);
    reload();
  };

  return (
    <div className="space-y-6 p-6">
      <PageHeader
        title="Sessions"
        subtitle="Start, manage and collect payment for arcade sessions"
        actions={
          <button type="button" className={primaryButton} disabled={!stations.some((s) => s.status === 'Available')} onClick={() => setStarting(true)}>
            <Plus className="h-4 w-4" /> Start Session
          </button>
        }
      />
      <div className="grid gap-3 sm:grid-cols-4">
        <FigureCard label="Active Sessions" value={stats.activeSessions ?? 0} />
        <FigureCard label="Pending Payment" value={sessions.filter((s) => s.status === 'Completed').length} />
        <FigureCard label="Available Stations" value={stats.availableTables ?? 0} />
        <FigureCard label="Today's Revenue" value={rs(stats.todayRevenue ?? 0)} />
      </div>
      <SessionTabs value={filter} onChange={setFilter} label={(f) => `${f} (${count(f)})`} />
      <div className="overflow-x-auto rounded-xl border border-gray-200 dark:border-gray-700">
        <table className="min-w-full text-sm">
          <thead className="bg-gray-50 text-left text-xs uppercase text-gray-500 dark:bg-gray-800">
            <tr>
              {['Station', 'Customer', 'Started', 'Duration', 'Status', 'Bill', 'Actions'].map((h) => (
                <th key={h} className="px-4 py-3">{h}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {shown.length === 0 ? (
              <tr>
                <td colSpan={7} className="px-4 py-6 text-center text-gray-500">No sessions found.</td>
              </tr>
            ) : (
              shown.map((s) => (
                <tr key={s.id} className="border-t border-gray-100 dark:border-gray-800">
                  <td className="px-4 py-3 font-medium">{s.table?.name}</td>
                  <td className="px-4 py-3">{s.customerName || '—'}</td>
                  <td className="px-4 py-3">{clockTime(s.startTime)}</td>
                  <td className="px-4 py-3">{s.status === 'Active' ? 'Active' : durationText(s.durationMinutes)}</td>
                  <td className="px-4 py-3"><SessionStatusBadge status={s.status} /></td>
                  <td className="px-4 py-3">{s.status === 'Active' ? '—' : rs(s.totalAmount)}</td>
                  <td className="px-4 py-3">
                    <div className="flex gap-2">
                      <button type="button" className={outlineButton} onClick={() => setOpen(s.id)}>
                        {s.status === 'Paid' ? 'View' : 'Manage'}
                      </button>
                      <button type="button" aria-label="Delete session" className="rounded p-1 text-red-600 hover:bg-red-50" onClick={() => setDeleting(s)}>
                        <Trash2 className="h-4 w-4" />
                      </button>
                    </div>
                  </td>
                </tr>
              ))
            )}
          </tbody>
        </table>
      </div>
      {starting && <ArcadeStartDialog onClose={() => setStarting(false)} onStarted={reload} />}
      {open && <ArcadeManageDialog id={open} onClose={() => setOpen(null)} />}
      <DeleteDialog
        open={deleting !== null}
        onOpenChange={(o) => !o && setDeleting(null)}
        onConfirm={() => void remove()}
        loading={actionLoading}
        title="Delete Session"
        description={deleting ? `Delete the session on ${deleting.table?.name}? ${deleting.status === 'Active' ? 'The station will be freed.' : 'This cannot be undone.'}` : ''}
      />
    </div>
  );
}
