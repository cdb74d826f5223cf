// RentCollectionView (/admin/real-estate/rent-invoices): the rent invoices
// the service generates from active leases, "Generate Now", marking paid and
// printing in the rent invoice template.

import { useCallback, useEffect, useState } from 'react';
import { CheckCircle, Printer, RefreshCw } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DataTable, type DataTableColumn } from '../../core/widgets/DataTable';
import { filterClass, iconButton, ListPage } from '../../core/widgets/ListPage';
import { fieldClass, Modal, outlineButton, primaryButton, FormField } from '../../core/widgets/Modal';
import { useDocumentBusiness } from '../../sales/documents';
import { currencySymbol, useCurrency } from '../../sales/settings/CurrencyContext';
import { fetchSettings } from '../../sales/settings/settings-store';
import { rentInvoicePrinter } from './rentInvoicePrinter';
import { fetchRentInvoices, fetchRentTemplate, generateRentNow, markRentPaid, selectRealEstate } from './store';
import type { RentInvoice } from './types';
import { Badge, FilterToggle, Pager, plainNumber, toneOf } from './ui';

const tones = { Pending: 'amber', Paid: 'green', Overdue: 'red', Cancelled: 'gray' } as const;

/** The toast after "Generate Now". */
export function generatedText(n: number): string {
  if (n === 0) return 'No new invoices due yet — everything is already up to date';
  return `${n} ${n === 1 ? 'invoice' : 'invoices'} generated`;
}

export default function RentCollectionView() {
  const dispatch = useAppDispatch();
  const store = useAppSelector((s) => selectRealEstate(s).realEstateRentInvoices);
  const template = useAppSelector((s) => selectRealEstate(s).realEstateRentInvoiceTemplate.config);
  const business = useDocumentBusiness();
  const { currency } = useCurrency();
  const [filters, setFilters] = useState({ status: '', search: '', dateFrom: '', dateTo: '' });
  const [showFilters, setShowFilters] = useState(false);
  const [page, setPage] = useState(1);
  const [limit, setLimit] = useState(20);
  const [paying, setPaying] = useState<RentInvoice | null>(null);
  const [paid, setPaid] = useState({ paidAmount: '', paymentMethod: '' });
  const load = useCallback(() => void dispatch(fetchRentInvoices({ page, limit, ...filters })), [dispatch, page, limit, filters]);
  useEffect(load, [load]);
  useEffect(() => {
    void dispatch(fetchRentTemplate());
    if (!business.loaded) void dispatch(fetchSettings());
    // Loaded once per opening.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [dispatch]);
  const filter = (patch: Partial<typeof filters>) => {
    setFilters((f) => ({ ...f, ...patch }));
    setPage(1);
  };
  const generate = async () => {
    const r = await dispatch(generateRentNow());
    if (r.meta.requestStatus === 'rejected') return toast.error('Failed to generate invoices');
    toast.success(generatedText(r.payload as number));
    load();
  };
  const markPaid = async () => {
    if (!paying) return;
    const amount = paid.paidAmount.trim() ? Number(paid.paidAmount) : undefined;
    const r = await dispatch(markRentPaid({ id: paying.id, paidAmount: amount, paymentMethod: paid.paymentMethod.trim() || undefined }));
    if (r.meta.requestStatus === 'rejected') return toast.error((r.payload as string) || 'Failed to mark invoice paid');
    toast.success('Invoice marked paid');
    setPaying(null);
    load();
  };
  const print = (i: RentInvoice) =>
    rentInvoicePrinter({
      invoice: {
        invoiceNumber: i.invoiceNumber, propertyTitle: i.lease.unit.property.title, unitNumber: i.lease.unit.unitNumber, tenantName: i.lease.tenant?.name ?? null,
        periodStart: i.periodStart, periodEnd: i.periodEnd, dueDate: i.dueDate, amount: Number(i.amount), status: i.status, paidAt: i.paidAt, paymentMethod: i.paymentMethod,
      },
      symbol: currencySymbol(i.currency || currency),
      businessName: business.name,
      businessLogoUrl: business.logoUrl,
      businessPhone: business.phone,
      businessEmail: business.email,
      businessAddress: business.address,
      template,
    });
  const columns: DataTableColumn<RentInvoice>[] = [
    { header: 'Invoice #', cell: (i) => i.invoiceNumber, nowrap: true },
    { header: 'Property', cell: (i) => i.lease.unit.property.title + (i.lease.unit.unitNumber ? ` · ${i.lease.unit.unitNumber}` : '') },
    { header: 'Tenant', cell: (i) => i.lease.tenant?.name ?? '—' },
    { header: 'Period', cell: (i) => `${i.periodStart} → ${i.periodEnd}`, nowrap: true },
    { header: 'Due Date', cell: (i) => i.dueDate, nowrap: true },
    { header: 'Amount', cell: (i) => `${currencySymbol(i.currency || currency)}${plainNumber(i.amount, 2)}`, nowrap: true },
    { header: 'Status', cell: (i) => <Badge tone={toneOf(tones, i.status)}>{i.status}</Badge> },
    {
      header: 'Actions',
      pinned: true,
      cell: (i) => (
        <div className="flex gap-1">
          <button type="button" aria-label="Print" className={iconButton} onClick={() => print(i)}><Printer className="h-4 w-4" /></button>
          {(i.status === 'Pending' || i.status === 'Overdue') && (
            <button type="button" aria-label="Mark paid" className={iconButton} onClick={() => { setPaid({ paidAmount: String(Number(i.amount) - Number(i.paidAmount ?? 0)), paymentMethod: '' }); setPaying(i); }}>
              <CheckCircle className="h-4 w-4" />
            </button>
          )}
        </div>
      ),
    },
  ];
  const filtered = Object.values(filters).some(Boolean);
  return (
    <ListPage
      title="Rent Collection"
      subtitle="Rent invoices auto-generate daily at 1 AM from active leases — or generate them now instead of waiting"
      actions={
        <>
          <FilterToggle open={showFilters} onToggle={() => setShowFilters((v) => !v)} />
          <button type="button" className={primaryButton} disabled={store.generating} onClick={() => void generate()}>
            <RefreshCw aria-hidden className={`h-4 w-4 ${store.generating ? 'animate-spin' : ''}`} />
            {store.generating ? 'Generating...' : 'Generate Now'}
          </button>
        </>
      }
    >
      {showFilters && (
        <div className="flex flex-wrap items-center gap-2">
          <select aria-label="Status" className={filterClass} value={filters.status} onChange={(e) => filter({ status: e.target.value })}>
            <option value="">All Statuses</option><option>Pending</option><option>Paid</option><option>Overdue</option><option>Cancelled</option>
          </select>
          <input aria-label="Search" placeholder="Search by invoice/tenant/property..." className={filterClass} value={filters.search} onChange={(e) => filter({ search: e.target.value })} />
          <span className="text-sm">Due</span>
          <input aria-label="Due from" type="date" className={filterClass} value={filters.dateFrom} onChange={(e) => filter({ dateFrom: e.target.value })} />
          <span className="text-sm">to</span>
          <input aria-label="Due to" type="date" className={filterClass} value={filters.dateTo} onChange={(e) => filter({ dateTo: e.target.value })} />
          <button type="button" className={outlineButton} onClick={() => filter({ status: '', search: '', dateFrom: '', dateTo: '' })}>Clear</button>
        </div>
      )}
      <DataTable columns={columns} rows={store.items} rowKey={(i) => i.id} loading={store.loading} emptyText={filtered ? 'No invoices match the selected filters.' : 'No rent invoices yet — they generate automatically from active leases.'} />
      <Pager page={page} limit={limit} total={store.total} onPage={setPage} onLimit={(l) => { setLimit(l); setPage(1); }} />
      {paying && (
        <Modal title={` Mark Paid — ${paying.invoiceNumber}`} onClose={() => setPaying(null)} footer={<><button type="button" className={outlineButton} onClick={() => setPaying(null)}>Cancel</button><button type="button" className={primaryButton} disabled={store.actionLoading} onClick={() => void markPaid()}>Mark Paid</button></>}>
          <div className="space-y-3">
            <FormField id="paid-amount" label="Paid Amount"><input id="paid-amount" type="number" className={fieldClass} value={paid.paidAmount} onChange={(e) => setPaid((p) => ({ ...p, paidAmount: e.target.value }))} /></FormField>
            <FormField id="paid-method" label="Payment Method"><input id="paid-method" className={fieldClass} placeholder="e.g. Bank Transfer" value={paid.paymentMethod} onChange={(e) => setPaid((p) => ({ ...p, paymentMethod: e.target.value }))} /></FormField>
          </div>
        </Modal>
      )}
    </ListPage>
  );
}
