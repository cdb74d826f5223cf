// BrowseFactoriesView ("/admin/pharmacy/factories"): the approved factory
// partners, the chosen factory's medicines, and an order cart for it
// (emptied when another factory is chosen).

import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { Dialog, Field, fieldClass, ListPage, outlineButton, primaryButton } from '../../core/widgets/ListPage';
import { dollars, fetchConnectedFactories, fetchFactoryMedicines, placeOrder, type CatalogueMedicine, type ConnectedFactory } from './api';
import { addToCart, cartTotal, setQuantity, type CartLine } from './cart';

export default function BrowseFactoriesView() {
  const navigate = useNavigate();
  const [factories, setFactories] = useState<ConnectedFactory[]>([]);
  const [factory, setFactory] = useState<ConnectedFactory['factory'] | null>(null);
  const [medicines, setMedicines] = useState<CatalogueMedicine[]>([]);
  const [loadingMedicines, setLoadingMedicines] = useState(false);
  const [cart, setCart] = useState<CartLine[]>([]);
  const [placing, setPlacing] = useState(false);
  const [dialog, setDialog] = useState(false);
  const [notes, setNotes] = useState('');
  const [banner, setBanner] = useState<string | null>(null);
  const [refusal, setRefusal] = useState<string | null>(null);

  useEffect(() => {
    void fetchConnectedFactories().then((loaded) => loaded && setFactories(loaded));
  }, []);
  useEffect(() => {
    if (!factory) return;
    let live = true;
    setLoadingMedicines(true);
    void fetchFactoryMedicines(factory.id).then((loaded) => {
      if (!live) return;
      setMedicines(loaded ?? []);
      setLoadingMedicines(false);
    });
    return () => {
      live = false;
    };
  }, [factory]);

  const choose = (f: ConnectedFactory['factory']) => {
    if (factory?.id !== f.id) setCart([]);
    setFactory(f);
  };
  const submit = async () => {
    if (!factory) return;
    setPlacing(true);
    setRefusal(null);
    const result = await placeOrder({ factoryId: factory.id, items: cart.map((l) => ({ medicineId: l.medicineId, quantity: l.quantity })), notes });
    setPlacing(false);
    if (!result.ok) {
      setRefusal(result.message);
      return;
    }
    setCart([]);
    setNotes('');
    setDialog(false);
    setBanner(result.data?.orderNumber ? `✓ Order ${result.data.orderNumber} placed successfully!` : 'Order placed');
  };
  const total = cartTotal(cart);

  return (
    <ListPage
      title="Browse Factories"
      subtitle="View connected factories and place medicine orders"
      actions={
        <button type="button" className={outlineButton} onClick={() => navigate('/admin/pharmacy/connections')}>
          Manage Connections
        </button>
      }
    >
      {banner && (
        <div role="status" className="flex items-center justify-between rounded-lg bg-green-100 px-4 py-3 text-green-800">
          <span>{banner}</span>
          <button type="button" className="text-sm underline" onClick={() => setBanner(null)}>
            Dismiss
          </button>
        </div>
      )}
      <div className="grid gap-4 lg:grid-cols-3">
        <section className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
          <h2 className="mb-2 font-semibold">Connected Factories</h2>
          {factories.length === 0 ? (
            <div className="space-y-2 text-sm text-gray-500">
              <p>No connected factories</p>
              <button type="button" className={outlineButton} onClick={() => navigate('/admin/pharmacy/connections')}>
                Connect a Factory
              </button>
            </div>
          ) : (
            <ul className="space-y-1">
              {factories.map((f) => (
                <li key={f.connectionId}>
                  <button
                    type="button"
                    className={`w-full rounded-md px-3 py-2 text-left ${factory?.id === f.factory.id ? 'bg-blue-100 dark:bg-blue-900/40' : 'hover:bg-gray-100 dark:hover:bg-gray-800'}`}
                    onClick={() => choose(f.factory)}
                  >
                    {f.factory.name}
                  </button>
                </li>
              ))}
            </ul>
          )}
        </section>
        <section className="space-y-3 rounded-xl border border-gray-200 bg-white p-4 lg:col-span-2 dark:border-gray-700 dark:bg-gray-900">
          {!factory ? (
            <p className="text-gray-500">Select a factory to browse medicines</p>
          ) : loadingMedicines ? (
            <p className="text-gray-500">Loading medicines...</p>
          ) : medicines.length === 0 ? (
            <p className="text-gray-500">No available medicines from {factory.name}</p>
          ) : (
            <div className="grid gap-3 sm:grid-cols-2">
              {medicines.map((m) => {
                const line = cart.find((l) => l.medicineId === m.id);
                return (
                  <article key={m.id} aria-label={m.name} className="rounded-lg border border-gray-200 p-3 dark:border-gray-700">
                    <p className="font-medium">{m.name}</p>
                    {m.composition && <p className="text-sm text-gray-500">{m.composition}</p>}
                    <p className="text-sm">
                      {dollars(m.price)} · Stock: {m.stock}
                    </p>
                    {line ? (
                      <div className="mt-2 flex items-center gap-2">
                        <button type="button" aria-label="Decrease" className={outlineButton} onClick={() => setCart(setQuantity(cart, m.id, line.quantity - 1))}>
                          −
                        </button>
                        <span>{line.quantity}</span>
                        <button type="button" aria-label="Increase" className={outlineButton} onClick={() => setCart(setQuantity(cart, m.id, line.quantity + 1))}>
                          +
                        </button>
                      </div>
                    ) : (
                      <button type="button" className={`${primaryButton} mt-2`} onClick={() => setCart(addToCart(cart, m))}>
                        Add
                      </button>
                    )}
                  </article>
                );
              })}
            </div>
          )}
          {cart.length > 0 && (
            <button type="button" className={primaryButton} onClick={() => setDialog(true)}>
              {cart.length} items · ${total.toFixed(2)}
            </button>
          )}
        </section>
      </div>
      {dialog && factory && (
        <Dialog title={`Place Order — ${factory.name}`} onClose={() => setDialog(false)}>
          <div className="space-y-3">
            <ul className="text-sm">
              {cart.map((l) => (
                <li key={l.medicineId} className="flex justify-between">
                  <span>
                    {l.name} × {l.quantity}
                  </span>
                  <span>{dollars(l.price * l.quantity)}</span>
                </li>
              ))}
            </ul>
            <p className="flex justify-between font-semibold">
              <span>Total</span>
              <span>{dollars(total)}</span>
            </p>
            <Field label="Notes (optional)">
              {(id) => <textarea id={id} className={fieldClass} placeholder="Any special instructions..." value={notes} onChange={(e) => setNotes(e.target.value)} />}
            </Field>
            {refusal && (
              <p role="alert" className="text-sm text-red-600">
                {refusal}
              </p>
            )}
            <div className="flex justify-end gap-2">
              <button type="button" className={outlineButton} onClick={() => setDialog(false)}>
                Cancel
              </button>
              <button type="button" className={primaryButton} disabled={placing} onClick={() => void submit()}>
                {placing ? 'Placing...' : 'Place Order'}
              </button>
            </div>
          </div>
        </Dialog>
      )}
    </ListPage>
  );
}
