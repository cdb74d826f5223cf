// One catalogue product as a card: image, name, category, price, stock and
// floor notes; a tap adds one unit.

import { Package } from 'lucide-react';
import { useCurrency } from '../settings/CurrencyContext';
import { quantityText } from './cart-totals';
import type { PosProduct } from './types';
import { uploadedImageSource } from '../../core/api/uploads';

export function stockNumber(stock: unknown): number {
  const n = typeof stock === 'number' ? stock : Number(stock);
  return stock === null || stock === undefined || stock === '' || !Number.isFinite(n) ? 0 : n;
}

export function stockColour(stock: number, table: boolean): string {
  if (stock <= 0) return 'text-red-600';
  if (stock <= 5) return 'text-orange-500';
  return table ? 'text-green-600' : 'text-gray-500';
}

export function ProductCard({ product, inCart, onAdd }: { product: PosProduct; inCart?: number; onAdd: () => void }) {
  const { fmt } = useCurrency();
  const stock = stockNumber(product.stock);
  const price = Number(product.price) || 0;
  const floor = Number(product.minSellingPrice) || 0;
  const low = floor > 0 && price < floor;
  const border = stock <= 0 ? 'border-red-400' : low ? 'border-orange-400' : 'border-gray-200 dark:border-gray-700';
  return (
    <button type="button" onClick={onAdd} aria-label={product.name} className={`flex flex-col rounded-lg border ${border} bg-white p-3 text-left shadow-sm hover:shadow-md dark:bg-gray-900`}>
      {product.imageUrl ? (
        <img src={uploadedImageSource(product.imageUrl) ?? ''} alt="" className="h-24 w-full rounded object-cover" />
      ) : (
        <div className="flex h-24 w-full items-center justify-center rounded bg-gray-100 dark:bg-gray-800">
          <Package aria-hidden="true" className="h-8 w-8 text-gray-400" />
        </div>
      )}
      <span className="mt-2 font-medium">{product.name}</span>
      {product.category && <span className="text-xs text-gray-500">{String(product.category)}</span>}
      <span className="mt-1 font-semibold">{fmt(price)}</span>
      <span className={`text-xs ${stockColour(stock, false)}`}>
        {quantityText(stock)}
        {stock <= 0 ? ' (oversell)' : ' left'}
      </span>
      {low && <span className="text-xs text-orange-600">Min: {fmt(floor)}</span>}
      {inCart !== undefined && <span className="text-xs text-blue-600">{quantityText(inCart)} in cart</span>}
    </button>
  );
}
