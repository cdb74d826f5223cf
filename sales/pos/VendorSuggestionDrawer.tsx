// VendorSuggestionDrawer: wholesale listings of other businesses for a
// search that found nothing in the catalogue, with a quick wholesale order.
// A failed lookup leaves the list empty ("No vendors carry this product").

import { useEffect, useState } from 'react';
import { X } from 'lucide-react';
import { ApiTransport } from '../../core/api/transport';
import { readList } from '../../core/api/envelope';
import { ApiErrorText } from '../../core/api/error-text';
import { toast } from '../../core/feedback/toast';
import { useCurrency } from '../settings/CurrencyContext';
import type { MarketplaceListing } from './types';

interface DrawerProps {
  open: boolean;
  search: string;
  businessCategory?: string;
  onClose: () => void;
}

function ListingCard({ listing, onPlaced }: { listing: MarketplaceListing; onPlaced: () => void }) {
  const { fmt } = useCurrency();
  const [ordering, setOrdering] = useState(false);
  const [qty, setQty] = useState(String(listing.moq));
  const [busy, setBusy] = useState(false);
  const unit = listing.unit ?? '';
  const quantity = Number.parseInt(qty, 10);
  const tiers = [...(listing.priceTiers ?? [])].sort((a, b) => a.minQty - b.minQty);
  const meta = Object.entries(listing.meta ?? {}).slice(0, 2);
  const place = async () => {
    if (!Number.isFinite(quantity) || quantity < listing.moq) {
      toast.error(`Minimum order is ${listing.moq} ${unit}`);
      return;
    }
    setBusy(true);
    try {
      const response = await ApiTransport('/admin/vendor/wholesale-orders', {
        method: 'POST',
        body: JSON.stringify({ vendorBusinessId: listing.vendorBusinessId, lines: [{ listingId: listing.id, qty: quantity }] }),
      });
      if (!response.ok) {
        toast.error(ApiErrorText(await response.json().catch(() => null), 'Order failed'));
        return;
      }
      toast.success('Wholesale order placed! Check your orders in the Marketplace.');
      setOrdering(false);
      onPlaced();
    } catch {
      toast.error('Order failed');
    } finally {
      setBusy(false);
    }
  };
  return (
    <article aria-label={listing.productName} className="rounded-lg border border-gray-200 p-3 dark:border-gray-700">
      <div className="flex justify-between">
        <div>
          <div className="font-medium">{listing.productName}</div>
          <div className="text-xs text-gray-500">{listing.vendorBusiness?.name}</div>
        </div>
        <div className="text-right">
          <div className="font-semibold">{fmt(listing.basePrice)}</div>
          <div className="text-xs text-gray-500">/ {unit}</div>
        </div>
      </div>
      <div className="mt-2 flex flex-wrap gap-1 text-xs">
        <span className="rounded bg-gray-100 px-2 dark:bg-gray-800">
          MOQ {listing.moq} {unit}
        </span>
        {listing.category && <span className="rounded bg-gray-100 px-2 dark:bg-gray-800">{listing.category}</span>}
        {tiers.length > 0 && <span className="rounded bg-green-100 px-2 text-green-700">Bulk discounts</span>}
        {listing.vendorBusiness?.country && <span className="rounded bg-gray-100 px-2 dark:bg-gray-800">{listing.vendorBusiness.country}</span>}
        {meta.map(([key, value]) => (
          <span key={key} className="rounded bg-gray-100 px-2 dark:bg-gray-800">
            {value}
          </span>
        ))}
      </div>
      {tiers.length > 0 && (
        <table className="mt-2 w-full text-xs">
          <tbody>
            {tiers.map((tier) => (
              <tr key={tier.minQty}>
                <td>
                  {tier.minQty}+ {unit}
                </td>
                <td className="text-right">{tier.discountPct}% off</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      {ordering ? (
        <div className="mt-2">
          <div className="flex gap-2">
            <input type="number" aria-label="Quantity" placeholder={`Min ${listing.moq}`} value={qty} onChange={(e) => setQty(e.target.value)} className="w-24 rounded border border-gray-300 px-2 dark:border-gray-600 dark:bg-gray-900" />
            <button type="button" disabled={busy || !(quantity >= listing.moq)} onClick={place} className="rounded bg-blue-600 px-3 text-sm text-white disabled:opacity-50">
              Place Order
            </button>
            <button type="button" aria-label="Close order" onClick={() => setOrdering(false)}>
              <X className="h-4 w-4" />
            </button>
          </div>
          {quantity > 0 && quantity < listing.moq && (
            <div className="mt-1 text-xs text-red-600">
              Minimum order is {listing.moq} {unit}
            </div>
          )}
          {quantity >= listing.moq && (
            <div className="mt-1 text-xs text-gray-600">
              Total: {fmt(Number(listing.basePrice) * quantity)} for {quantity} {unit}
            </div>
          )}
        </div>
      ) : (
        <button type="button" onClick={() => setOrdering(true)} className="mt-2 w-full rounded border border-blue-600 py-1 text-sm text-blue-600">
          Quick Wholesale Order
        </button>
      )}
    </article>
  );
}

export function VendorSuggestionDrawer({ open, search, businessCategory, onClose }: DrawerProps) {
  const [listings, setListings] = useState<MarketplaceListing[]>([]);
  const [loading, setLoading] = useState(false);
  useEffect(() => {
    if (!open || search.trim() === '') return;
    let live = true;
    setLoading(true);
    setListings([]);
    const needle = search.toLowerCase();
    ApiTransport('/admin/vendor/marketplace')
      .then(async (response) => (response.ok ? readList<MarketplaceListing>(await response.json()) : []))
      .catch(() => [] as MarketplaceListing[])
      .then((all) => {
        if (!live) return;
        setListings(all.filter((l) => String(l.productName ?? '').toLowerCase().includes(needle) && (!businessCategory || l.vendorCategory === businessCategory)));
        setLoading(false);
      });
    return () => {
      live = false;
    };
  }, [open, search, businessCategory]);

  if (!open) return null;
  const count = listings.length;
  return (
    <div role="dialog" aria-label="Vendor Suggestions" className="fixed inset-y-0 right-0 z-40 flex w-[420px] flex-col border-l border-gray-200 bg-white shadow-xl dark:border-gray-700 dark:bg-gray-900">
      <div className="flex items-start justify-between border-b border-gray-200 p-4 dark:border-gray-700">
        <div>
          <h2 className="text-lg font-semibold">Vendor Suggestions</h2>
          <p className="text-sm text-gray-500">"{search}" not in your inventory</p>
        </div>
        <button type="button" aria-label="Close suggestions" onClick={onClose}>
          <X className="h-5 w-5" />
        </button>
      </div>
      <div className="flex-1 space-y-3 overflow-y-auto p-4">
        {loading ? (
          [0, 1, 2].map((i) => <div key={i} data-testid="vendor-placeholder" className="h-28 animate-pulse rounded-lg bg-gray-100 dark:bg-gray-800" />)
        ) : count === 0 ? (
          <div className="py-10 text-center">
            <p className="font-medium">No vendors carry this product</p>
            <p className="text-sm text-gray-500">Try a broader search term or browse the marketplace.</p>
          </div>
        ) : (
          <>
            <p className="text-sm text-gray-600">
              {count}
              {count === 1 ? ' vendor listing' : ' vendor listings'} found
            </p>
            {listings.map((listing) => (
              <ListingCard key={listing.id} listing={listing} onPlaced={onClose} />
            ))}
          </>
        )}
      </div>
      <div className="border-t border-gray-200 p-3 text-xs text-gray-500 dark:border-gray-700">
        You can turn off suggestions in <span className="font-medium">Settings → General → POS Features</span>
      </div>
    </div>
  );
}
