// InvoicesView: every billed record of the branch in one paged list (sales,
// repair tickets, installments, refunds), with filters, a search over the
// page on screen, CSV export, the sale's detail with balance collection and
// refund, reprints, and deletion for platform operators.

import { useEffect, useMemo, useRef, useState } from 'react';
import { useLocation } from 'react-router-dom';
import { MoreVertical } from 'lucide-react';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { ApiTransport } from '../../core/api/transport';
import { ApiErrorText } from '../../core/api/error-text';
import { readRecord } from '../../core/api/envelope';
import { AccessDeniedPanel } from '../../core/portals/guards';
import { permits } from '../../core/portals/permission-codes';
import { isRecord } from '../../core/storage/keys';
import { toast } from '../../core/feedback/toast';
import { CsvExport, DataTable, DeleteDialog, SearchInput, TablePagination, totalText, type DataTableColumn } from '../../core/widgets';
import { printInstallmentReceipt, printInvoice, printOrderReceipt, storedInvoiceRows, type InvoiceTemplateConfig } from '../documents';
import { fetchInvoiceTemplate } from '../documents/template-store';
import { fetchSettings } from '../settings/settings-store';
import { useCurrency } from '../settings/CurrencyContext';
import { useTicketPrinting, type RepairTicket } from '../../catalog/repairs';
import { StatusBadge, TypeBadge, typeLabel } from './badges';
import { OrderDetailDialog, RefundDialog } from './OrderDetailDialog';
import { clearSelectedDetail, deleteOrder, fetchDetail, fetchOrderSettings, fetchUnified, recordPayment, refundOrder } from './orders-store';
import type { SalesOrder, UnifiedInvoiceItem } from './types';

const PAGE_SIZE = 20;

const num = (v: unknown) => {
  const n = Number(v);
  return v === null || v === undefined || v === '' || !Number.isFinite(n) ? undefined : n;
};

function useTemplate(): InvoiceTemplateConfig | null {
  return useAppSelector((state) => {
    const store: unknown = (state.admin as Record<string, unknown>).invoiceTemplate;
    return isRecord(store) && isRecord(store.config) ? (store.config as InvoiceTemplateConfig) : null;
  });
}

function useBusinessProfile() {
  const store = useAppSelector((state) => (state.admin as Record<string, unknown>).settings);
  return useMemo(() => {
    const settings = isRecord(store) && isRecord(store.settings) ? store.settings : null;
    const text = (v: unknown) => (typeof v === 'string' && v ? v : null);
    return { loaded: settings !== null, phone: text(settings?.phone), email: text(settings?.email), address: text(settings?.address) };
  }, [store]);
}

function ActionsMenu({ item, printing, mayDelete, onView, onPrint, onDelete }: { item: UnifiedInvoiceItem; printing: boolean; mayDelete: boolean; onView: () => void; onPrint: () => void; onDelete: () => void }) {
  const [open, setOpen] = useState(false);
  const sales = item.type === 'sales';
  const printable = sales || item.type === 'repair' || item.type === 'installment';
  const choose = (action: () => void) => () => {
    setOpen(false);
    action();
  };
  return (
    <div className="relative">
      <button type="button" aria-label={`Actions for ${item.invoiceNumber}`} onClick={() => setOpen((o) => !o)}>
        <MoreVertical className="h-4 w-4" />
      </button>
      {open && (
        <div role="menu" className="absolute right-0 z-20 mt-1 w-32 rounded-md border border-gray-200 bg-white py-1 shadow-lg dark:border-gray-700 dark:bg-gray-800">
          {sales && (
            <button type="button" role="menuitem" onClick={choose(onView)} className="block w-full px-3 py-1 text-left text-sm hover:bg-gray-100 dark:hover:bg-gray-700">
              View
            </button>
          )}
          {printable && (
            <button type="button" role="menuitem" disabled={printing} onClick={choose(onPrint)} className="block w-full px-3 py-1 text-left text-sm hover:bg-gray-100 disabled:opacity-50 dark:hover:bg-gray-700">
              {printing ? 'Printing…' : 'Print'}
            </button>
          )}
          {sales && mayDelete && (
            <button type="button" role="menuitem" onClick={choose(onDelete)} className="block w-full px-3 py-1 text-left text-sm text-red-600 hover:bg-gray-100 dark:hover:bg-gray-700">
              Delete
            </button>
          )}
        </div>
      )}
    </div>
  );
}

function Invoices() {
  const dispatch = useAppDispatch();
  const location = useLocation();
  const user = useAppSelector((state) => state.auth.user);
  const orders = useAppSelector((state) => state.admin.orders);
  const template = useTemplate();
  const profile = useBusinessProfile();
  const currency = useCurrency();
  const { symbol } = currency;

  const [page, setPage] = useState(1);
  const [type, setType] = useState('all');
  const [status, setStatus] = useState('all');
  const [search, setSearch] = useState('');
  const [selected, setSelected] = useState<string[]>([]);
  const [detailOpen, setDetailOpen] = useState(false);
  const [refunding, setRefunding] = useState(false);
  const [printing, setPrinting] = useState<string | null>(null);
  const [deleting, setDeleting] = useState<UnifiedInvoiceItem | null>(null);
  const [bulkIds, setBulkIds] = useState<string[] | null>(null);
  const [bulkBusy, setBulkBusy] = useState(false);
  const openedFor = useRef<string | null>(null);

  const codes = user?.permissionCodes ?? [];
  const owner = codes.length === 0;
  const mayDelete = user?.role === 'super-admin' || user?.isImpersonating === true;
  const mayRefund = owner || codes.includes('process_refunds');

  useEffect(() => {
    void dispatch(fetchOrderSettings());
    void dispatch(fetchInvoiceTemplate());
    if (!profile.loaded) void dispatch(fetchSettings());
    // Loaded once when the view opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [dispatch]);

  const reload = () => dispatch(fetchUnified({ page, limit: PAGE_SIZE, type, status }));
  useEffect(() => {
    void reload();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [page, type, status]);

  const openDetail = (id: string) => {
    setDetailOpen(true);
    void dispatch(fetchDetail(id));
  };

  const wanted = (location.state as { openOrderId?: string } | null)?.openOrderId;
  useEffect(() => {
    if (!wanted || openedFor.current === wanted) return;
    if (orders.unifiedItems.some((item) => item.type === 'sales' && item.id === wanted)) {
      openedFor.current = wanted;
      openDetail(wanted);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [wanted, orders.unifiedItems]);

  const shown = useMemo(() => {
    const needle = search.toLowerCase();
    if (!needle) return orders.unifiedItems;
    return orders.unifiedItems.filter((item) => [item.invoiceNumber, item.customerName, item.status].some((t) => (t ?? '').toLowerCase().includes(needle)));
  }, [orders.unifiedItems, search]);

  const amount = (value: unknown) => {
    const n = num(value);
    if (n === undefined) return '—';
    return `${n < 0 ? '-' : ''}${symbol}${Math.abs(n).toLocaleString('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`;
  };

  const printSale = (order: SalesOrder) => {
    printInvoice({
      ...storedInvoiceRows(order),
      businessName: orders.businessName,
      businessPhone: profile.phone,
      businessEmail: profile.email,
      businessAddress: profile.address,
      symbol,
      invoiceTerms: currency.invoiceTerms,
      template,
    });
  };

  const printRepairTicket = useTicketPrinting();

  const printEntry = async (item: UnifiedInvoiceItem) => {
    setPrinting(item.id);
    try {
      if (item.type === 'installment') {
        printInstallmentReceipt({ entry: item, businessName: orders.businessName, symbol, template });
      } else if (item.type === 'sales') {
        const response = await ApiTransport(`/admin/orders/${encodeURIComponent(item.id)}`);
        if (response.ok) printSale(readRecord<SalesOrder>(await response.json()));
      } else if (item.type === 'repair') {
        const response = await ApiTransport(`/admin/tickets/${encodeURIComponent(item.id)}`);
        if (response.ok) printRepairTicket(readRecord<RepairTicket>(await response.json()));
      }
    } catch {
      // Nothing is printed.
    } finally {
      setPrinting(null);
    }
  };

  const collect = async (value: number) => {
    const order = orders.selectedDetail;
    if (!order) return false;
    const outcome = await dispatch(recordPayment({ id: order.id, amountPaid: Math.round(((num(order.amountPaid) ?? 0) + value) * 100) / 100 }));
    if (recordPayment.rejected.match(outcome)) {
      toast.error('Failed to record payment');
      return false;
    }
    toast.success('Payment recorded');
    void reload();
    return true;
  };

  const refund = async (restoreStock: boolean, reason: string) => {
    const order = orders.selectedDetail;
    if (!order) return;
    const outcome = await dispatch(refundOrder({ id: order.id, restoreStock, reason: reason || undefined }));
    if (refundOrder.rejected.match(outcome)) {
      toast.error(outcome.payload || 'Failed to process refund');
      return;
    }
    toast.success('Refund processed');
    setRefunding(false);
    void reload();
  };

  const confirmDelete = async () => {
    const item = deleting;
    if (!item) return;
    const outcome = await dispatch(deleteOrder(item.id));
    setDeleting(null);
    if (deleteOrder.rejected.match(outcome)) toast.error(outcome.payload || 'Failed to delete invoice');
    else toast.success(`Invoice ${item.invoiceNumber} deleted`);
  };

  const confirmBulk = async () => {
    const ids = bulkIds ?? [];
    setBulkIds(null);
    setBulkBusy(true);
    try {
      const response = await ApiTransport('/admin/orders/bulk', { method: 'DELETE', body: JSON.stringify({ ids }) });
      const body: unknown = await response.json().catch(() => undefined);
      if (!response.ok) {
        // Refused as a whole: nothing was deleted, the selection stays.
        toast.error(ApiErrorText(body, 'Bulk delete failed'));
        return;
      }
      const data: unknown = isRecord(body) ? body.data : undefined;
      const deleted = isRecord(data) && typeof data.deleted === 'number' ? data.deleted : 0;
      setSelected([]);
      void reload();
      toast.success(`${deleted} invoice${deleted === 1 ? '' : 's'} deleted`);
    } catch {
      toast.error('Bulk delete failed');
    } finally {
      setBulkBusy(false);
    }
  };

  const first = orders.unifiedTotal === 0 ? 0 : (page - 1) * PAGE_SIZE + 1;
  const last = Math.min(first - 1 + PAGE_SIZE, orders.unifiedTotal);
  const typeChoices: [string, string][] = [
    ['all', 'All Types'],
    ['sales', 'Sales Invoice'],
    ['refund', 'Refund'],
  ];
  if (permits(codes, 'create_tickets')) typeChoices.push(['repair', 'Repair Ticket']);
  if (permits(codes, 'access_medical')) typeChoices.push(['medical', 'Medical Invoice']);
  if (owner) typeChoices.push(['installment', 'Installment']);

  const columns: DataTableColumn<UnifiedInvoiceItem>[] = [
    {
      header: 'Invoice #',
      nowrap: true,
      cell: (item) =>
        item.type === 'sales' ? (
          <button type="button" onClick={() => openDetail(item.id)} className="text-blue-600 hover:underline">
            {item.invoiceNumber}
          </button>
        ) : (
          item.invoiceNumber
        ),
    },
    { header: 'Type', nowrap: true, cell: (item) => <TypeBadge type={item.type} /> },
    { header: 'Customer', cell: (item) => item.customerName ?? '—' },
    { header: 'Amount', nowrap: true, cell: (item) => amount(item.totalAmount) },
    { header: 'Paid', nowrap: true, cell: (item) => <span className={item.type === 'refund' || item.status === 'Refunded' ? 'text-red-600' : 'text-green-600'}>{amount(item.amountPaid)}</span> },
    { header: 'Status', nowrap: true, cell: (item) => <StatusBadge status={item.status} /> },
    { header: 'Date', cell: (item) => new Date(item.date).toLocaleString() },
    {
      header: 'Actions',
      pinned: true,
      cell: (item) => (
        <ActionsMenu item={item} printing={printing === item.id} mayDelete={mayDelete} onView={() => openDetail(item.id)} onPrint={() => void printEntry(item)} onDelete={() => setDeleting(item)} />
      ),
    },
  ];

  const exportCsv = () =>
    CsvExport(
      'invoices',
      ['Invoice #', 'Type', 'Customer', 'Amount', 'Paid', 'Status', 'Date'],
      shown.map((item) => [item.invoiceNumber, typeLabel(item.type), item.customerName ?? '', num(item.totalAmount) ?? '', num(item.amountPaid) ?? '', item.status, new Date(item.date).toLocaleString()]),
    );

  const detail = orders.selectedDetail;
  return (
    <div className="p-4">
      <h1 className="text-2xl font-semibold">Invoices</h1>
      <p className="text-sm text-gray-500">View and manage all invoices across all types</p>

      <div className="mt-4 flex flex-wrap items-center gap-3">
        <div className="min-w-[240px] flex-1">
          <SearchInput
            placeholder="Search by invoice # or customer..."
            onSearch={(text) => {
              setSearch(text);
              setPage(1);
            }}
          />
        </div>
        <select aria-label="Type filter" value={type} onChange={(e) => { setType(e.target.value); setPage(1); }} className="rounded-md border border-gray-300 px-2 py-2 text-sm dark:border-gray-600 dark:bg-gray-800">
          {typeChoices.map(([value, label]) => (
            <option key={value} value={value}>
              {label}
            </option>
          ))}
        </select>
        <select aria-label="Status filter" value={status} onChange={(e) => { setStatus(e.target.value); setPage(1); }} className="rounded-md border border-gray-300 px-2 py-2 text-sm dark:border-gray-600 dark:bg-gray-800">
          {[['all', 'All Status'], ['Paid', 'Paid'], ['Partially Paid', 'Partially Paid'], ['Pending', 'Pending'], ['Refunded', 'Refunded'], ['Cancelled', 'Cancelled']].map(([value, label]) => (
            <option key={value} value={value}>
              {label}
            </option>
          ))}
        </select>
        <button type="button" onClick={exportCsv} className="rounded-md border border-gray-300 px-3 py-2 text-sm dark:border-gray-600">
          Export
        </button>
      </div>
      <p className="mt-3 text-sm text-gray-500">
        Showing {first}–{last} of {totalText(orders.unifiedTotal, orders.unifiedTotalCapped)} invoices
      </p>

      <DataTable
        columns={columns}
        rows={shown}
        rowKey={(item) => `${item.type}:${item.id}`}
        loading={orders.unifiedLoading}
        emptyText="No invoices found."
        selection={
          mayDelete
            ? {
                selectedKeys: selected,
                onChange: setSelected,
                renderBulkActions: (keys) => {
                  // Only sales invoices are deleted in bulk; the count is what is sent.
                  const ids = keys.filter((k) => k.startsWith('sales:')).map((k) => k.slice('sales:'.length));
                  return (
                    <button type="button" disabled={bulkBusy || ids.length === 0} onClick={() => setBulkIds(ids)} className="rounded-md bg-red-600 px-3 py-1 text-sm text-white disabled:opacity-50">
                      {bulkBusy ? 'Deleting...' : `Delete ${ids.length}`}
                    </button>
                  );
                },
              }
            : undefined
        }
      />
      <TablePagination
        page={page}
        totalPages={Math.ceil(orders.unifiedTotal / PAGE_SIZE)}
        totalCapped={orders.unifiedTotalCapped}
        onPageChange={setPage}
      />

      {detailOpen && detail && (
        <OrderDetailDialog
          order={detail}
          loading={orders.detailLoading}
          busy={orders.actionLoading}
          mayRefund={mayRefund}
          onClose={() => {
            setDetailOpen(false);
            dispatch(clearSelectedDetail());
          }}
          onCollect={collect}
          onRefund={() => setRefunding(true)}
          onPrint={() => {
            setDetailOpen(false);
            printOrderReceipt({ order: detail, businessName: orders.businessName, businessLogoUrl: orders.businessLogoUrl, symbol, invoiceTerms: currency.invoiceTerms });
          }}
        />
      )}
      {refunding && detail && <RefundDialog order={detail} busy={orders.actionLoading} onCancel={() => setRefunding(false)} onConfirm={refund} />}
      <DeleteDialog
        open={deleting !== null}
        onOpenChange={(open) => !open && setDeleting(null)}
        title="Delete Invoice"
        description={`Permanently delete invoice ${deleting?.invoiceNumber ?? ''}? This cannot be undone.`}
        loading={orders.actionLoading}
        onConfirm={() => void confirmDelete()}
      />
      <DeleteDialog
        open={bulkIds !== null}
        onOpenChange={(open) => !open && setBulkIds(null)}
        title="Delete Invoices"
        description={`Permanently delete ${bulkIds?.length ?? 0} ${bulkIds?.length === 1 ? 'invoice' : 'invoices'}? This cannot be undone.`}
        confirmLabel="Delete All"
        onConfirm={() => void confirmBulk()}
      />
    </div>
  );
}

export default function InvoicesView() {
  const user = useAppSelector((state) => state.auth.user);
  if (!user || !permits(user.permissionCodes, 'view_orders')) return <AccessDeniedPanel />;
  return <Invoices />;
}
