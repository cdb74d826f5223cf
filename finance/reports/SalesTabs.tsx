// The Invoices and Taxes tabs of the report desk: the service's sales report
// and its entries, a page at a time, narrowed by the service to an entry
// type, a customer or the taxed entries, with what each narrowed list adds
// up to.

import { useMemo } from 'react';
import { X } from 'lucide-react';
import { DataTable, type DataTableColumn } from '../../core/widgets/DataTable';
import { filterClass } from '../../core/widgets/ListPage';
import { outlineButton } from '../../core/widgets/Modal';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { useCustomerNames, useEntryPages, type EntryPages } from './entries';
import { Panel, Pill, ReportCard, invoiceStatusTone, localDate } from './parts';
import type { ReportInvoice, SalesReport } from './types';

/** Newer and older pages of a list, under its table. */
function Pager({ pages }: { pages: EntryPages }) {
  if (!pages.newer && !pages.older && !pages.error) return null;
  return (
    <div className="mt-3 flex items-center justify-end gap-2 text-sm">
      {pages.error && <span className="mr-auto text-red-600">{pages.error}</span>}
      <span className="text-gray-500">Page {pages.index + 1}</span>
      <button type="button" className={outlineButton} disabled={!pages.newer || pages.loading} onClick={() => pages.newer?.()}>
        Newer
      </button>
      <button type="button" className={outlineButton} disabled={!pages.older || pages.loading} onClick={() => pages.older?.()}>
        Older
      </button>
    </div>
  );
}

const typeEdges: Record<string, string> = { sale: 'border-l-blue-500', ticket: 'border-l-orange-500', refund: 'border-l-red-500' };
const typeCaptions: Record<string, string> = { sale: 'Total billed', ticket: 'Estimated costs', refund: 'Total refunded' };

export function InvoicesTab({ report, period, type, customer, onType, onCustomer }: {
  report: SalesReport;
  period: string;
  type: string;
  customer: string;
  onType: (t: string) => void;
  onCustomer: (c: string) => void;
}) {
  const { fmt } = useCurrency();
  const filtered = type !== '' || customer !== '';
  const names = useCustomerNames(period);
  // Unfiltered, the first page is the report's own entries.
  const first = useMemo(() => ({ entries: report.invoices, next: report.invoicesNext ?? null }), [report]);
  const pages = useEntryPages({ period, type, customer }, 100, filtered ? undefined : first);
  const whole = { totalEntries: report.totalInvoices, grossRevenue: report.grossRevenue, netRevenue: report.netRevenue, collected: report.totalPaid, outstanding: report.outstanding, refunded: report.totalRefunded };
  const empty = { totalEntries: 0, grossRevenue: 0, netRevenue: 0, collected: 0, outstanding: 0, refunded: 0 };
  const figures = filtered ? (pages.figures ?? empty) : whole;

  const columns: DataTableColumn<ReportInvoice>[] = [
    {
      header: 'Invoice #',
      cell: (e) => (
        <span className={`font-mono ${e.type === 'refund' ? 'text-red-600' : ''}`}>
          {e.orderNumber}
          {e.type !== 'sale' && <span className="ml-2"><Pill tone={e.type === 'refund' ? 'red' : 'amber'}>{e.type === 'refund' ? 'Refund' : 'Ticket'}</Pill></span>}
        </span>
      ),
    },
    { header: 'Date', nowrap: true, cell: (e) => localDate(e.placedAt) },
    { header: 'Customer', cell: (e) => e.customerName },
    { header: 'Status', cell: (e) => <Pill tone={invoiceStatusTone(e.status)}>{e.status}</Pill> },
    { header: 'Method', cell: (e) => e.paymentMethod || (e.type === 'ticket' ? 'Repair' : '—') },
    {
      header: 'Paid',
      nowrap: true,
      cell: (e) =>
        e.type === 'refund' ? <span className="text-red-600">-{fmt(Math.abs(Number(e.totalAmount)))}</span> : <span className="text-green-600">{fmt(e.amountPaid ?? 0)}</span>,
    },
    {
      header: 'Total',
      nowrap: true,
      cell: (e) => (e.type === 'refund' ? <span className="text-red-600">-{fmt(Math.abs(Number(e.totalAmount)))}</span> : fmt(e.totalAmount)),
    },
  ];

  return (
    <div className="space-y-4">
      <div className="flex flex-wrap items-center gap-2 text-sm">
        <span className="font-medium">Filter:</span>
        <select aria-label="Entry type" className={filterClass} value={type} onChange={(e) => { onType(e.target.value); onCustomer(''); }}>
          <option value="">All Types</option>
          <option value="sale">Sales Invoices</option>
          <option value="ticket">Repair Tickets</option>
          <option value="refund">Refunds</option>
        </select>
        <select aria-label="Customer" className={filterClass} value={customer} onChange={(e) => onCustomer(e.target.value)}>
          <option value="">All Customers</option>
          {names.map((n) => (
            <option key={n}>{n}</option>
          ))}
        </select>
        {filtered && (
          <button type="button" className="inline-flex items-center gap-1 text-blue-600" onClick={() => { onType(''); onCustomer(''); }}>
            <X className="h-3 w-3" /> Clear filters
          </button>
        )}
      </div>
      <div className="grid grid-cols-2 gap-3 md:grid-cols-5">
        <ReportCard label="Total Entries" value={figures.totalEntries} />
        <ReportCard label="Gross Revenue" value={fmt(figures.grossRevenue)} />
        <ReportCard label="Net Revenue" value={fmt(figures.netRevenue)} trend={filtered ? undefined : report.revenueTrend} />
        <ReportCard label="Collected" value={fmt(figures.collected)} trend={filtered ? undefined : report.collectedTrend} />
        <ReportCard label="Outstanding" value={fmt(figures.outstanding)} trend={filtered ? undefined : report.outstandingTrend} />
      </div>
      {!filtered && (
        <>
          <div className="grid grid-cols-1 gap-3 md:grid-cols-3">
            {report.typeBreakdown.map((t) => (
              <div key={t.type} className={`rounded-xl border border-l-4 border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900 ${typeEdges[t.type] ?? ''}`}>
                <div className="flex justify-between text-sm">
                  <span className="font-medium">{t.label}</span>
                  <span>{t.count}</span>
                </div>
                <p className="mt-1 text-lg font-semibold">{t.type === 'refund' ? '-' : ''}{fmt(t.amount)}</p>
                <p className="text-xs text-gray-500">{typeCaptions[t.type] ?? ''}</p>
              </div>
            ))}
          </div>
          {report.totalRefunded > 0 && (
            <div className="flex justify-between rounded-lg bg-red-50 px-4 py-2 text-sm text-red-700">
              <span>Total Refunded (deducted from Net Revenue)</span>
              <span>-{fmt(report.totalRefunded)}</span>
            </div>
          )}
          <div className="grid grid-cols-1 gap-3 md:grid-cols-2">
            <Panel title="Payment Methods">
              {report.paymentBreakdown.length === 0 ? (
                <p className="text-sm text-gray-500">No payment data</p>
              ) : (
                <ul className="space-y-1 text-sm">
                  {report.paymentBreakdown.map((p) => (
                    <li key={p.method} className="flex justify-between">
                      <span>{p.method}</span>
                      <span>{fmt(p.amount)}</span>
                    </li>
                  ))}
                </ul>
              )}
            </Panel>
            <Panel title="Status Breakdown">
              {report.statusBreakdown.length === 0 ? (
                <p className="text-sm text-gray-500">No status data</p>
              ) : (
                <ul className="space-y-1 text-sm">
                  {report.statusBreakdown.map((s) => (
                    <li key={s.status} className="flex justify-between">
                      <span>{s.status}</span>
                      <Pill tone={invoiceStatusTone(s.status)}>{s.count}</Pill>
                    </li>
                  ))}
                </ul>
              )}
            </Panel>
          </div>
        </>
      )}
      <Panel
        title={filtered ? `Filtered: ${figures.totalEntries} record(s)` : 'All Invoice Records'}
        actions={filtered ? <span className="text-sm text-gray-500">{figures.totalEntries}</span> : undefined}
      >
        <DataTable columns={columns} rows={pages.entries} rowKey={(e) => e.id} emptyText="No records found." />
        <Pager pages={pages} />
      </Panel>
    </div>
  );
}

export function TaxesTab({ period, customer, onCustomer }: { period: string; customer: string; onCustomer: (c: string) => void }) {
  const { fmt } = useCurrency();
  const names = useCustomerNames(period, true);
  const pages = useEntryPages({ period, customer, taxable: true }, 50);
  const gross = Number(pages.figures?.grossRevenue ?? 0);
  const taxes = Number(pages.figures?.taxes ?? 0);
  const f = { gross, taxes, net: gross - taxes };
  const columns: DataTableColumn<ReportInvoice>[] = [
    { header: 'Order #', cell: (e) => <span className="font-mono">{e.orderNumber}</span> },
    { header: 'Date', nowrap: true, cell: (e) => localDate(e.placedAt) },
    { header: 'Customer', cell: (e) => e.customerName },
    { header: 'Gross Amount', nowrap: true, cell: (e) => fmt(e.totalAmount) },
    { header: 'Tax Collected', nowrap: true, cell: (e) => <span className="text-red-600">{fmt(e.taxAmount)}</span> },
    { header: 'Net Amount', nowrap: true, cell: (e) => <span className="text-green-600">{fmt(Number(e.totalAmount) - Number(e.taxAmount))}</span> },
  ];
  return (
    <div className="space-y-4">
      <div className="flex flex-wrap items-center gap-2 text-sm">
        <span className="font-medium">Filter:</span>
        <select aria-label="Tax customer" className={filterClass} value={customer} onChange={(e) => onCustomer(e.target.value)}>
          <option value="">All Customers</option>
          {names.map((n) => (
            <option key={n}>{n}</option>
          ))}
        </select>
        {customer && (
          <button type="button" className="inline-flex items-center gap-1 text-blue-600" onClick={() => onCustomer('')}>
            <X className="h-3 w-3" /> Clear
          </button>
        )}
      </div>
      <div className="grid grid-cols-1 gap-3 md:grid-cols-3">
        <ReportCard label="Gross Revenue" value={fmt(f.gross)} />
        <ReportCard label="Total Taxes Collected" value={fmt(f.taxes)} />
        <ReportCard label="Net Revenue" value={fmt(f.net)} />
      </div>
      <Panel
        title={customer ? `Tax History — ${customer}` : 'Tax Collection History'}
        actions={customer ? <span className="text-sm text-gray-500">{pages.figures?.totalEntries ?? 0} taxable invoice(s)</span> : undefined}
      >
        <DataTable columns={columns} rows={pages.entries} rowKey={(e) => e.id} emptyText="No taxable sales recorded for this filter." />
        <Pager pages={pages} />
      </Panel>
    </div>
  );
}
