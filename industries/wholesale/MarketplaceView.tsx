// MarketplaceView ("/admin/marketplace"): the live listings of other vendors
// with filters, tier prices for the quantity in the cart, and the
// WholesaleCartDrawer that places the whole cart at once (one order per
// vendor, all or none).

import { useEffect, useMemo, useRef, useState } from 'react';
import { Minus, Plus, ShoppingCart, X } from 'lucide-react';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { toast } from '../../core/feedback/toast';
import { uploadedImageSource } from '../../core/api/uploads';
import { ListPage, fieldClass, filterClass, outlineButton, primaryButton } from '../../core/widgets/ListPage';
import { PhoneInput, isPhoneValid } from '../../core/widgets/PhoneInput';
import { SearchInput } from '../../core/widgets/SearchInput';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { fetchBusinessSettings, placeCheckout, type MarketplaceListing } from './api';
import { fetchListings, selectMarketplace } from './store';
import { addItem, belowMoq, groupByVendor, setItemQty, tierPrice, type CartItem } from './pricing';

function newKey(): string {
  return typeof crypto !== 'undefined' && 'randomUUID' in crypto ? crypto.randomUUID() : `${Date.now()}-${Math.random().toString(36).slice(2)}`;
}

const distinct = (values: (string | null | undefined)[]) => [...new Set(values.filter((v): v is string => !!v))].sort();

function Stepper({ item, onQty }: { item: CartItem; onQty: (qty: number) => void }) {
  return (
    <div className="flex items-center gap-1">
      <button type="button" aria-label="Decrease" className={outlineButton} onClick={() => onQty(item.qty - 1)}>
        <Minus aria-hidden className="h-3 w-3" />
      </button>
      <input aria-label="Quantity" type="number" className="w-16 rounded border px-1 py-1 text-center" value={item.qty} onChange={(e) => onQty(Number.parseInt(e.target.value, 10) || 0)} />
      <button type="button" aria-label="Increase" className={outlineButton} onClick={() => onQty(item.qty + 1)}>
        <Plus aria-hidden className="h-3 w-3" />
      </button>
    </div>
  );
}

function ListingCard({ listing, item, onAdd, onQty }: { listing: MarketplaceListing; item?: CartItem; onAdd: () => void; onQty: (q: number) => void }) {
  const { fmt } = useCurrency();
  const qty = item?.qty ?? listing.moq;
  const { price, discount } = tierPrice(listing, qty);
  const applying = [...listing.priceTiers].sort((a, b) => a.minQty - b.minQty);
  const current = item ? applying.filter((t) => t.minQty <= item.qty).pop() : undefined;
  const image = uploadedImageSource(listing.imageUrl);
  return (
    <article aria-label={listing.productName} className="flex flex-col rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
      {image ? (
        <img src={image} alt={listing.productName} className="mb-2 h-32 w-full rounded object-cover" />
      ) : (
        <div className="mb-2 flex h-32 items-center justify-center rounded bg-gray-100 text-sm text-gray-500">{listing.category ?? ''}</div>
      )}
      <h3 className="font-semibold">{listing.productName}</h3>
      <p className="text-sm text-gray-500">{listing.vendorBusiness?.name}</p>
      {listing.vendorCategory && <span className="mt-1 w-fit rounded-full bg-blue-50 px-2 text-xs text-blue-700">{listing.vendorCategory}</span>}
      {listing.description && <p className="line-clamp-2 text-sm text-gray-600">{listing.description}</p>}
      <p className="mt-2">
        {item && discount > 0 ? (
          <>
            <span className="font-semibold text-green-600">{fmt(price)}</span> <s className="text-sm text-gray-400">{fmt(listing.basePrice)}</s>{' '}
            <span className="text-xs text-green-700">{discount}% off</span>
          </>
        ) : (
          <span className="font-semibold">{fmt(listing.basePrice)}</span>
        )}
        <span className="text-sm text-gray-500">/{listing.unit}</span>
      </p>
      <p className="text-xs text-gray-500">
        MOQ: {listing.moq} {listing.unit}
      </p>
      <div className="mt-1 flex flex-wrap gap-1">
        {applying.map((t) => (
          <span key={t.minQty} className={`rounded px-1.5 text-xs ${current === t ? 'bg-green-100 text-green-800' : 'bg-gray-100 text-gray-600'}`}>
            ≥{t.minQty}: {t.discountPct}% off
          </span>
        ))}
        {Object.values(listing.meta ?? {})
          .slice(0, 3)
          .map((v) => (
            <span key={v} className="rounded bg-gray-50 px-1.5 text-xs text-gray-600">
              {v}
            </span>
          ))}
      </div>
      <div className="mt-auto pt-3">
        {item ? (
          <>
            <Stepper item={item} onQty={onQty} />
            {belowMoq(item) && (
              <p className="text-xs text-red-600">
                Min. order is {listing.moq} {listing.unit}
              </p>
            )}
          </>
        ) : (
          <button type="button" className={primaryButton} onClick={onAdd}>
            Add to Cart
          </button>
        )}
      </div>
    </article>
  );
}

function CartDrawer({ cart, setCart, onClose, onPlaced }: { cart: CartItem[]; setCart: (c: CartItem[]) => void; onClose: () => void; onPlaced: () => void }) {
  const { fmt } = useCurrency();
  const user = useAppSelector((state) => state.auth.user);
  const [contactName, setContactName] = useState(user?.name ?? '');
  const [phone, setPhone] = useState('');
  const [address, setAddress] = useState('');
  const [notes, setNotes] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [placing, setPlacing] = useState(false);
  const key = useRef(newKey());
  useEffect(() => {
    void fetchBusinessSettings().then((s) => {
      if (!s) return;
      setPhone((p) => p || s.phone || '');
      setAddress((a) => a || s.address || '');
    });
  }, []);
  const groups = groupByVendor(cart);
  const total = groups.reduce((sum, g) => sum + g.total, 0);
  const phoneOk = phone === '' || isPhoneValid(phone);
  const place = async () => {
    if (!phoneOk) {
      toast.error('Please enter a valid phone number');
      return;
    }
    setPlacing(true);
    setError(null);
    const result = await placeCheckout(
      {
        orders: groups.map((g) => ({ vendorBusinessId: g.vendorBusinessId, lines: g.items.map((i) => ({ listingId: i.listing.id, qty: i.qty })) })),
        ...(notes.trim() ? { notes: notes.trim() } : {}),
        ...(contactName.trim() ? { contactName: contactName.trim() } : {}),
        ...(phone ? { contactPhone: phone } : {}),
        ...(address.trim() ? { deliveryAddress: address.trim() } : {}),
      },
      key.current,
    );
    setPlacing(false);
    if (!result.ok) {
      setError(result.message);
      return;
    }
    key.current = newKey();
    setNotes('');
    toast.success(`Orders placed! Numbers: ${result.numbers.join(', ')}`);
    onPlaced();
  };
  return (
    <div role="dialog" aria-label="Wholesale Cart" className="fixed inset-y-0 right-0 z-40 flex w-[440px] max-w-full flex-col border-l border-gray-200 bg-white shadow-xl dark:border-gray-700 dark:bg-gray-900">
      <div className="flex items-center justify-between border-b p-4">
        <h2 className="text-lg font-semibold">Wholesale Cart</h2>
        <button type="button" aria-label="Close" onClick={onClose}>
          <X aria-hidden className="h-5 w-5" />
        </button>
      </div>
      <div className="flex-1 space-y-4 overflow-y-auto p-4">
        {cart.length === 0 ? (
          <p className="text-gray-500">Your cart is empty</p>
        ) : (
          <>
            {groups.map((g) => (
              <section key={g.vendorBusinessId} className="rounded-lg border p-3">
                <div className="mb-2 flex justify-between font-medium">
                  <span>{g.vendorName}</span>
                  <span>{fmt(g.total)}</span>
                </div>
                {g.items.map((i) => {
                  const { price, discount } = tierPrice(i.listing, i.qty);
                  return (
                    <div key={i.listing.id} className="mb-2 border-t pt-2 text-sm">
                      <div className="flex justify-between">
                        <span className="font-medium">{i.listing.productName}</span>
                        <button type="button" aria-label={`Remove ${i.listing.productName}`} onClick={() => setCart(setItemQty(cart, i.listing.id, 0))}>
                          <X aria-hidden className="h-4 w-4" />
                        </button>
                      </div>
                      <p className="text-gray-500">
                        {fmt(price)}/{i.listing.unit} {discount > 0 && `(${discount}% off)`}
                      </p>
                      {belowMoq(i) && <p className="text-xs text-red-600">Min. {i.listing.moq} required</p>}
                      <div className="flex items-center justify-between">
                        <Stepper item={i} onQty={(q) => setCart(setItemQty(cart, i.listing.id, q))} />
                        <span>{fmt(price * i.qty)}</span>
                      </div>
                    </div>
                  );
                })}
              </section>
            ))}
            <section className="space-y-2">
              <h3 className="font-medium">Delivery Details</h3>
              <input aria-label="Contact name" className={fieldClass} placeholder="Contact name" value={contactName} onChange={(e) => setContactName(e.target.value)} />
              <PhoneInput aria-label="Phone" value={phone} onChange={setPhone} error={!phoneOk} />
              <input aria-label="Delivery address" className={fieldClass} placeholder="Delivery address" value={address} onChange={(e) => setAddress(e.target.value)} />
              <textarea aria-label="Notes (optional)" className={fieldClass} placeholder="Add any notes for the vendor(s)..." value={notes} onChange={(e) => setNotes(e.target.value)} />
            </section>
            {error && (
              <p role="alert" className="text-sm text-red-600">
                {error}
              </p>
            )}
          </>
        )}
      </div>
      {cart.length > 0 && (
        <div className="space-y-2 border-t p-4">
          <div className="flex justify-between font-semibold">
            <span>
              Total ({groups.length} {groups.length === 1 ? 'vendor' : 'vendors'})
            </span>
            <span>{fmt(total)}</span>
          </div>
          {groups.length > 1 && <p className="text-xs text-gray-500">{groups.length} separate orders will be placed (one per vendor)</p>}
          <button type="button" className={`${primaryButton} w-full`} disabled={placing || !phoneOk || cart.some(belowMoq)} onClick={() => void place()}>
            {placing ? 'Placing Orders…' : 'Place Order'}
          </button>
        </div>
      )}
    </div>
  );
}

export default function MarketplaceView() {
  const dispatch = useAppDispatch();
  const { listings, loading } = useAppSelector(selectMarketplace);
  const [search, setSearch] = useState('');
  const [specialization, setSpecialization] = useState('');
  const [vendor, setVendor] = useState('');
  const [category, setCategory] = useState('');
  const [cart, setCart] = useState<CartItem[]>([]);
  const [drawer, setDrawer] = useState(false);
  useEffect(() => {
    void dispatch(fetchListings());
  }, [dispatch]);
  const specializations = useMemo(() => distinct(listings.map((l) => l.vendorCategory)), [listings]);
  const vendors = useMemo(() => distinct(listings.map((l) => l.vendorBusiness?.name)), [listings]);
  const categories = useMemo(() => distinct(listings.map((l) => l.category)), [listings]);
  const shown = listings.filter((l) => {
    const needle = search.trim().toLowerCase();
    if (needle && !l.productName.toLowerCase().includes(needle) && !(l.vendorBusiness?.name ?? '').toLowerCase().includes(needle)) return false;
    if (specialization && l.vendorCategory !== specialization) return false;
    if (vendor && l.vendorBusiness?.name !== vendor) return false;
    return !category || l.category === category;
  });
  const select = (label: string, value: string, set: (v: string) => void, choices: string[]) => (
    <select aria-label={label} className={filterClass} value={value} onChange={(e) => set(e.target.value)}>
      <option value="">{label}</option>
      {choices.map((c) => (
        <option key={c} value={c}>
          {c}
        </option>
      ))}
    </select>
  );
  return (
    <ListPage
      title="Wholesale Marketplace"
      subtitle="Browse and buy from approved vendors at bulk prices"
      actions={
        <button type="button" className={`${outlineButton} relative`} onClick={() => setDrawer(true)}>
          <ShoppingCart aria-hidden className="h-4 w-4" />
          Cart
          {cart.length > 0 && <span className="absolute -right-2 -top-2 rounded-full bg-red-600 px-1.5 text-xs text-white">{cart.length}</span>}
        </button>
      }
    >
      <div className="flex flex-wrap gap-2">
        <SearchInput placeholder="Search products or vendors..." onSearch={setSearch} />
        {specializations.length > 0 && select('All Specializations', specialization, setSpecialization, specializations)}
        {vendors.length > 1 && select('All Vendors', vendor, setVendor, vendors)}
        {categories.length > 0 && select('All Categories', category, setCategory, categories)}
      </div>
      {loading ? (
        <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-4">
          {Array.from({ length: 8 }, (_, i) => (
            <div key={i} className="h-64 animate-pulse rounded-xl bg-gray-100" />
          ))}
        </div>
      ) : listings.length === 0 ? (
        <div className="py-12 text-center">
          <p className="font-medium">No vendor listings yet</p>
          <p className="text-sm text-gray-500">Approved vendors will appear here once they add products</p>
        </div>
      ) : shown.length === 0 ? (
        <p className="py-12 text-center text-gray-500">No products match your search</p>
      ) : (
        <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-4">
          {shown.map((l) => (
            <ListingCard
              key={l.id}
              listing={l}
              item={cart.find((c) => c.listing.id === l.id)}
              onAdd={() => setCart(addItem(cart, l))}
              onQty={(q) => setCart(setItemQty(cart, l.id, q))}
            />
          ))}
        </div>
      )}
      {drawer && (
        <CartDrawer
          cart={cart}
          setCart={setCart}
          onClose={() => setDrawer(false)}
          onPlaced={() => {
            setCart([]);
            setDrawer(false);
            void dispatch(fetchListings());
          }}
        />
      )}
    </ListPage>
  );
}
