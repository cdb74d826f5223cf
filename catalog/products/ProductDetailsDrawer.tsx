// "Product Details": a panel from the right with the product's fields, its
// barcode label, tax setting, industry sections and unit figures.
import type { ReactNode } from 'react';
import { Check, X } from 'lucide-react';
import { useAppSelector } from '../../core/store/hooks';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { BarcodeLabel } from './BarcodeLabel';
import { industryFieldsFor, industrySections } from './industry-fields';
import { fieldEnabled, isLowStock, num, type ProductRecord } from './types';
import { uploadedImageSource } from '../../core/api/uploads';

function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex justify-between gap-4 border-b border-gray-100 py-2 text-sm dark:border-gray-800">
      <dt className="text-gray-500">{label}</dt>
      <dd className="text-right font-medium">{children}</dd>
    </div>
  );
}

const stockText = (value: unknown) => String(Math.round(num(value) * 1000) / 1000);

export function ProductDetailsDrawer({ product, onClose, onEdit }: { product: ProductRecord; onClose: () => void; onEdit: () => void }) {
  const user = useAppSelector((s) => s.auth.user);
  const taxes = useAppSelector((s) => s.admin.adminProducts.taxes);
  const { fmt } = useCurrency();
  const low = isLowStock(product);
  const tax = taxes.find((t) => String(t.id) === String(product.taxId));
  const sections = industrySections(industryFieldsFor(user?.businessType));
  const has = (v: unknown) => v !== undefined && v !== null && v !== '' && v !== false;
  const warranty = num(product.warrantyDays);

  return (
    <div className="fixed inset-0 z-40 flex justify-end bg-black/40" onClick={onClose}>
      <aside
        role="dialog"
        aria-label="Product Details"
        onClick={(e) => e.stopPropagation()}
        className="h-full w-full max-w-md overflow-y-auto bg-white p-6 shadow-xl dark:bg-gray-900"
      >
        <h2 className="mb-4 text-lg font-semibold">Product Details</h2>
        {product.imageUrl && <img src={uploadedImageSource(product.imageUrl) ?? ''} alt={product.name} className="mb-4 h-40 w-full rounded-lg object-cover" />}
        <dl>
          <Row label="Product ID">{product.id}</Row>
          <Row label="SKU">{product.sku || '—'}</Row>
          <Row label="Name">{product.name}</Row>
          <Row label="Category">{product.categoryRef?.name || product.category || '—'}</Row>
          {fieldEnabled('barcode', user?.businessPermissionCodes) &&
            (product.barcode ? (
              <div className="border-b border-gray-100 py-2 dark:border-gray-800">
                <BarcodeLabel value={product.barcode} name={product.name} price={fmt(product.price)} />
              </div>
            ) : (
              <Row label="Barcode">—</Row>
            ))}
          <Row label="Price">
            <span className="text-green-600">{fmt(product.price)}</span>
          </Row>
          <Row label="Min Selling Price">{num(product.minSellingPrice) > 0 ? fmt(product.minSellingPrice) : '—'}</Row>
          <Row label="Cost">{fmt(product.cost)}</Row>
          <Row label="Stock">
            <span className={low ? 'text-red-600' : 'text-green-600'}>
              {stockText(product.stock)}
              {low ? ' (Low Stock)' : ''}
            </span>
          </Row>
          <Row label="Low Stock Threshold">{num(product.lowStockThreshold)}</Row>
          <Row label="Supplier">{product.supplierRef?.name || product.supplier || '—'}</Row>
          {product.condition && <Row label="Condition">{product.condition}</Row>}
          {product.physicalLocation && <Row label="Physical Location">{product.physicalLocation}</Row>}
          {warranty > 0 && <Row label="Warranty">{`${warranty}${warranty === 1 ? ' day' : ' days'}`}</Row>}
          {product.description && <Row label="Description">{product.description}</Row>}
          <Row label="Tax">
            {product.isTaxExcluded ? `Excluded${tax ? ` - ${tax.name} (${Number(tax.percentage)}%)` : ''}` : 'Included (no separate tax)'}
          </Row>
        </dl>
        {sections
          .filter(([, fields]) => fields.some((f) => has(product[f.key])))
          .map(([section, fields]) => (
            <section key={section} className="mt-4">
              <h3 className="mb-1 text-sm font-semibold">{section}</h3>
              <dl>
                {fields
                  .filter((f) => f.type === 'checkbox' || has(product[f.key]))
                  .map((f) =>
                    f.type === 'checkbox' ? (
                      <div key={f.key} className="flex items-center gap-2 py-1 text-sm">
                        {product[f.key] === true ? <Check className="h-4 w-4 text-green-600" aria-label="Yes" /> : <X className="h-4 w-4 text-red-500" aria-label="No" />}
                        {f.label}
                      </div>
                    ) : (
                      <Row key={f.key} label={f.label}>
                        <span className="whitespace-pre-line">{f.type === 'date' ? String(product[f.key]).slice(0, 10) : String(product[f.key])}</span>
                      </Row>
                    ),
                  )}
              </dl>
            </section>
          ))}
        <div className="mt-4 grid grid-cols-2 gap-3">
          <div className="rounded-lg bg-gray-50 p-3 dark:bg-gray-800">
            <p className="text-xs text-gray-500">Profit per Unit</p>
            <p className="font-semibold">{fmt(num(product.price) - num(product.cost))}</p>
          </div>
          <div className="rounded-lg bg-gray-50 p-3 dark:bg-gray-800">
            <p className="text-xs text-gray-500">Total Value</p>
            <p className="font-semibold">{fmt(num(product.price) * num(product.stock))}</p>
          </div>
        </div>
        <div className="mt-6 flex justify-end gap-2">
          <button type="button" onClick={onClose} className="rounded-md border border-gray-300 px-4 py-2 text-sm dark:border-gray-600">
            Close
          </button>
          <button type="button" onClick={onEdit} className="rounded-md bg-blue-600 px-4 py-2 text-sm text-white">
            Edit Product
          </button>
        </div>
      </aside>
    </div>
  );
}
