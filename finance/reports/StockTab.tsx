// The Inventory tab and the product sales sheet of the report desk.

import { useState } from 'react';
import { Search, X } from 'lucide-react';
import { CartesianGrid, Legend, Line, LineChart, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DataTable, type DataTableColumn } from '../../core/widgets/DataTable';
import { fieldClass, outlineButton } from '../../core/widgets/Modal';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { MarginPill, Panel, Pill, ReportCard, localDate } from './parts';
import { fetchProductReport } from './reports-store';
import type { InventoryProduct, InventoryReport } from './types';

function ProductSalesSheet({ product, onClose }: { product: InventoryProduct; onClose: () => void }) {
  const { fmt } = useCurrency();
  const { productReportData: data, productReportLoading: loading } = useAppSelector((s) => s.admin.reports);
  return (
    <div className="fixed inset-0 z-50 flex justify-end bg-black/40" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <aside role="dialog" aria-label="Product Sales Report" className="h-full w-full max-w-xl overflow-y-auto bg-white p-6 shadow-xl dark:bg-gray-900">
        <div className="mb-4 flex items-start justify-between">
          <div>
            <h2 className="text-lg font-semibold">{data?.product.name ?? product.name ?? 'Product Sales Report'}</h2>
            <p className="text-sm text-gray-500">SKU: {data?.product.sku ?? product.sku ?? '—'}</p>
          </div>
          <button type="button" aria-label="Close" onClick={onClose} className="rounded p-1 hover:bg-gray-100">
            <X className="h-5 w-5" />
          </button>
        </div>
        {loading && <div role="status" aria-label="Loading" className="mx-auto h-8 w-8 animate-spin rounded-full border-4 border-blue-500 border-t-transparent" />}
        {!loading && data && (
          <div className="space-y-5">
            <div className="grid grid-cols-2 gap-3">
              <ReportCard label="Units Sold" value={data.summary.totalUnitsSold} />
              <ReportCard label="Revenue" value={fmt(data.summary.totalRevenue)} />
              <ReportCard label="COGS" value={fmt(data.summary.totalCOGS)} />
              <ReportCard label="Gross Profit" value={fmt(data.summary.grossProfit)} />
            </div>
            <div className="flex justify-between text-sm">
              <span>
                Profit Margin: <MarginPill margin={Number(data.summary.margin) || 0} />
              </span>
              <span>Period: {data.period}</span>
            </div>
            <Panel title="Sales Trend">
              {data.salesByDay.length === 0 ? (
                <p className="text-sm text-gray-500">No sales recorded in this period.</p>
              ) : (
                <div className="h-56">
                  <ResponsiveContainer width="100%" height="100%">
                    <LineChart data={data.salesByDay.map((d) => ({ ...d, label: d.date.slice(5) }))}>
                      <CartesianGrid strokeDasharray="3 3" />
                      <XAxis dataKey="label" />
                      <YAxis yAxisId="left" />
                      <YAxis yAxisId="right" orientation="right" />
                      <Tooltip />
                      <Legend />
                      <Line yAxisId="left" type="monotone" dataKey="revenue" name=" Revenue" stroke="#3b82f6" />
                      <Line yAxisId="right" type="monotone" dataKey="unitsSold" name=" Units Sold" stroke="#10b981" strokeDasharray="5 5" />
                    </LineChart>
                  </ResponsiveContainer>
                </div>
              )}
            </Panel>
            <Panel title="Recent Sale Orders">
              <table className="w-full text-sm">
                <thead>
                  <tr className="text-left text-xs text-gray-500">
                    <th>Order</th>
                    <th>Customer</th>
                    <th>Qty</th>
                    <th>Unit Price</th>
                    <th>Total</th>
                    <th>Date</th>
                  </tr>
                </thead>
                <tbody>
                  {data.recentSales.map((r, i) => (
                    <tr key={`${r.orderNumber}-${i}`}>
                      <td className="font-mono">{r.orderNumber}</td>
                      <td>{r.customerName}</td>
                      <td>{r.quantity}</td>
                      <td>{fmt(r.unitPrice)}</td>
                      <td>{fmt(Number(r.quantity) * Number(r.unitPrice))}</td>
                      <td>{localDate(r.date)}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </Panel>
            <div className="flex flex-wrap gap-4 border-t pt-3 text-sm">
              <span>Current Stock: {data.product.stock}</span>
              <span>Retail Price: {fmt(data.product.price)}</span>
              <span>Cost: {fmt(data.product.cost)}</span>
              {data.product.category && <span>Category: {data.product.category}</span>}
            </div>
          </div>
        )}
      </aside>
    </div>
  );
}

export function InventoryTab({ report, period }: { report: InventoryReport; period: string }) {
  const { fmt } = useCurrency();
  const dispatch = useAppDispatch();
  const [search, setSearch] = useState('');
  const [sheet, setSheet] = useState<InventoryProduct | null>(null);
  const needle = search.trim().toLowerCase();
  const rows = needle
    ? report.products.filter((p) => p.name.toLowerCase().includes(needle) || (p.sku ?? '').toLowerCase().includes(needle))
    : report.products;
  const open = (p: InventoryProduct) => {
    setSheet(p);
    void dispatch(fetchProductReport({ productId: p.id, period }));
  };
  const columns: DataTableColumn<InventoryProduct>[] = [
    { header: 'Product', cell: (p) => p.name },
    { header: 'SKU', cell: (p) => p.sku || '—' },
    {
      header: 'Stock',
      nowrap: true,
      cell: (p) => {
        const stock = Number(p.stock);
        if (stock <= 0) return <span className="text-red-600">{stock} <Pill tone="red">Out</Pill></span>;
        if (stock <= p.lowStockThreshold) return <span className="text-orange-600">{stock} <Pill tone="amber">Low</Pill></span>;
        return stock;
      },
    },
    { header: 'Price', nowrap: true, cell: (p) => fmt(p.price) },
    { header: 'Cost', nowrap: true, cell: (p) => fmt(p.cost) },
    { header: 'Stock Value', nowrap: true, cell: (p) => fmt(Math.max(0, Number(p.stock)) * Number(p.cost)) },
    {
      header: 'Action',
      cell: (p) => (
        <button type="button" className={outlineButton} onClick={() => open(p)}>
          View Sales
        </button>
      ),
    },
  ];
  return (
    <div className="space-y-4">
      <div className="grid grid-cols-2 gap-3 md:grid-cols-5">
        <ReportCard label="Total Products" value={report.totalProducts} />
        <ReportCard label="Total Cost Value" value={fmt(report.totalStockValue)} />
        <ReportCard label="Total Retail Value" value={fmt(report.totalRetailValue)} />
        <ReportCard label="Low Stock" value={report.lowStockCount} />
        <ReportCard label="Out of Stock" value={report.outOfStockCount} />
      </div>
      <Panel
        title="All Products"
        actions={
          <div className="relative w-64">
            <Search aria-hidden className="absolute left-2 top-2.5 h-4 w-4 text-gray-400" />
            <input aria-label="Search products" className={`${fieldClass} pl-8`} placeholder="Search by name or SKU…" value={search} onChange={(e) => setSearch(e.target.value)} />
            {search && (
              <button type="button" aria-label="Clear search" className="absolute right-2 top-2.5" onClick={() => setSearch('')}>
                <X className="h-4 w-4" />
              </button>
            )}
          </div>
        }
      >
        {needle && rows.length === 0 ? (
          <p className="text-sm text-gray-500">No products match your search.</p>
        ) : (
          <DataTable columns={columns} rows={rows} rowKey={(p) => p.id} />
        )}
      </Panel>
      {report.lowStockItems.length > 0 && (
        <Panel title=" Low Stock Alerts">
          <ul className="space-y-2 text-sm">
            {report.lowStockItems.map((p) => (
              <li key={p.id} className="flex justify-between">
                <span>
                  {p.name} <span className="text-gray-500">SKU: {p.sku ?? '—'}</span>
                </span>
                <span>
                  {p.stock} left · Min: {p.lowStockThreshold}
                </span>
              </li>
            ))}
          </ul>
        </Panel>
      )}
      {sheet && <ProductSalesSheet product={sheet} onClose={() => setSheet(null)} />}
    </div>
  );
}
