// VendorListingsView ("/admin/vendor/listings"): the vendor's listings with
// their tiers, the active toggle, and the listing dialog (image, prices, MOQ,
// stock, delivery, bulk tiers, compliance fields). Listing needs an active
// vendor profile; the service refuses it otherwise.

import { useCallback, useEffect, useState, type FormEvent } from 'react';
import { ChevronDown, ChevronUp, Pencil, Trash2 } from 'lucide-react';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { toast } from '../../core/feedback/toast';
import { permits } from '../../core/portals/permission-codes';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { useDeleteConfirm } from '../../core/widgets/useDeleteConfirm';
import { Dialog, Field, fieldClass, iconButton, ListPage, outlineButton, primaryButton, StatusBadge } from '../../core/widgets/ListPage';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { addCategory, fetchCategories, type MarketplaceListing, type PriceTier } from './api';
import { createVendorListing, deleteVendorListing, fetchVendorListings, selectVendorListings, updateVendorListing } from './store';
import { complianceFields } from './pricing';
import { ImagePicker } from './ui';

interface Draft {
  productName: string;
  description: string;
  imageUrl: string;
  basePrice: string;
  moq: string;
  unit: string;
  category: string;
  stock: string;
  isActive: boolean;
  deliveryCharge: string;
  deliveryPaymentMethods: string;
  tiers: { minQty: string; discountPct: string }[];
  meta: Record<string, string>;
}

function draftOf(l: MarketplaceListing | null): Draft {
  return {
    productName: l?.productName ?? '',
    description: l?.description ?? '',
    imageUrl: l?.imageUrl ?? '',
    basePrice: l ? String(l.basePrice) : '',
    moq: l ? String(l.moq) : '1',
    unit: l?.unit ?? 'piece',
    category: l?.category ?? '',
    stock: l ? String(l.stock) : '0',
    isActive: l?.isActive ?? true,
    deliveryCharge: l?.deliveryCharge != null ? String(l.deliveryCharge) : '',
    deliveryPaymentMethods: l?.deliveryPaymentMethods ?? '',
    tiers: (l?.priceTiers ?? []).map((t) => ({ minQty: String(t.minQty), discountPct: String(t.discountPct) })),
    meta: l?.meta ?? {},
  };
}

function ListingDialog({ editing, currency, onClose, onSaved }: { editing: MarketplaceListing | null; currency: string; onClose: () => void; onSaved: () => void }) {
  const dispatch = useAppDispatch();
  const user = useAppSelector((state) => state.auth.user);
  const delivers = permits(user?.permissionCodes, 'handle_deliveries');
  const compliance = complianceFields(user?.permissionCodes?.length ? user.permissionCodes : user?.businessPermissionCodes);
  const [d, setD] = useState<Draft>(draftOf(editing));
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [categories, setCategories] = useState<{ id: string; name: string }[]>([]);
  const [adding, setAdding] = useState<string | null>(null);
  useEffect(() => {
    void fetchCategories().then((loaded) => loaded && setCategories(loaded));
  }, []);
  const set = (key: keyof Draft) => (e: { target: { value: string } }) => setD({ ...d, [key]: e.target.value });
  const base = Number.parseFloat(d.basePrice);
  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (!d.productName.trim()) return setError('Product name is required.');
    if (!(base > 0)) return setError('Base price must be greater than 0.');
    setError(null);
    const tiers: PriceTier[] = d.tiers.map((t) => ({ minQty: Number(t.minQty), discountPct: Number(t.discountPct) }));
    const body: Record<string, unknown> = {
      productName: d.productName.trim(),
      basePrice: base,
      moq: Number.parseInt(d.moq, 10) || 1,
      unit: d.unit.trim() || 'piece',
      isActive: d.isActive,
      stock: Number.parseInt(d.stock, 10) || 0,
      priceTiers: tiers,
      deliveryCharge: d.deliveryCharge.trim() === '' ? null : Number(d.deliveryCharge),
      deliveryPaymentMethods: d.deliveryPaymentMethods || null,
      ...(d.description.trim() ? { description: d.description.trim() } : editing ? { description: null } : {}),
      ...(d.category ? { category: d.category } : editing ? { category: null } : {}),
      ...(d.imageUrl ? { imageUrl: d.imageUrl } : editing ? { imageUrl: null } : {}),
      ...(compliance ? { meta: d.meta } : {}),
    };
    setSaving(true);
    const result = editing ? await dispatch(updateVendorListing({ id: editing.id, fields: body })) : await dispatch(createVendorListing(body));
    setSaving(false);
    if (!updateVendorListing.fulfilled.match(result) && !createVendorListing.fulfilled.match(result)) {
      const refusal = typeof result.payload === 'string' ? result.payload : 'Failed to save listing';
      toast.error(refusal);
      setError(refusal);
      return;
    }
    toast.success(editing ? 'Listing updated' : 'Listing created');
    onSaved();
  };
  const createCategory = async () => {
    if (!adding?.trim()) return;
    const result = await addCategory(adding.trim());
    if (!result.ok) {
      toast.error('Failed to add category');
      return;
    }
    toast.success('Category added');
    setCategories([...categories, result.data]);
    setD({ ...d, category: result.data.name });
    setAdding(null);
  };
  return (
    <Dialog title={editing ? 'Edit Listing' : 'Add Listing'} onClose={onClose}>
      <form className="max-h-[70vh] space-y-3 overflow-y-auto pr-1" onSubmit={(e) => void submit(e)}>
        <Field label="Product Name *">{(id) => <input id={id} className={fieldClass} placeholder="e.g. Wireless Earbuds" value={d.productName} onChange={set('productName')} />}</Field>
        <Field label="Description">{(id) => <textarea id={id} className={fieldClass} placeholder="Short product description..." value={d.description} onChange={set('description')} />}</Field>
        <div>
          <p className="mb-1 text-sm font-medium">
            Product Image <span className="text-gray-400">(optional)</span>
          </p>
          <ImagePicker label="Product Image" value={d.imageUrl} onChange={(imageUrl) => setD({ ...d, imageUrl })} prompt="Click to upload image" removeLabel="Remove image" />
        </div>
        <div className="grid grid-cols-3 gap-3">
          <Field label={`Base Price (${currency}) *`}>{(id) => <input id={id} type="number" step="0.01" className={fieldClass} value={d.basePrice} onChange={set('basePrice')} />}</Field>
          <Field label="Min. Order Qty (MOQ)">{(id) => <input id={id} type="number" min={1} className={fieldClass} value={d.moq} onChange={set('moq')} />}</Field>
          <Field label="Unit">{(id) => <input id={id} className={fieldClass} placeholder="piece, kg, box..." value={d.unit} onChange={set('unit')} />}</Field>
        </div>
        <Field label="Category">
          {(id) => (
            <div className="flex gap-2">
              <select id={id} className={fieldClass} value={d.category} onChange={set('category')}>
                <option value="">— Select category —</option>
                {categories.map((c) => (
                  <option key={c.id} value={c.name}>
                    {c.name}
                  </option>
                ))}
              </select>
              <button type="button" className="text-sm text-blue-600" onClick={() => setAdding('')}>
                Add new
              </button>
            </div>
          )}
        </Field>
        {adding !== null && (
          <div className="space-y-2 rounded border p-3">
            <p className="font-medium">Add New Category</p>
            <input aria-label="Category Name *" className={fieldClass} placeholder="e.g. Apparel" value={adding} onChange={(e) => setAdding(e.target.value)} />
            <button type="button" className={outlineButton} onClick={() => void createCategory()}>
              Add Category
            </button>
          </div>
        )}
        <Field label="Quantity in Stock">
          {(id) => (
            <>
              <input id={id} type="number" className={fieldClass} value={d.stock} onChange={set('stock')} />
              <p className="text-xs text-gray-500">How many you have available to sell right now — via the marketplace and your own POS.</p>
            </>
          )}
        </Field>
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={d.isActive} onChange={(e) => setD({ ...d, isActive: e.target.checked })} />
          Active (visible in marketplace)
        </label>
        {delivers && (
          <div className="grid grid-cols-2 gap-3">
            <Field label={`Delivery Charge (${currency})`}>
              {(id) => (
                <>
                  <input id={id} type="number" step="0.01" className={fieldClass} placeholder="0.00 — blank = free" value={d.deliveryCharge} onChange={set('deliveryCharge')} />
                  {d.deliveryCharge.trim() === '' && <p className="text-xs text-gray-500">Free delivery</p>}
                </>
              )}
            </Field>
            <Field label="Payment Method">
              {(id) => (
                <select id={id} className={fieldClass} value={d.deliveryPaymentMethods} onChange={set('deliveryPaymentMethods')}>
                  <option value="">Not set</option>
                  <option value="cod">Cash on Delivery (COD)</option>
                  <option value="bank">Direct Bank / Wallet</option>
                  <option value="both">Both (COD &amp; Bank)</option>
                </select>
              )}
            </Field>
          </div>
        )}
        <div className="space-y-2">
          <div className="flex items-center justify-between">
            <div>
              <p className="font-medium">Bulk Discount Tiers</p>
              <p className="text-xs text-gray-500">Apply discounts when buyers order larger quantities</p>
            </div>
            <button type="button" className={outlineButton} onClick={() => setD({ ...d, tiers: [...d.tiers, { minQty: '10', discountPct: '10' }] })}>
              Add Tier
            </button>
          </div>
          {d.tiers.length === 0 ? (
            <p className="text-sm text-gray-500">No tiers — all quantities pay the base price.</p>
          ) : (
            d.tiers.map((t, i) => (
              <div key={i} className="grid grid-cols-4 items-end gap-2">
                <label className="text-xs">
                  Min. Qty
                  <input type="number" className={fieldClass} value={t.minQty} onChange={(e) => setD({ ...d, tiers: d.tiers.map((x, j) => (j === i ? { ...x, minQty: e.target.value } : x)) })} />
                </label>
                <label className="text-xs">
                  Discount %
                  <input type="number" min={0} max={100} step={0.5} className={fieldClass} value={t.discountPct} onChange={(e) => setD({ ...d, tiers: d.tiers.map((x, j) => (j === i ? { ...x, discountPct: e.target.value } : x)) })} />
                </label>
                <p className="text-xs">
                  Unit price
                  <br />
                  {((base || 0) * (1 - (Number(t.discountPct) || 0) / 100)).toFixed(2)}
                </p>
                <button type="button" aria-label="Remove tier" className={iconButton} onClick={() => setD({ ...d, tiers: d.tiers.filter((_, j) => j !== i) })}>
                  <Trash2 aria-hidden className="h-4 w-4" />
                </button>
              </div>
            ))
          )}
        </div>
        {compliance &&
          compliance.listing.map((label) => (
            <Field key={label} label={label}>
              {(id) => <input id={id} className={fieldClass} placeholder="e.g. BT-001" value={d.meta[label] ?? ''} onChange={(e) => setD({ ...d, meta: { ...d.meta, [label]: e.target.value } })} />}
            </Field>
          ))}
        {error && (
          <p role="alert" className="text-sm text-red-600">
            {error}
          </p>
        )}
        <div className="flex justify-end gap-2">
          <button type="button" className={outlineButton} onClick={onClose}>
            Cancel
          </button>
          <button type="submit" className={primaryButton} disabled={saving}>
            {saving ? 'Saving...' : editing ? 'Save Changes' : 'Create Listing'}
          </button>
        </div>
      </form>
    </Dialog>
  );
}

export default function VendorListingsView() {
  const { fmt, currency } = useCurrency();
  const dispatch = useAppDispatch();
  const { items, isApproved: approved, actionLoading: busy } = useAppSelector(selectVendorListings);
  const [dialog, setDialog] = useState<{ editing: MarketplaceListing | null } | null>(null);
  const { deleting, setDeleting, dialog: deleteDialog } = useDeleteConfirm<MarketplaceListing>({
    operation: deleteVendorListing,
    deleted: 'Listing removed',
    failure: 'Failed to delete listing',
  });
  const [open, setOpen] = useState<string | null>(null);
  const reload = useCallback(async () => {
    await dispatch(fetchVendorListings());
  }, [dispatch]);
  useEffect(() => {
    void reload();
  }, [reload]);
  const toggle = async (l: MarketplaceListing) => {
    const result = await dispatch(updateVendorListing({ id: l.id, fields: { isActive: !l.isActive } }));
    if (updateVendorListing.rejected.match(result)) toast.error('Failed to update listing');
  };
  if (approved === false)
    return (
      <ListPage title="My Listings" subtitle="Manage products you sell on the wholesale marketplace">
        <div className="rounded-lg border border-yellow-300 bg-yellow-50 p-6">
          <p className="font-semibold">Vendor approval required</p>
          <p className="text-sm">
            Your vendor profile must be approved before you can list products. Go to <strong>Vendor Profile</strong> to submit or check your application status.
          </p>
        </div>
      </ListPage>
    );
  return (
    <ListPage title="My Listings" subtitle="Manage products you sell on the wholesale marketplace" addLabel="Add Listing" onAdd={() => setDialog({ editing: null })}>
      {items.length === 0 ? (
        <p className="text-gray-500">No listings yet. Add your first product to the marketplace.</p>
      ) : (
        <ul className="space-y-2">
          {items.map((l) => (
            <li key={l.id} aria-label={l.productName} className={`rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900 ${l.isActive ? '' : 'opacity-60'}`}>
              <div className="flex flex-wrap items-center justify-between gap-2">
                <div>
                  <p className="font-medium">
                    {l.productName} {l.category && <span className="ml-1 rounded-full bg-gray-100 px-2 text-xs">{l.category}</span>}
                  </p>
                  <p className="text-sm text-gray-500">
                    Base: {fmt(l.basePrice)} · MOQ: {l.moq} {l.unit} · {l.priceTiers.length}
                    {l.priceTiers.length === 1 ? ' tier' : ' tiers'}
                  </p>
                </div>
                <div className="flex items-center gap-2">
                  <StatusBadge active={l.isActive} onToggle={() => void toggle(l)} disabled={busy} />
                  <button type="button" aria-label={`Edit ${l.productName}`} className={iconButton} onClick={() => setDialog({ editing: l })}>
                    <Pencil aria-hidden className="h-4 w-4" />
                  </button>
                  <button type="button" aria-label={`Delete ${l.productName}`} className={iconButton} onClick={() => setDeleting(l)}>
                    <Trash2 aria-hidden className="h-4 w-4" />
                  </button>
                  {l.priceTiers.length > 0 && (
                    <button type="button" aria-label="Price Tiers" className={iconButton} onClick={() => setOpen(open === l.id ? null : l.id)}>
                      {open === l.id ? <ChevronUp className="h-4 w-4" /> : <ChevronDown className="h-4 w-4" />}
                    </button>
                  )}
                </div>
              </div>
              {open === l.id && (
                <div className="mt-2 border-t pt-2 text-sm">
                  <p className="font-medium">Price Tiers</p>
                  {l.priceTiers.map((t) => (
                    <p key={t.minQty}>
                      ≥ {t.minQty} {l.unit}: {fmt(Math.round(l.basePrice * (100 - t.discountPct)) / 100)} ({t.discountPct}% off)
                    </p>
                  ))}
                </div>
              )}
            </li>
          ))}
        </ul>
      )}
      {dialog && (
        <ListingDialog
          editing={dialog.editing}
          currency={currency}
          onClose={() => setDialog(null)}
          onSaved={() => {
            setDialog(null);
            void reload();
          }}
        />
      )}
      <DeleteDialog
        {...deleteDialog}
        title="Delete Listing"
        description={deleting ? `Remove ${deleting.productName} from the marketplace?` : ''}
        loading={busy}
      />
    </ListPage>
  );
}
