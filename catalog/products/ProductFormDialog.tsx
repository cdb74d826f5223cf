// The add and edit dialog of a product: image, identifiers, category
// cascade, references, prices and stock, industry fields, tax configuration
// with inline tax creation, and (when adding) the businesses to add it to.
import { useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { ImagePlus, Info, Wand2, X } from 'lucide-react';
import { ApiTransport, activeBranchId } from '../../core/api/transport';
import { uploadFile, uploadedImageSource } from '../../core/api/uploads';
import { readList } from '../../core/api/envelope';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { permits } from '../../core/portals/permission-codes';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { generateBarcode } from './barcode';
import { ancestorChain, buildCategoryTree } from './category-tree';
import { createBody, emptyForm, formFromProduct, updateBody, type IndustryValues, type ProductFormState } from './form-body';
import { industryFieldsFor, industrySections, type IndustryField } from './industry-fields';
import { createProduct, createTax, fetchProductRefs, updateProduct } from './products-store';
import { SearchSelect } from './SearchSelect';
import { fieldEnabled, type ManufacturerRef, type ProductRecord } from './types';

export interface ProductFormDialogProps {
  open: boolean;
  /** The product to edit; none to add one. */
  product?: ProductRecord | null;
  onClose: () => void;
  /** Reloads the list after a save. */
  onSaved: () => void;
}

const MAIN = 'main';
const inputClass =
  'w-full rounded-md border border-gray-300 bg-white px-3 py-2 text-sm outline-none focus:border-blue-500 dark:border-gray-600 dark:bg-gray-800';

function Field({ label, htmlFor, children, hint }: { label: ReactNode; htmlFor?: string; children: ReactNode; hint?: ReactNode }) {
  return (
    <div className="space-y-1">
      <label htmlFor={htmlFor} className="block text-sm font-medium text-gray-700 dark:text-gray-200">
        {label}
      </label>
      {children}
      {hint}
    </div>
  );
}

export function ProductFormDialog({ open, product, onClose, onSaved }: ProductFormDialogProps) {
  const dispatch = useAppDispatch();
  const user = useAppSelector((s) => s.auth.user);
  const { categories, suppliers, conditions, taxes, branches, mainBranchId, actionLoading } = useAppSelector((s) => s.admin.adminProducts);
  const { symbol, fmt } = useCurrency();
  const editing = !!product;
  const isAdmin = user?.role === 'admin';
  const fields: readonly IndustryField[] = useMemo(() => industryFieldsFor(user?.businessType), [user?.businessType]);
  const barcodeShown = fieldEnabled('barcode', user?.businessPermissionCodes);
  const canLoadManufacturers = !user || permits(user.permissionCodes, 'manage_manufacturers');

  const [form, setForm] = useState<ProductFormState>(emptyForm);
  const [industry, setIndustry] = useState<IndustryValues>({});
  const [status, setStatus] = useState('active');
  const [pending, setPending] = useState<{ file: File; preview: string } | null>(null);
  const [taxForm, setTaxForm] = useState({ name: '', percentage: '' });
  const [taxFormOpen, setTaxFormOpen] = useState(false);
  const [targets, setTargets] = useState<string[]>([MAIN]);
  const [manufacturers, setManufacturers] = useState<ManufacturerRef[] | null>(null);
  const [busy, setBusy] = useState(false);
  const fileInput = useRef<HTMLInputElement>(null);

  const set = <K extends keyof ProductFormState>(key: K, value: ProductFormState[K]) => setForm((f) => ({ ...f, [key]: value }));

  const reset = () => {
    setForm(emptyForm);
    setIndustry({});
    setStatus('active');
    setPending((p) => {
      if (p) URL.revokeObjectURL(p.preview);
      return null;
    });
    setTaxForm({ name: '', percentage: '' });
    setTaxFormOpen(false);
    setTargets([MAIN]);
  };

  // Each opening loads the reference lists; the edit form takes the product's values.
  useEffect(() => {
    if (!open) return;
    void dispatch(fetchProductRefs(isAdmin));
    if (canLoadManufacturers) {
      ApiTransport('/admin/manufacturers')
        .then(async (r) => (r.ok ? readList<ManufacturerRef>(await r.json()) : []))
        .then(setManufacturers, () => setManufacturers([]));
    }
    if (product) {
      const loaded = formFromProduct(product, fields);
      setForm(loaded.form);
      setIndustry(loaded.industry);
      setStatus(product.status ?? 'active');
    } else {
      setTargets([MAIN]);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open, product?.id]);

  const tree = useMemo(() => buildCategoryTree(categories), [categories]);
  const chain = ancestorChain(tree, form.categoryId || null);
  const activeTaxes = taxes.filter((t) => t.isActive !== false);
  const chosenTax = activeTaxes.find((t) => String(t.id) === form.taxId);
  const showTargets = !editing && isAdmin && branches.length > 0;
  const isPending = editing && product?.status === 'pending';
  const activating = isPending && status === 'active';

  if (!open) return null;

  const close = () => {
    reset();
    onClose();
  };

  const chooseCategory = (id: string) => {
    const node = id ? tree.byId.get(id) : undefined;
    setForm((f) => ({ ...f, categoryId: node ? node.id : '', category: node ? node.name : '' }));
  };

  const pickImage = (file: File | undefined) => {
    if (!file) return;
    setPending((p) => {
      if (p) URL.revokeObjectURL(p.preview);
      return { file, preview: URL.createObjectURL(file) };
    });
  };
  const removeImage = () => {
    setPending((p) => {
      if (p) URL.revokeObjectURL(p.preview);
      return null;
    });
    set('imageUrl', '');
  };

  const saveTax = async () => {
    const name = taxForm.name.trim();
    const percentage = parseFloat(taxForm.percentage);
    if (!name || taxForm.percentage.trim() === '' || !Number.isFinite(percentage)) return;
    const result = await dispatch(createTax({ name, percentage }));
    if (createTax.fulfilled.match(result)) {
      if (result.payload?.id != null) set('taxId', String(result.payload.id));
      void dispatch(fetchProductRefs(isAdmin));
      setTaxForm({ name: '', percentage: '' });
      setTaxFormOpen(false);
      toast.success('Tax created');
    } else {
      toast.error(result.payload || 'Failed to create tax');
    }
  };

  /** The image address to save: the new upload's, else the one the form holds; null (and a toast) when the upload fails. */
  const imageToSave = async (): Promise<string | null> => {
    if (!pending) return form.imageUrl;
    const upload = await uploadFile(pending.file);
    if (!upload) toast.error('Failed to upload image. Please try again.');
    return upload ? upload.url : null;
  };

  const add = async () => {
    if (!form.name.trim()) return;
    const chosen = targets.length > 0 ? targets : [MAIN];
    setBusy(true);
    try {
      const image = await imageToSave();
      if (image === null) return;
      const payload = createBody(form, industry, fields, image);
      // The main business: no header, unless the user works in a branch, where
      // the main location is named so the product does not land in that branch.
      const mainHeader = activeBranchId() !== null && mainBranchId ? mainBranchId : undefined;
      const outcomes = await Promise.all(
        chosen.map((target) =>
          dispatch(createProduct({ payload, branchId: target === MAIN ? mainHeader : target })).then((r) => createProduct.fulfilled.match(r)),
        ),
      );
      const ok = outcomes.filter(Boolean).length;
      const failed = outcomes.length - ok;
      if (ok === 0) {
        toast.error('Failed to add product');
        return;
      }
      if (failed > 0) toast.warning(`Added to ${ok} business(es), failed for ${failed}`);
      else toast.success(chosen.length === 1 ? 'Product added' : `Product added to ${ok} businesses`);
      onSaved();
      close();
    } finally {
      setBusy(false);
    }
  };

  const update = async () => {
    if (!product || !form.name.trim()) return;
    setBusy(true);
    try {
      const image = await imageToSave();
      if (image === null) return;
      const payload = updateBody(form, industry, fields, image, status, product);
      const result = await dispatch(updateProduct({ id: String(product.id), payload }));
      if (updateProduct.fulfilled.match(result)) {
        toast.success(activating ? 'Product activated and now visible in POS' : 'Product updated');
        onSaved();
        close();
      } else {
        toast.error(result.payload || 'Failed to update product');
      }
    } finally {
      setBusy(false);
    }
  };

  const working = busy || actionLoading;
  const blank = !form.name.trim();
  const n = targets.length;
  const addLabel = working ? `Adding to ${Math.max(n, 1)} ${n > 1 ? 'businesses...' : 'business...'}` : n > 1 ? `Add to ${n} Businesses` : 'Add Product';
  const title = editing ? (isPending ? 'Complete Product Setup' : 'Edit Product') : 'Add New Product';
  const preview = pending?.preview || uploadedImageSource(form.imageUrl);
  const priceBelowFloor = form.price !== '' && form.minSellingPrice !== '' && parseFloat(form.price) < parseFloat(form.minSellingPrice);
  const taxAmount = chosenTax && form.price !== '' ? (parseFloat(form.price) * Number(chosenTax.percentage)) / 100 : null;

  const targetOptions = [{ id: MAIN, name: 'Main Business' }, ...branches.map((b) => ({ id: String(b.id), name: b.name }))];

  return (
    <div className="fixed inset-0 z-50 flex items-start justify-center overflow-y-auto bg-black/50 p-4">
      <div role="dialog" aria-modal="true" aria-label={title} className="w-full max-w-3xl rounded-xl bg-white shadow-xl dark:bg-gray-900">
        <div className="flex items-center justify-between border-b border-gray-200 px-6 py-4 dark:border-gray-700">
          <h2 className="text-lg font-semibold">{title}</h2>
          <button type="button" aria-label="Close" onClick={close} className="rounded p-1 hover:bg-gray-100 dark:hover:bg-gray-800">
            <X className="h-5 w-5" />
          </button>
        </div>
        <div className="max-h-[75vh] space-y-5 overflow-y-auto px-6 py-5">
          {isPending && (
            <div className="rounded-md border border-amber-300 bg-amber-50 p-3 text-sm text-amber-900 dark:border-amber-700 dark:bg-amber-950/40 dark:text-amber-100">
              <p className="font-semibold">Wholesale import — setup required</p>
              <p>This product was automatically added from a delivered wholesale order. Set the selling price and activate it to make it available in POS.</p>
            </div>
          )}

          <Field label={<>Product Image <span className="text-gray-400">(optional)</span></>}>
            <div className="flex items-center gap-4">
              <button
                type="button"
                aria-label="Choose product image"
                onClick={() => fileInput.current?.click()}
                className="flex h-24 w-24 items-center justify-center overflow-hidden rounded-lg border-2 border-dashed border-gray-300 dark:border-gray-600"
              >
                {preview ? <img src={preview} alt="Product preview" className="h-full w-full object-cover" /> : <ImagePlus className="h-8 w-8 text-gray-400" />}
              </button>
              <div className="space-y-2">
                <div className="flex gap-2">
                  <button type="button" onClick={() => fileInput.current?.click()} className="rounded-md border border-gray-300 px-3 py-1.5 text-sm dark:border-gray-600">
                    Upload Image
                  </button>
                  {preview && (
                    <button type="button" onClick={removeImage} className="rounded-md border border-red-300 px-3 py-1.5 text-sm text-red-600">
                      Remove
                    </button>
                  )}
                </div>
                <p className="text-xs text-gray-500">PNG, JPG up to 5MB</p>
              </div>
              <input
                ref={fileInput}
                type="file"
                accept="image/*"
                data-testid="product-image-input"
                className="hidden"
                onChange={(e) => {
                  pickImage(e.target.files?.[0]);
                  e.target.value = '';
                }}
              />
            </div>
          </Field>

          <div className="grid gap-4 sm:grid-cols-2">
            <Field label="Product Name *" htmlFor="product-name">
              <input id="product-name" className={inputClass} placeholder="Enter product name" value={form.name} onChange={(e) => set('name', e.target.value)} />
            </Field>
            <Field label="SKU" htmlFor="product-sku">
              <input id="product-sku" className={inputClass} placeholder="PRD-001" value={form.sku} onChange={(e) => set('sku', e.target.value)} />
            </Field>
            {barcodeShown && (
              <Field label="Barcode" htmlFor="product-barcode">
                <div className="flex gap-2">
                  <input id="product-barcode" className={inputClass} placeholder="Scan or enter barcode" value={form.barcode} onChange={(e) => set('barcode', e.target.value)} />
                  <button type="button" title="Auto-generate a barcode" aria-label="Auto-generate a barcode" onClick={() => set('barcode', generateBarcode())} className="rounded-md border border-gray-300 px-2 dark:border-gray-600">
                    <Wand2 className="h-4 w-4" />
                  </button>
                </div>
              </Field>
            )}
          </div>

          <div className="grid gap-4 sm:grid-cols-2">
            <Field label="Category">
              <SearchSelect
                label="Category"
                value={chain[0]?.id ?? ''}
                options={[{ value: '', label: 'None' }, ...tree.roots.map((c) => ({ value: c.id, label: c.name }))]}
                placeholder="Select category"
                searchPlaceholder="Search categories..."
                onChange={chooseCategory}
              />
            </Field>
            {chain
              .filter((node) => node.children.length > 0)
              .map((node) => {
                const level = chain.indexOf(node) + 1;
                const next = chain[level];
                return (
                  <Field key={node.id} label={`Subcategory (level ${level})`}>
                    <SearchSelect
                      label={`Subcategory (level ${level})`}
                      value={next?.id ?? ''}
                      options={[{ value: '', label: '— None (keep parent category) —' }, ...node.children.map((c) => ({ value: c.id, label: c.name }))]}
                      placeholder="Select subcategory (optional)"
                      searchPlaceholder="Search categories..."
                      onChange={(id) => chooseCategory(id || node.id)}
                    />
                  </Field>
                );
              })}
          </div>
          {chain.length > 0 && <p className="text-xs text-gray-500">{chain.map((c) => c.name).join(' › ')}</p>}

          <div className="grid gap-4 sm:grid-cols-2">
            <Field label="Supplier">
              <SearchSelect
                label="Supplier"
                value={form.supplierId}
                options={[{ value: '', label: 'None' }, ...suppliers.map((s) => ({ value: String(s.id), label: s.name }))]}
                placeholder="Select supplier"
                searchPlaceholder="Search suppliers..."
                onChange={(id) => setForm((f) => ({ ...f, supplierId: id, supplier: suppliers.find((s) => String(s.id) === id)?.name ?? '' }))}
              />
            </Field>
            <Field label="Condition">
              <SearchSelect
                label="Condition"
                value={form.condition}
                options={[{ value: '', label: 'None' }, ...conditions.map((c) => ({ value: c.name, label: c.name }))]}
                placeholder="Select condition"
                searchPlaceholder="Search conditions..."
                onChange={(name) => set('condition', name)}
              />
            </Field>
            {manufacturers && (
              <Field label="Manufacturer">
                <SearchSelect
                  label="Manufacturer"
                  value={form.manufacturerId}
                  options={[{ value: '', label: 'None' }, ...manufacturers.map((m) => ({ value: String(m.id), label: m.name }))]}
                  placeholder="Select manufacturer"
                  searchPlaceholder="Search manufacturers..."
                  emptyText="No manufacturers found. Add one in Settings → Manufacturers."
                  onChange={(id) => set('manufacturerId', id)}
                />
              </Field>
            )}
          </div>

          <div className="grid gap-4 sm:grid-cols-3">
            <Field
              label={`Price (${symbol}) *`}
              htmlFor="product-price"
              hint={priceBelowFloor ? <p className="text-xs text-red-600">Price is below the minimum selling price</p> : null}
            >
              <input id="product-price" type="number" step="0.01" min="0" className={inputClass} placeholder="0.00" value={form.price} onChange={(e) => set('price', e.target.value)} />
            </Field>
            <Field
              htmlFor="product-min-price"
              label={
                <span className="inline-flex items-center gap-1">
                  Min Selling Price ({symbol})
                  <span title="Floor price — cashier cannot sell below this amount at the POS">
                    <Info className="h-3.5 w-3.5 text-gray-400" aria-label="Floor price — cashier cannot sell below this amount at the POS" />
                  </span>
                </span>
              }
            >
              <input id="product-min-price" type="number" step="0.01" min="0" className={inputClass} placeholder="0.00 (optional)" value={form.minSellingPrice} onChange={(e) => set('minSellingPrice', e.target.value)} />
            </Field>
            <Field label={`Cost (${symbol})`} htmlFor="product-cost">
              <input id="product-cost" type="number" step="0.01" min="0" className={inputClass} placeholder="0.00" value={form.cost} onChange={(e) => set('cost', e.target.value)} />
            </Field>
            <Field label="Stock Quantity" htmlFor="product-stock">
              <input id="product-stock" type="number" min="0" step="any" className={inputClass} placeholder="0" value={form.stock} onChange={(e) => set('stock', e.target.value)} />
            </Field>
            <Field label="Low Stock Threshold" htmlFor="product-threshold">
              <input id="product-threshold" type="number" min="0" className={inputClass} placeholder="10" value={form.lowStockThreshold} onChange={(e) => set('lowStockThreshold', e.target.value)} />
            </Field>
            <Field label="Warranty (Days)" htmlFor="product-warranty">
              <input id="product-warranty" type="number" min="0" className={inputClass} placeholder="0" value={form.warrantyDays} onChange={(e) => set('warrantyDays', e.target.value)} />
            </Field>
          </div>
          <Field label="Physical Location" htmlFor="product-location">
            <input id="product-location" className={inputClass} placeholder="Shelf A1, Warehouse B..." value={form.physicalLocation} onChange={(e) => set('physicalLocation', e.target.value)} />
          </Field>
          <Field label="Description" htmlFor="product-description">
            <textarea id="product-description" rows={3} className={inputClass} placeholder="Product description" value={form.description} onChange={(e) => set('description', e.target.value)} />
          </Field>

          {showTargets && (
            <Field label="Add to Business(es)">
              <div role="group" aria-label="Add to Business(es)" className="space-y-1 rounded-md border border-gray-300 p-2 dark:border-gray-600">
                {n === 0 && <p className="text-sm text-gray-400">Select businesses…</p>}
                {targetOptions.map((t) => (
                  <label key={t.id} className="flex items-center gap-2 text-sm">
                    <input
                      type="checkbox"
                      checked={targets.includes(t.id)}
                      onChange={() => setTargets((cur) => (cur.includes(t.id) ? cur.filter((x) => x !== t.id) : [...cur, t.id]))}
                    />
                    {t.name}
                    {t.id === MAIN && <span className="rounded bg-blue-100 px-1.5 text-xs text-blue-700">Primary</span>}
                  </label>
                ))}
              </div>
              {n === 0 && <p className="text-xs text-amber-600">⚠ Select at least one business</p>}
            </Field>
          )}

          <fieldset className="space-y-3 rounded-md border border-gray-200 p-3 dark:border-gray-700">
            <legend className="px-1 text-sm font-medium">Tax Configuration</legend>
            <div className="flex gap-6 text-sm">
              <label className="flex items-center gap-2">
                <input type="radio" name="tax-mode" checked={!form.isTaxExcluded} onChange={() => setForm((f) => ({ ...f, isTaxExcluded: false, taxId: '' }))} />
                Include Tax
              </label>
              <label className="flex items-center gap-2">
                <input type="radio" name="tax-mode" checked={form.isTaxExcluded} onChange={() => set('isTaxExcluded', true)} />
                Exclude Tax
              </label>
            </div>
            {form.isTaxExcluded && (
              <div className="space-y-2">
                <Field label="Select Tax">
                  {activeTaxes.length === 0 ? (
                    <p className="text-sm text-gray-500">No taxes configured.</p>
                  ) : (
                    <SearchSelect
                      label="Select Tax"
                      value={form.taxId}
                      options={[{ value: '', label: 'No Tax' }, ...activeTaxes.map((t) => ({ value: String(t.id), label: `${t.name} (${Number(t.percentage)}%)` }))]}
                      placeholder="No tax selected"
                      searchPlaceholder="Search taxes..."
                      onChange={(id) => set('taxId', id)}
                    />
                  )}
                </Field>
                {taxAmount !== null && Number.isFinite(taxAmount) && (
                  <p className="text-sm">
                    Tax Amount: <span className="font-medium">{fmt(taxAmount)}</span>
                  </p>
                )}
                {activeTaxes.length === 0 && !taxFormOpen && (
                  <button type="button" onClick={() => setTaxFormOpen(true)} className="rounded-md border border-gray-300 px-3 py-1.5 text-sm dark:border-gray-600">
                    Add Tax
                  </button>
                )}
                {taxFormOpen && (
                  <div className="grid gap-2 sm:grid-cols-2">
                    <Field label="Tax Name" htmlFor="tax-name">
                      <input id="tax-name" className={inputClass} placeholder="VAT" value={taxForm.name} onChange={(e) => setTaxForm((t) => ({ ...t, name: e.target.value }))} />
                    </Field>
                    <Field label="Percentage %" htmlFor="tax-percentage">
                      <input id="tax-percentage" type="number" step="0.01" className={inputClass} placeholder="0.00" value={taxForm.percentage} onChange={(e) => setTaxForm((t) => ({ ...t, percentage: e.target.value }))} />
                    </Field>
                    <div className="flex gap-2 sm:col-span-2">
                      <button type="button" onClick={() => setTaxFormOpen(false)} className="rounded-md border border-gray-300 px-3 py-1.5 text-sm dark:border-gray-600">
                        Cancel
                      </button>
                      <button
                        type="button"
                        disabled={!taxForm.name.trim() || taxForm.percentage.trim() === ''}
                        onClick={() => void saveTax()}
                        className="rounded-md bg-blue-600 px-3 py-1.5 text-sm text-white disabled:opacity-50"
                      >
                        Save Tax
                      </button>
                    </div>
                  </div>
                )}
              </div>
            )}
          </fieldset>

          {industrySections(fields).map(([section, sectionFields]) => (
            <fieldset key={section} className="space-y-3 rounded-md border border-gray-200 p-3 dark:border-gray-700">
              <legend className="px-1 text-sm font-medium">{section}</legend>
              <div className="grid gap-3 sm:grid-cols-2">
                {sectionFields.map((f) => {
                  const id = `industry-${f.key}`;
                  const value = industry[f.key];
                  const setValue = (v: string | boolean) => setIndustry((cur) => ({ ...cur, [f.key]: v }));
                  if (f.type === 'checkbox')
                    return (
                      <label key={f.key} className="flex items-center gap-2 text-sm">
                        <input type="checkbox" checked={value === true} onChange={(e) => setValue(e.target.checked)} />
                        {f.label}
                      </label>
                    );
                  return (
                    <Field key={f.key} label={f.label} htmlFor={id}>
                      {f.type === 'select' ? (
                        <select id={id} className={inputClass} value={String(value ?? '')} onChange={(e) => setValue(e.target.value)}>
                          <option value="">— None —</option>
                          {f.options?.map((o) => (
                            <option key={o} value={o}>
                              {o}
                            </option>
                          ))}
                        </select>
                      ) : f.type === 'textarea' ? (
                        <textarea id={id} rows={2} className={inputClass} placeholder={f.placeholder} value={String(value ?? '')} onChange={(e) => setValue(e.target.value)} />
                      ) : (
                        <input id={id} type={f.type === 'date' ? 'date' : 'text'} className={inputClass} placeholder={f.placeholder} value={String(value ?? '')} onChange={(e) => setValue(e.target.value)} />
                      )}
                    </Field>
                  );
                })}
              </div>
            </fieldset>
          ))}

          {editing && (
            <Field label="Product Status" htmlFor="product-status">
              <select id="product-status" className={inputClass} value={status} onChange={(e) => setStatus(e.target.value)}>
                <option value="active">Active — visible in POS</option>
                <option value="pending">Pending — setup required</option>
                <option value="inactive">Inactive — hidden from POS</option>
              </select>
            </Field>
          )}
        </div>
        <div className="flex justify-end gap-2 border-t border-gray-200 px-6 py-4 dark:border-gray-700">
          <button type="button" onClick={close} className="rounded-md border border-gray-300 px-4 py-2 text-sm dark:border-gray-600">
            Cancel
          </button>
          {editing ? (
            <button
              type="button"
              disabled={blank || working}
              onClick={() => void update()}
              className={`rounded-md px-4 py-2 text-sm text-white disabled:opacity-50 ${activating ? 'bg-green-600 hover:bg-green-700' : 'bg-blue-600 hover:bg-blue-700'}`}
            >
              {working ? 'Saving...' : activating ? 'Activate & Save' : 'Update Product'}
            </button>
          ) : (
            <button
              type="button"
              disabled={blank || working || (showTargets && n === 0)}
              onClick={() => void add()}
              className="rounded-md bg-blue-600 px-4 py-2 text-sm text-white hover:bg-blue-700 disabled:opacity-50"
            >
              {addLabel}
            </button>
          )}
        </div>
      </div>
    </div>
  );
}

export default ProductFormDialog;
