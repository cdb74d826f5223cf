// OrderManagementView ("/admin/restaurant/orders"): what the kitchen
// watches. The orders under the status filter as cards with the actions
// their status allows, the counters over the loaded list, and the dialog
// that takes a new order. The list reloads after each change made here and
// whenever another counter takes or moves an order (the kitchen feed).

import { useCallback, useEffect, useRef, useState, type FormEvent } from 'react';
import { Dialog, DialogButtons, Field, fieldClass, ListPage, outlineButton, primaryButton } from '../../core/widgets/ListPage';
import { toast } from '../../core/feedback/toast';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { createOrder, fetchOrders, fetchTables, moveOrder } from './api';
import { orderActions, orderCounters, orderHeading, orderLines, orderStatusColour, orderTime, parseOrderItems, visibleOrders } from './desk';
import { useKitchenFeed } from './kitchen-feed';
import { OrderStatuses, type RestaurantOrder, type RestaurantTable } from './types';
import { Chip, Counter, FilterSelect, Refusal, useSave } from './ui';

function OrderDialog({ tables, onClose, onCreated }: { tables: RestaurantTable[]; onClose: () => void; onCreated: () => void }) {
  const [tableId, setTableId] = useState('');
  const [items, setItems] = useState('');
  const [notes, setNotes] = useState('');
  const { busy, refusal, run } = useSave(onCreated);
  const submit = (e: FormEvent) => {
    e.preventDefault();
    void run(() => createOrder({ items: parseOrderItems(items), notes, ...(tableId ? { tableId } : {}) }));
  };
  return (
    <Dialog title="Create New Order" onClose={onClose}>
      <form className="space-y-4" onSubmit={submit}>
        <Field label="Table">
          {(id) => (
            <select id={id} className={fieldClass} value={tableId} onChange={(e) => setTableId(e.target.value)}>
              <option value="">Select table</option>
              {tables.map((t) => (
                <option key={t.id} value={t.id}>
                  Table {t.tableNumber}
                </option>
              ))}
            </select>
          )}
        </Field>
        <Field label="Items (comma separated)">
          {(id) => (
            <input id={id} required className={fieldClass} placeholder="2x Grilled Salmon, 1x Caesar Salad" value={items}
              onChange={(e) => setItems(e.target.value)} />
          )}
        </Field>
        <Field label="Notes">
          {(id) => (
            <textarea id={id} rows={2} className={fieldClass} placeholder="Special requests..." value={notes}
              onChange={(e) => setNotes(e.target.value)} />
          )}
        </Field>
        <Refusal message={refusal} />
        <DialogButtons onCancel={onClose} confirm={`${busy ? 'Creating...' : 'Create'} Order`} disabled={busy} />
      </form>
    </Dialog>
  );
}

function OrderCard({ order, moving, onMove }: { order: RestaurantOrder; moving: boolean; onMove: (status: string) => void }) {
  const { symbol } = useCurrency();
  return (
    <div data-testid="order-card" className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
      <div className="flex items-start justify-between gap-2">
        <div>
          <h3 className="font-semibold text-gray-900 dark:text-gray-100">{orderHeading(order)}</h3>
          <p className="text-xs text-gray-500">{orderTime(order.createdAt)}</p>
        </div>
        <Chip colour={orderStatusColour(order.status)}>{order.status}</Chip>
      </div>
      <p className="mt-3 text-sm font-medium text-gray-700 dark:text-gray-200">Items:</p>
      <ul className="text-sm text-gray-600 dark:text-gray-300">
        {orderLines(order).map((line, i) => (
          <li key={i}>
            {line.quantity}x {line.name}
            {line.price !== '0' ? ` - ${symbol}${line.price}` : ''}
          </li>
        ))}
      </ul>
      {order.notes && <p className="mt-2 text-xs italic text-gray-500">{order.notes}</p>}
      <div className="mt-3 flex items-center justify-between border-t border-gray-100 pt-3 dark:border-gray-800">
        <span className="text-sm font-semibold text-gray-900 dark:text-gray-100">
          Total: {symbol}
          {String(order.total)}
        </span>
        <div className="flex gap-2">
          {orderActions(order.status).map((action) => (
            <button key={action.label} type="button" className={action.label === 'Cancel' ? outlineButton : primaryButton}
              disabled={moving} onClick={() => onMove(action.status)}>
              {action.label}
            </button>
          ))}
        </div>
      </div>
    </div>
  );
}

export default function OrderManagementView() {
  const [orders, setOrders] = useState<RestaurantOrder[]>([]);
  const [tables, setTables] = useState<RestaurantTable[]>([]);
  const [filter, setFilter] = useState('all');
  const [loading, setLoading] = useState(true);
  const [creating, setCreating] = useState(false);
  const [moving, setMoving] = useState<string | null>(null);
  // Answers of an older filter never replace a newer list.
  const sequence = useRef(0);

  const reload = useCallback(async () => {
    const mine = ++sequence.current;
    const loaded = await fetchOrders(filter);
    if (mine !== sequence.current) return;
    if (loaded) setOrders(loaded);
    setLoading(false);
  }, [filter]);
  useEffect(() => {
    setLoading(true);
    void reload();
  }, [reload]);
  useEffect(() => {
    void fetchTables().then((loaded) => loaded && setTables(loaded));
  }, []);
  useKitchenFeed(() => void reload());

  const move = async (order: RestaurantOrder, status: string) => {
    // Another counter may have moved it first: say so, and show where it is now.
    setMoving(order.id);
    const result = await moveOrder(order.id, status);
    setMoving(null);
    if (!result.ok) toast.error(result.message);
    void reload();
  };

  const shown = visibleOrders(orders, filter);
  const counts = orderCounters(shown);
  return (
    <ListPage title="Order Management" subtitle="Track and manage restaurant orders" addLabel="Create New Order"
      onAdd={() => setCreating(true)}>
      <div className="grid grid-cols-1 gap-4 sm:grid-cols-3">
        <Counter testId="order-counter" label="Preparing" value={counts.preparing} />
        <Counter testId="order-counter" label="Ready to Serve" value={counts.ready} />
        <Counter testId="order-counter" label="Served" value={counts.served} />
      </div>
      <FilterSelect
        label="Filter by Status"
        value={filter}
        onChange={setFilter}
        options={[{ value: 'all', label: 'All Orders' }, ...OrderStatuses.map((s) => ({ value: s, label: s }))]}
      />
      {loading ? (
        <p className="py-10 text-center text-sm text-gray-500">Loading orders...</p>
      ) : shown.length === 0 ? (
        <p className="py-10 text-center text-sm text-gray-500">No orders found</p>
      ) : (
        <div className="grid grid-cols-1 gap-4 md:grid-cols-2 xl:grid-cols-3">
          {shown.map((order) => (
            <OrderCard key={order.id} order={order} moving={moving === order.id} onMove={(status) => void move(order, status)} />
          ))}
        </div>
      )}
      {creating && (
        <OrderDialog tables={tables} onClose={() => setCreating(false)} onCreated={() => { setCreating(false); void reload(); }} />
      )}
    </ListPage>
  );
}
