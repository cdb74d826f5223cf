// The products view: search, filters, the configurable products table with
// in-place price, cost and stock edits, selection with bulk delete, CSV and
// PDF export, the details panel, and the add, edit and import dialogs.
import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { FileDown, FileText, ImageIcon, Plus, SlidersHorizontal, Upload } from 'lucide-react';
import { ApiTransport } from '../../core/api/transport';
import { toast } from '../../core/feedback/toast';
import { AccessDeniedPanel } from '../../core/portals/guards';
import { permits } from '../../core/portals/permission-codes';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { badgeClass, CsvExport, DataTable, DeleteDialog, PageSizeChoices, SearchInput, TablePagination, exportElementAsPdf, type DataTableColumn } from '../../core/widgets';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import ProductImportDialog from '../imports/ProductImportDialog';
import { ImportHistoryDropdown } from '../imports/ImportHistoryDropdown';
import { SheetConnectionWizard } from '../imports/SheetConnectionWizard';
import { buildCategoryTree, categoryPath } from './category-tree';
import { ColumnManager } from './ColumnManager';
import { loadColumnChoice, visibleColumns, type ColumnChoice, type ProductColumnId } from './columns';
import { ProductDetailsDrawer } from './ProductDetailsDrawer';
import { ProductFormDialog } from './ProductFormDialog';
import { deleteProduct, fetchProductRefs, fetchProducts, type ProductQuery } from './products-store';
import { SearchSelect } from './SearchSelect';
import { num, type ProductRecord } from './types';
import { uploadedImageSource } from '../../core/api/uploads';

type InlineField = 'price' | 'cost' | 'stock';

const buttonClass =
  'inline-flex items-center gap-1 rounded-md border border-gray-300 px-3 py-2 text-sm hover:bg-gray-50 disabled:opacity-50 dark:border-gray-600 dark:hover:bg-gray-800';
const selectClass = 'rounded-md border border-gray-300 bg-white px-3 py-2 text-sm dark:border-gray-600 dark:bg-gray-800';

const plural = (n: number, word: string, many = `${word}s`) => (n === 1 ? word : many);
const stockText = (value: unknown) => String(Math.round(num(value) * 1000) / 1000);

function today(): string {
  const d = new Date();
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

/** A figure that turns into a number field on click; Enter or leaving saves, Escape cancels. */
function InlineNumber({ value, label, onSave }: { value: unknown; label: string; onSave: (next: number) => void }) {
  const [editing, setEditing] = useState(false);
  const [text, setText] = useState('');
  const done = useRef(false);
  if (!editing)
    return (
      <button
        type="button"
        title="Click to edit"
        onClick={() => {
          done.current = false;
          setText(String(num(value)));
          setEditing(true);
        }}
        className="rounded px-1 hover:bg-gray-100 dark:hover:bg-gray-800"
      >
        {label}
      </button>
    );
  const finish = (save: boolean) => {
    if (done.current) return;
    done.current = true;
    setEditing(false);
    if (!save || text.trim() === '') return;
    const next = Number(text);
    if (!Number.isFinite(next) || next < 0) return;
    onSave(next);
  };
  return (
    <input
      autoFocus
      type="number"
      min="0"
      step="0.01"
      aria-label="Edit value"
      value={text}
      onChange={(e) => setText(e.target.value)}
      onBlur={() => finish(true)}
      onKeyDown={(e: KeyboardEvent<HTMLInputElement>) => {
        if (e.key === 'Enter') finish(true);
        if (e.key === 'Escape') finish(false);
      }}
      className="w-24 rounded border border-blue-400 px-2 py-1 text-sm"
    />
  );
}

function StatusBadge({ status }: { status?: string | null }) {
  if (status === 'pending') return <span className={badgeClass('amber', 'rounded-full')}> Setup Required</span>;
  if (status === 'inactive') return <span className={badgeClass('gray', 'rounded-full')}>Inactive</span>;
  return <span className={badgeClass('green', 'rounded-full')}> Active</span>;
}

export default function ProductsView() {
  const dispatch = useAppDispatch();
  const user = useAppSelector((s) => s.auth.user);
  const { items, total, totalCapped, loading, categories, suppliers, conditions } = useAppSelector((s) => s.admin.adminProducts);
  const { fmt } = useCurrency();
  const allowed = !!user && permits(user.permissionCodes, 'manage_products');
  const isAdmin = user?.role === 'admin';

  const [page, setPage] = useState(1);
  const [pageSize, setPageSize] = useState(20);
  const [search, setSearch] = useState('');
  const [category, setCategory] = useState('all');
  const [status, setStatus] = useState('all');
  const [supplier, setSupplier] = useState('');
  const [condition, setCondition] = useState('all');
  const [lowStock, setLowStock] = useState(false);
  const [showFilters, setShowFilters] = useState(false);
  const [selected, setSelected] = useState<string[]>([]);
  const [columns, setColumns] = useState<ColumnChoice>(loadColumnChoice);
  const [details, setDetails] = useState<ProductRecord | null>(null);
  const [formOpen, setFormOpen] = useState(false);
  const [editing, setEditing] = useState<ProductRecord | null>(null);
  const [importOpen, setImportOpen] = useState(false);
  const [toDelete, setToDelete] = useState<ProductRecord | null>(null);
  const [bulkOpen, setBulkOpen] = useState(false);
  const [bulkBusy, setBulkBusy] = useState(false);
  const [pdfBusy, setPdfBusy] = useState(false);
  const saving = useRef(false);

  const query: ProductQuery = useMemo(
    () => ({ page, limit: pageSize, search, category, status, supplier, condition, lowStock }),
    [page, pageSize, search, category, status, supplier, condition, lowStock],
  );
  const reload = useCallback(() => void dispatch(fetchProducts(query)), [dispatch, query]);

  useEffect(() => {
    if (allowed) void dispatch(fetchProductRefs(isAdmin));
  }, [dispatch, allowed, isAdmin]);
  useEffect(() => {
    if (allowed) reload();
  }, [allowed, reload]);

  const tree = useMemo(() => buildCategoryTree(categories), [categories]);
  const categoryNames = useMemo(() => [...new Map(categories.map((c) => [String(c.id), c.name])).values()], [categories]);

  if (!allowed) return <AccessDeniedPanel />;

  const firstPage = <T,>(setter: (v: T) => void) => (v: T) => {
    setter(v);
    setPage(1);
  };
  const extraSet = supplier !== '' || condition !== 'all' || lowStock;

  const saveInline = async (product: ProductRecord, field: InlineField, value: number) => {
    if (saving.current) return;
    saving.current = true;
    try {
      await ApiTransport(`/admin/products/${product.id}`, { method: 'PATCH', body: JSON.stringify({ [field]: value }) });
    } catch {
      // Failures are silent: the reload shows the stored value.
    } finally {
      saving.current = false;
      reload();
    }
  };

  const runBulkDelete = async () => {
    const ids = [...selected];
    setBulkOpen(false);
    setBulkBusy(true);
    try {
      const response = await ApiTransport('/admin/products/bulk', { method: 'DELETE', body: JSON.stringify({ ids }) });
      if (!response.ok) throw new Error('Bulk delete failed');
      setSelected([]);
      reload();
      toast.success(`${ids.length} product${ids.length > 1 ? 's' : ''} deleted`);
    } catch {
      toast.error('Bulk delete failed');
    } finally {
      setBulkBusy(false);
    }
  };

  const runDelete = async () => {
    if (!toDelete) return;
    const result = await dispatch(deleteProduct(String(toDelete.id)));
    setToDelete(null);
    if (deleteProduct.fulfilled.match(result)) {
      toast.success('Product deleted');
      reload();
    } else {
      toast.error(result.payload || 'Failed to delete product');
    }
  };

  const exportCsv = () => {
    const rows = selected.length > 0 ? items.filter((p) => selected.includes(String(p.id))) : items;
    const value = (v: unknown) => (v === null || v === undefined ? '' : (v as string | number));
    CsvExport(
      selected.length > 0 ? `products_selected_${selected.length}` : 'products',
      ['Name', 'SKU', 'Barcode', 'Category', 'Price', 'Min Selling Price', 'Cost', 'Stock', 'Low Stock Alert', 'Supplier', 'Manufacturer', 'Condition', 'Description', 'Location', 'Warranty (Days)', 'Tax Included'],
      rows.map((p) => [
        p.name,
        value(p.sku),
        value(p.barcode),
        categoryPath(tree, p),
        value(p.price),
        value(p.minSellingPrice),
        value(p.cost),
        value(p.stock),
        value(p.lowStockThreshold),
        value(p.supplierRef?.name ?? p.supplier),
        value(p.manufacturer),
        value(p.condition),
        value(p.description),
        value(p.physicalLocation),
        value(p.warrantyDays),
        p.isTaxExcluded === true ? 'No' : p.isTaxExcluded === false ? 'Yes' : '',
      ]),
    );
  };

  const openEdit = (p: ProductRecord) => {
    setDetails(null);
    setEditing(p);
    setFormOpen(true);
  };

  const cells: Record<ProductColumnId, DataTableColumn<ProductRecord>> = {
    id: {
      key: 'id',
      header: 'ID',
      nowrap: true,
      cell: (p) => (
        <button type="button" onClick={() => setDetails(p)} className={`font-mono text-xs ${p.productId ? 'text-blue-600' : 'text-gray-500'}`}>
          {p.productId || (p.sku ? p.sku.slice(0, 8) : String(p.id).slice(0, 8))}
        </button>
      ),
    },
    product: {
      key: 'product',
      header: 'Product',
      cell: (p) => (
        <div className="flex items-center gap-2">
          {p.imageUrl ? (
            <img src={uploadedImageSource(p.imageUrl) ?? ''} alt="" className="h-9 w-9 rounded object-cover" />
          ) : (
            <span className="flex h-9 w-9 items-center justify-center rounded bg-gray-100 dark:bg-gray-800">
              <ImageIcon className="h-4 w-4 text-gray-400" aria-hidden />
            </span>
          )}
          <button type="button" onClick={() => setDetails(p)} className="text-left font-medium hover:underline">
            {p.name}
          </button>
        </div>
      ),
    },
    sku: { key: 'sku', header: 'SKU', nowrap: true, cell: (p) => p.sku || '—' },
    category: {
      key: 'category',
      header: 'Category',
      nowrap: true,
      cell: (p) => {
        const path = categoryPath(tree, p) || p.categoryRef?.name || '';
        return path ? <span className={badgeClass('blue')}>{path}</span> : '—';
      },
    },
    price: { key: 'price', header: 'Price', nowrap: true, cell: (p) => <InlineNumber value={p.price} label={fmt(p.price)} onSave={(v) => void saveInline(p, 'price', v)} /> },
    cost: { key: 'cost', header: 'Cost', nowrap: true, cell: (p) => <InlineNumber value={p.cost} label={fmt(p.cost)} onSave={(v) => void saveInline(p, 'cost', v)} /> },
    stock: { key: 'stock', header: 'Stock', nowrap: true, cell: (p) => <InlineNumber value={p.stock} label={stockText(p.stock)} onSave={(v) => void saveInline(p, 'stock', v)} /> },
    supplier: { key: 'supplier', header: 'Supplier', cell: (p) => p.supplierRef?.name || p.supplier || '—' },
    status: { key: 'status', header: 'Status', nowrap: true, cell: (p) => <StatusBadge status={p.status} /> },
  };

  const pageIds = items.map((p) => String(p.id));
  const onPage = pageIds.filter((id) => selected.includes(id)).length;
  const tableColumns: DataTableColumn<ProductRecord>[] = [
    {
      key: 'select',
      header: () => (
        <input
          type="checkbox"
          aria-label="Select all"
          checked={pageIds.length > 0 && onPage === pageIds.length}
          ref={(el) => {
            if (el) el.indeterminate = onPage > 0 && onPage < pageIds.length;
          }}
          onChange={() => setSelected(onPage === pageIds.length ? selected.filter((id) => !pageIds.includes(id)) : [...new Set([...selected, ...pageIds])])}
        />
      ),
      cell: (p) => (
        <input
          type="checkbox"
          aria-label={`Select ${p.name}`}
          checked={selected.includes(String(p.id))}
          onChange={() => setSelected((cur) => (cur.includes(String(p.id)) ? cur.filter((id) => id !== String(p.id)) : [...cur, String(p.id)]))}
        />
      ),
    },
    ...visibleColumns(columns).map((id) => cells[id]),
    {
      key: 'actions',
      header: 'Actions',
      pinned: true,
      cell: (p) => (
        <div className="flex gap-2 text-sm">
          <button type="button" onClick={() => setDetails(p)} className="text-gray-600 hover:underline">
            View
          </button>
          <button type="button" onClick={() => openEdit(p)} className="text-blue-600 hover:underline">
            {p.status === 'pending' ? 'Complete Setup' : 'Edit'}
          </button>
          <button type="button" onClick={() => setToDelete(p)} className="text-red-600 hover:underline">
            Delete
          </button>
        </div>
      ),
    },
  ];

  const n = selected.length;
  const canImport = permits(user?.permissionCodes, 'access_bulk_operations');

  return (
    <div id="products-report" className="space-y-4 p-6">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-2xl font-semibold">Products</h1>
          <p className="text-sm text-gray-500">Manage product inventory</p>
        </div>
        <div className="pdf-hide flex flex-wrap gap-2">
          <SheetConnectionWizard module="products" canManage={permits(user?.permissionCodes, 'manage_google_sheet_connections')} />
          {canImport && (
            <>
              <button type="button" className={buttonClass} onClick={() => setImportOpen(true)}>
                <Upload className="h-4 w-4" aria-hidden /> Import
              </button>
              <ImportHistoryDropdown module="products" onDeleted={() => reload()} />
            </>
          )}
          <button
            type="button"
            onClick={() => {
              setEditing(null);
              setFormOpen(true);
            }}
            className="inline-flex items-center gap-1 rounded-md bg-blue-600 px-3 py-2 text-sm text-white hover:bg-blue-700"
          >
            <Plus className="h-4 w-4" aria-hidden /> Add Product
          </button>
        </div>
      </div>

      <div className="pdf-hide flex flex-wrap items-center gap-2">
        <SearchInput className="min-w-[16rem] flex-1" placeholder="Search by name, SKU, or category..." onSearch={firstPage(setSearch)} aria-label="Search products" />
        <div className="w-48">
          <SearchSelect
            label="Category filter"
            value={category}
            options={[{ value: 'all', label: 'All Categories' }, ...categoryNames.map((name) => ({ value: name, label: name }))]}
            searchPlaceholder="Search categories..."
            onChange={firstPage(setCategory)}
          />
        </div>
        <select aria-label="Status filter" className={selectClass} value={status} onChange={(e) => firstPage(setStatus)(e.target.value)}>
          <option value="all">All Statuses</option>
          <option value="active">Active</option>
          <option value="pending">Setup Required</option>
          <option value="inactive">Inactive</option>
        </select>
        <button type="button" className={buttonClass} onClick={() => setShowFilters(!showFilters)}>
          <SlidersHorizontal className="h-4 w-4" aria-hidden /> {extraSet ? 'Filters •' : 'Filters'}
        </button>
        <button type="button" className={buttonClass} disabled={pdfBusy} onClick={() => void exportElementAsPdf('products-report', `inventory-${today()}`, setPdfBusy)}>
          <FileText className="h-4 w-4" aria-hidden /> {pdfBusy ? 'Exporting...' : 'PDF'}
        </button>
        <button type="button" className={buttonClass} onClick={exportCsv}>
          <FileDown className="h-4 w-4" aria-hidden /> {n > 0 ? `Export (${n})` : 'Export'}
        </button>
        <ColumnManager choice={columns} onApply={setColumns} />
      </div>

      {showFilters && (
        <div className="pdf-hide flex flex-wrap items-center gap-3 rounded-md border border-gray-200 p-3 dark:border-gray-700">
          <label className="flex items-center gap-2 text-sm">
            Supplier
            <select aria-label="Supplier" className={selectClass} value={supplier} onChange={(e) => firstPage(setSupplier)(e.target.value)}>
              <option value="">All Suppliers</option>
              {suppliers.map((s) => (
                <option key={s.id} value={s.name}>
                  {s.name}
                </option>
              ))}
            </select>
          </label>
          <label className="flex items-center gap-2 text-sm">
            Condition
            <select aria-label="Condition" className={selectClass} value={condition} onChange={(e) => firstPage(setCondition)(e.target.value)}>
              <option value="all">All Conditions</option>
              {conditions.map((c) => (
                <option key={c.id} value={c.name}>
                  {c.name}
                </option>
              ))}
            </select>
          </label>
          <label className="flex items-center gap-2 text-sm">
            <input type="checkbox" checked={lowStock} onChange={(e) => firstPage(setLowStock)(e.target.checked)} />
            Low stock only
          </label>
          {extraSet && (
            <button
              type="button"
              className="text-sm text-blue-600 hover:underline"
              onClick={() => {
                setSupplier('');
                setCondition('all');
                setLowStock(false);
                setPage(1);
              }}
            >
              Clear filters
            </button>
          )}
        </div>
      )}

      {n > 0 && (
        <div className="pdf-hide flex items-center gap-3 rounded-md border border-blue-200 bg-blue-50 px-4 py-2 text-sm text-blue-900 dark:border-blue-800 dark:bg-blue-950/50 dark:text-blue-100">
          <span className="font-medium">
            {n} {plural(n, 'item')} selected
          </span>
          <button type="button" disabled={bulkBusy} onClick={() => setBulkOpen(true)} className="rounded-md bg-red-600 px-3 py-1 text-white disabled:opacity-50">
            {bulkBusy ? 'Deleting...' : `Delete ${n}`}
          </button>
          <button type="button" onClick={() => setSelected([])} className="rounded px-2 py-1 hover:bg-blue-100 dark:hover:bg-blue-900">
            Clear
          </button>
        </div>
      )}

      <DataTable columns={tableColumns} rows={items} rowKey={(p) => String(p.id)} loading={loading && items.length === 0} emptyText="No products found." />

      <div className="pdf-hide">
        <TablePagination
          page={page}
          totalPages={Math.max(1, Math.ceil(total / pageSize))}
          total={total}
          totalCapped={totalCapped}
          onPageChange={setPage}
          pageSize={pageSize}
          pageSizeOptions={PageSizeChoices}
          onPageSizeChange={firstPage(setPageSize)}
        />
      </div>

      {details && <ProductDetailsDrawer product={details} onClose={() => setDetails(null)} onEdit={() => openEdit(details)} />}
      <ProductFormDialog
        open={formOpen}
        product={editing}
        onClose={() => {
          setFormOpen(false);
          setEditing(null);
        }}
        onSaved={reload}
      />
      {importOpen && <ProductImportDialog open={importOpen} onOpenChange={setImportOpen} onImported={() => reload()} />}
      <DeleteDialog
        open={toDelete !== null}
        onOpenChange={(open) => !open && setToDelete(null)}
        onConfirm={() => void runDelete()}
        title="Delete Product"
        description={`Are you sure you want to delete ${toDelete?.name ?? ''}? This action cannot be undone.`}
      />
      <DeleteDialog
        open={bulkOpen}
        onOpenChange={setBulkOpen}
        onConfirm={() => void runBulkDelete()}
        title={`Delete ${n} ${plural(n, 'Product')}`}
        description={`This will permanently delete ${n} ${plural(n, 'product')}. This cannot be undone.`}
      />
    </div>
  );
}
