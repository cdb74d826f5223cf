// PosTerminalView: the counter-sale screen. The catalogue (cards, or a table
// while searching) on the left, the CartPanel on the right; products are
// added by tapping, by Enter in the search box, or by a barcode scanner.
// The loaded catalogue is at most 200 products: a code or search it cannot
// match is looked up on the service before the terminal gives up. A sale is
// one checkout request; on success the invoice opens in its own window and
// the terminal clears itself.

import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { useNavigate } from 'react-router-dom';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { AccessDeniedPanel } from '../../core/portals/guards';
import { permits } from '../../core/portals/permission-codes';
import { toast } from '../../core/feedback/toast';
import { SearchInput } from '../../core/widgets';
import { ApiTransport } from '../../core/api/transport';
import { readList } from '../../core/api/envelope';
import { isRecord } from '../../core/storage/keys';
import { printInvoice, storedInvoiceRows, type InvoiceTemplateConfig, type ReceiptOrder } from '../documents';
import { fetchInvoiceTemplate } from '../documents/template-store';
import { fetchSettings } from '../settings/settings-store';
import { useCurrency } from '../settings/CurrencyContext';
import { useBarcodeScanListener } from './barcode-scan';
import { CartTotals, quantityText, roundQuantity } from './cart-totals';
import { CartPanel } from './CartPanel';
import { CheckoutDialog, type CheckoutSubmission } from './CheckoutDialog';
import { ProductCard, stockColour, stockNumber } from './ProductCard';
import { findLoaded, lookUpCode, matches, searchProducts } from './product-lookup';
import { PRODUCTS_PATH, checkout, setProducts } from './pos-store';
import type { CartCharge, CartLine, CheckoutRequest, PosCustomer, PosProduct } from './types';
import { VendorSuggestionDrawer } from './VendorSuggestionDrawer';
import { OfflineStatus } from './offline/OfflineStatus';
import { offlineReceipt, receiptPrintInput, storedReceipt } from './offline/receipt';
import { ReceiptPrinterDialog } from './offline/ReceiptPrinterDialog';
import { loadPrinterSettings, receiptBytes, savePrinterSettings, sendToPrinter, silentPrintingAvailable, type ReceiptPrinterSettings } from './offline/receipt-printer';
import type { ReceiptData } from './offline/outbox';
import { offlineDb, useOfflineSales } from './offline/useOfflineSales';

export const VENDOR_SUGGESTIONS_KEY = 'vendor_suggestions_enabled';

function newKey(): string {
  return typeof crypto !== 'undefined' && 'randomUUID' in crypto ? crypto.randomUUID() : `${Date.now()}-${Math.random().toString(36).slice(2)}`;
}

function toLine(product: PosProduct): CartLine {
  return { ...product, stock: stockNumber(product.stock), quantity: 1, price: Number(product.price) || 0 };
}

function useTemplate(): InvoiceTemplateConfig | null {
  return useAppSelector((state) => {
    const store: unknown = (state.admin as Record<string, unknown>).invoiceTemplate;
    return isRecord(store) && isRecord(store.config) ? (store.config as InvoiceTemplateConfig) : null;
  });
}

/** Contact lines of the business settings (admin.settings), for the invoice. */
function useBusinessProfile() {
  const store = useAppSelector((state) => (state.admin as Record<string, unknown>).settings);
  return useMemo(() => {
    const settings = isRecord(store) && isRecord(store.settings) ? store.settings : null;
    const text = (v: unknown) => (typeof v === 'string' && v ? v : null);
    return { phone: text(settings?.phone), email: text(settings?.email), address: text(settings?.address), logoUrl: text(settings?.logoUrl) };
  }, [store]);
}

function Terminal() {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const user = useAppSelector((state) => state.auth.user);
  const pos = useAppSelector((state) => state.admin.pos);
  const template = useTemplate();
  const profile = useBusinessProfile();
  const currency = useCurrency();
  const { fmt } = currency;

  const [search, setSearch] = useState('');
  const [clearSearch, setClearSearch] = useState(0);
  const [remote, setRemote] = useState<{ text: string; items: PosProduct[]; done: boolean }>({ text: '', items: [], done: true });
  const [drawerOpen, setDrawerOpen] = useState(false);
  const [lines, setLines] = useState<CartLine[]>([]);
  const [charges, setCharges] = useState<CartCharge[]>([]);
  const [chargePickerKey, setChargePickerKey] = useState(0);
  const [checkoutOpen, setCheckoutOpen] = useState(false);
  const [customer, setCustomer] = useState<PosCustomer | null>(null);
  const [override, setOverride] = useState<number | null>(null);
  const saleKey = useRef<string>(newKey());

  const productsRef = useRef(pos.products);
  productsRef.current = pos.products;

  const offline = useOfflineSales({ template, profile });
  const silent = silentPrintingAvailable();
  const [printer, setPrinter] = useState<ReceiptPrinterSettings | null>(null);
  const [printerOpen, setPrinterOpen] = useState(false);
  useEffect(() => {
    if (!silent) return;
    void offlineDb()
      .then(loadPrinterSettings)
      .then(setPrinter)
      .catch(() => undefined);
  }, [silent]);
  const savePrinter = async (settings: ReceiptPrinterSettings | null) => {
    try {
      await savePrinterSettings(await offlineDb(), settings);
      setPrinter(settings);
      setPrinterOpen(false);
      toast.success(settings ? 'Receipt printer saved' : 'Receipts open in the print window');
    } catch {
      toast.error('The printer settings could not be saved');
    }
  };

  // To the receipt printer without a dialog when one is set (desktop), else
  // (or when it fails) the print window.
  const printReceipt = async (receipt: ReceiptData, printWindow: () => void) => {
    if (printer && silent) {
      const contactLines = [profile.address, profile.phone].filter((x): x is string => Boolean(x));
      const error = await sendToPrinter(printer, receiptBytes(receipt, printer, { symbol: currency.symbol, contactLines }));
      if (!error) return;
      toast.error(`${error}. The receipt opens in the print window instead.`);
    }
    printWindow();
  };

  useEffect(() => {
    void dispatch(fetchInvoiceTemplate());
    void dispatch(fetchSettings());
  }, [dispatch]);

  const addProduct = useCallback((product: PosProduct) => {
    setLines((current) => {
      const existing = current.find((line) => line.id === product.id);
      if (existing) return current.map((line) => (line.id === product.id ? { ...line, quantity: roundQuantity(line.quantity + 1) } : line));
      return [...current, toLine(product)];
    });
  }, []);

  const setQuantity = (id: string, quantity: number) => {
    const q = roundQuantity(quantity);
    setLines((current) => (q <= 0 ? current.filter((line) => line.id !== id) : current.map((line) => (line.id === id ? { ...line, quantity: q } : line))));
  };

  useBarcodeScanListener(async (code) => {
    const product = findLoaded(productsRef.current, code, false) ?? (await lookUpCode(code, false));
    if (product) {
      addProduct(product);
      toast.success(`${product.name} added to cart`);
    } else toast.error(`No product found for barcode: ${code}`);
  });

  const onSearchKey = async (event: KeyboardEvent<HTMLInputElement>, text: string) => {
    if (event.key !== 'Enter') return;
    const code = text.trim();
    if (code === '') return;
    const product = findLoaded(productsRef.current, code, true) ?? (await lookUpCode(code, true));
    if (!product) return;
    addProduct(product);
    setClearSearch((n) => n + 1);
    toast.success(`${product.name} added to cart`);
  };

  const localMatches = useMemo(() => (search.trim() === '' ? [] : pos.products.filter((p) => matches(p, search.trim()))), [pos.products, search]);

  // Beyond the loaded catalogue: ask the service when nothing loaded matches.
  useEffect(() => {
    const text = search.trim();
    if (text === '' || localMatches.length > 0 || pos.loading) {
      setRemote({ text, items: [], done: true });
      return;
    }
    let live = true;
    setRemote({ text, items: [], done: false });
    void searchProducts(text).then((items) => {
      if (live) setRemote({ text, items, done: true });
    });
    return () => {
      live = false;
    };
  }, [search, localMatches.length, pos.loading]);

  const shown = localMatches.length > 0 ? localMatches : remote.text === search.trim() ? remote.items : [];
  const nothingFound = search.trim() !== '' && !pos.loading && shown.length === 0 && remote.done;

  const suggestionsAllowed =
    localStorage.getItem(VENDOR_SUGGESTIONS_KEY) !== 'false' && (!user?.permissionCodes?.length || user.permissionCodes.includes('access_vendor_buyer'));
  useEffect(() => {
    setDrawerOpen(suggestionsAllowed && search.trim().length >= 3 && nothingFound);
  }, [search, nothingFound, suggestionsAllowed]);

  const totals = CartTotals(lines, charges, override);
  const inCart = (id: string) => lines.find((line) => line.id === id)?.quantity;

  const clearCart = () => {
    setLines([]);
    setCharges([]);
    setChargePickerKey((n) => n + 1);
    setCustomer(null);
    setOverride(null);
  };

  const completeSale = async (sale: CheckoutSubmission) => {
    const request: CheckoutRequest = {
      items: sale.lines.map((line) => ({ productId: line.id, quantity: line.quantity, unitPrice: line.price })),
      paymentMethod: sale.method,
      miscCharges: charges.map((c) => ({ name: c.name, amount: c.amount, type: c.type })),
      idempotencyKey: saleKey.current,
    };
    if (sale.customer) request.customerId = sale.customer.id;
    if (sale.amountReceived !== undefined) request.amountReceived = sale.amountReceived;
    if (sale.amountPaid !== undefined) request.amountPaid = sale.amountPaid;
    if (sale.customTotal !== null) request.customTotal = sale.customTotal;
    const outcome = await dispatch(checkout(request));
    if (checkout.rejected.match(outcome) && outcome.payload?.unreachable) {
      await sellOffline(sale, request);
      return;
    }
    if (checkout.rejected.match(outcome)) {
      const recorded = outcome.payload?.recorded;
      toast.error(outcome.payload?.message || 'Checkout failed. Please try again.');
      if (recorded) {
        // An earlier attempt of this key was recorded (its answer was lost):
        // show that sale; the next cart starts afresh with a new key.
        clearCart();
        setCheckoutOpen(false);
        saleKey.current = newKey();
        navigate('/admin/orders', { state: { openOrderId: recorded.id } });
      }
      return;
    }
    const order = outcome.payload;
    // The sale is recorded: a window that fails to print must not keep the cart.
    // The invoice prints what the service stored, not the cart.
    const rows = storedInvoiceRows(order as unknown as ReceiptOrder);
    const printWindow = () => {
      printInvoice({
        ...rows,
        order: { ...rows.order, amountReceived: sale.amountReceived },
        businessName: pos.businessName,
        businessPhone: profile.phone,
        businessEmail: profile.email,
        businessAddress: profile.address,
        businessLogoUrl: profile.logoUrl,
        symbol: currency.symbol,
        invoiceTerms: currency.invoiceTerms,
        template,
      });
    };
    try {
      await printReceipt(storedReceipt(rows, pos.businessName, sale.amountReceived), printWindow);
    } catch {
      toast.error('The invoice could not be opened for printing');
    }
    clearCart();
    setCheckoutOpen(false);
    saleKey.current = newKey();
    toast.success('Order completed successfully');
    try {
      const response = await ApiTransport(PRODUCTS_PATH);
      if (response.ok) dispatch(setProducts(readList<PosProduct>(await response.json())));
    } catch {
      // The figures refresh on the next load.
    }
  };

  // The service is out of reach: the sale is kept with its key in the outbox
  // (before anything prints) and booked when the service answers again.
  const sellOffline = async (sale: CheckoutSubmission, request: CheckoutRequest) => {
    const { idempotencyKey, ...body } = request;
    const receipt = offlineReceipt(sale, charges, pos.businessName);
    let stored;
    try {
      stored = await offline.sellOffline({ key: idempotencyKey, request: body, receipt });
    } catch {
      stored = null;
    }
    if (!stored) {
      toast.error('The service cannot be reached and the sale could not be kept offline. Please try again.');
      return;
    }
    try {
      await printReceipt(stored.receipt, () => printInvoice(receiptPrintInput(stored.receipt, { profile, symbol: currency.symbol, invoiceTerms: currency.invoiceTerms, template })));
    } catch {
      toast.error('The receipt could not be opened for printing');
    }
    clearCart();
    setCheckoutOpen(false);
    saleKey.current = newKey();
    toast.success(`Saved offline as ${stored.provisionalNumber}`);
  };

  const mayCreateTickets = !user?.permissionCodes?.length || user.permissionCodes.includes('create_tickets');

  return (
    <div className="grid grid-cols-1 gap-6 p-4 lg:grid-cols-3">
      <section className="lg:col-span-2">
        <div className="flex items-start justify-between">
          <div>
            <h1 className="text-2xl font-semibold">Point of Sale</h1>
            <p className="text-sm text-gray-500">Select products to add to cart</p>
          </div>
          <div className="flex gap-2">
          {silent && (
            <button type="button" onClick={() => setPrinterOpen(true)} className="rounded-md border border-gray-300 px-3 py-2 text-sm dark:border-gray-600">
              Receipt Printer
            </button>
          )}
          {mayCreateTickets && (
            <button type="button" onClick={() => navigate('/admin/tickets/new')} className="rounded-md bg-orange-500 px-3 py-2 text-sm text-white">
              Create Ticket
            </button>
          )}
          </div>
        </div>
        <OfflineStatus waiting={offline.waiting} attention={offline.attention} fromCopy={offline.fromCopy} onSync={() => void offline.sync()} onRetry={(seq) => void offline.retry(seq)} />
        <div className="mt-4">
          <SearchInput placeholder="Enter item name, SKU or scan barcode" onSearch={setSearch} clearTrigger={clearSearch} onKeyDown={onSearchKey} aria-label="Search products" />
        </div>

        {pos.loading ? (
          <div className="mt-4 grid grid-cols-3 gap-4">
            {Array.from({ length: 9 }, (_, i) => (
              <div key={i} data-testid="product-placeholder" className="h-48 animate-pulse rounded-lg bg-gray-200 dark:bg-gray-800" />
            ))}
          </div>
        ) : search.trim() === '' ? (
          <div className="mt-4 grid grid-cols-3 gap-4">
            {pos.products.map((product) => (
              <ProductCard key={product.id} product={product} inCart={inCart(product.id)} onAdd={() => addProduct(product)} />
            ))}
          </div>
        ) : (
          <table className="mt-4 w-full text-sm">
            <thead>
              <tr className="border-b text-left text-gray-500">
                <th className="py-2">Item Name</th>
                <th>QTY</th>
                <th>Cost</th>
                <th>Retail</th>
                <th>Action</th>
              </tr>
            </thead>
            <tbody>
              {shown.map((product) => {
                const stock = stockNumber(product.stock);
                const q = inCart(product.id);
                return (
                  <tr key={product.id} className="border-b">
                    <td className="py-2">
                      <div className="font-medium">{product.name}</div>
                      {product.category && <div className="text-xs text-gray-500">{String(product.category)}</div>}
                    </td>
                    <td className={stockColour(stock, true)}>{quantityText(stock)}</td>
                    <td>{fmt(product.cost ?? null)}</td>
                    <td>{fmt(product.price)}</td>
                    <td>
                      {q !== undefined && <span className="mr-2 text-xs text-blue-600">{quantityText(q)} in cart</span>}
                      <button type="button" onClick={() => addProduct(product)} className="rounded bg-blue-600 px-3 py-1 text-white">
                        Add
                      </button>
                    </td>
                  </tr>
                );
              })}
              {nothingFound && (
                <tr>
                  <td colSpan={5} className="py-6 text-center text-gray-500">
                    No products found
                  </td>
                </tr>
              )}
            </tbody>
          </table>
        )}
      </section>

      <CartPanel
        lines={lines}
        charges={charges}
        availableCharges={pos.availableCharges}
        chargePickerKey={chargePickerKey}
        totals={totals}
        override={override}
        customer={customer}
        onCustomer={setCustomer}
        onQuantity={setQuantity}
        onPrice={(id, price) => setLines((current) => current.map((line) => (line.id === id ? { ...line, price } : line)))}
        onRemove={(id) => setLines((current) => current.filter((line) => line.id !== id))}
        onAddCharge={(charge) => setCharges((current) => [...current, charge])}
        onRemoveCharge={(id) => setCharges((current) => current.filter((c) => c.id !== id))}
        onOverride={setOverride}
        onClear={clearCart}
        onCheckout={() => setCheckoutOpen(true)}
      />

      {checkoutOpen && (
        <CheckoutDialog
          lines={lines}
          charges={charges}
          customer={customer}
          override={override}
          loading={pos.checkoutLoading}
          onCancel={() => setCheckoutOpen(false)}
          onSubmit={completeSale}
        />
      )}
      {printerOpen && <ReceiptPrinterDialog initial={printer} onClose={() => setPrinterOpen(false)} onSave={savePrinter} />}
      <VendorSuggestionDrawer open={drawerOpen} search={search.trim()} businessCategory={user?.businessCategory} onClose={() => setDrawerOpen(false)} />
    </div>
  );
}

export default function PosTerminalView() {
  const user = useAppSelector((state) => state.auth.user);
  if (!user || !permits(user.permissionCodes, 'pos_sales')) return <AccessDeniedPanel />;
  return <Terminal />;
}
