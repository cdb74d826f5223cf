// AnalyticsDashboardView ("/admin/reports"): the report desk. The service
// aggregates each report for the business and active branch over the chosen
// period and pages the sales entries, narrowed as the user asks; the view
// picks the tab and period, narrows the other lists in memory, converts
// currencies for display and exports the lists as CSV.

import { useEffect, useMemo, useState } from 'react';
import { Download } from 'lucide-react';
import { AccessDeniedPanel } from '../../core/portals/guards';
import { permits } from '../../core/portals/permission-codes';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { CsvExport } from '../../core/widgets/CsvExport';
import { filterClass } from '../../core/widgets/ListPage';
import { outlineButton } from '../../core/widgets/Modal';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { Placeholder } from './parts';
import { ProfitTab, ProjectSalesTab } from './ProfitTabs';
import { InvoicesTab, TaxesTab } from './SalesTabs';
import { InventoryTab } from './StockTab';
import { allEntries } from './entries';
import { fetchFinanceReport, fetchInventoryReport, fetchProjectSalesReport, fetchSalesReport } from './reports-store';
import { ReportPeriods, ReportTabs, firstTab, isTaxable, visibleTabs, type ReportAccess, type ReportTab, type SalesReport, type InventoryReport } from './types';

/** The CSV of the current tab's list (all entries, not only the filtered ones); none for tabs without one. */
export function reportCsv(tab: ReportTab, sales: SalesReport | null, inventory: InventoryReport | null): { file: string; headers: string[]; rows: (string | number)[][] } | null {
  const date = (iso: string) => new Date(iso).toLocaleDateString();
  if ((tab === 'sales' || tab === 'taxes') && sales) {
    if (tab === 'sales')
      return {
        file: 'report-invoices',
        headers: ['Invoice #', 'Customer', 'Total', 'Status', 'Method', 'Date'],
        rows: sales.invoices.map((e) => [e.orderNumber, e.customerName, Number(e.totalAmount), e.status, e.paymentMethod || '—', date(e.placedAt)]),
      };
    return {
      file: 'report-taxes',
      headers: ['Invoice #', 'Customer', 'Gross Total', 'Tax Amount', 'Date'],
      rows: sales.invoices.filter(isTaxable).map((e) => [e.orderNumber, e.customerName, Number(e.totalAmount), Number(e.taxAmount), date(e.placedAt)]),
    };
  }
  if (tab === 'inventory' && inventory)
    return {
      file: 'report-inventory',
      headers: ['Name', 'SKU', 'Stock', 'Price', 'Cost'],
      rows: inventory.products.map((p) => [p.name, p.sku ?? '', Number(p.stock), Number(p.price), Number(p.cost)]),
    };
  return null;
}

export default function AnalyticsDashboardView() {
  const dispatch = useAppDispatch();
  const user = useAppSelector((s) => s.auth.user);
  const reports = useAppSelector((s) => s.admin.reports);
  const { currency } = useCurrency();
  const codes = user?.permissionCodes ?? [];
  const access: ReportAccess = useMemo(
    () => ({
      report: permits(codes, 'view_reports'),
      finance: permits(codes, 'view_finance_reports'),
      pos: permits(codes, ['pos_sales', 'view_orders']),
      projects: permits(codes, 'manage_projects'),
    }),
    [codes],
  );
  const tabs = visibleTabs(access);
  const [tab, setTab] = useState<ReportTab>(() => firstTab(access));
  const [period, setPeriod] = useState('30d');
  const [type, setType] = useState('');
  const [customer, setCustomer] = useState('');
  const [taxCustomer, setTaxCustomer] = useState('');
  const [display, setDisplay] = useState(currency);
  const [exportError, setExportError] = useState<string | null>(null);
  useEffect(() => setDisplay(currency), [currency]);

  useEffect(() => {
    setType('');
    setCustomer('');
    setTaxCustomer('');
    if ((tab === 'sales' || tab === 'taxes') && access.pos) void dispatch(fetchSalesReport(period));
    else if (tab === 'inventory') void dispatch(fetchInventoryReport());
    else if (tab === 'finance' && access.finance && (access.pos || access.projects)) void dispatch(fetchFinanceReport(period));
    else if (tab === 'projects' && access.projects) void dispatch(fetchProjectSalesReport(period));
  }, [dispatch, tab, period, access]);

  if (!access.report && !access.projects) return <AccessDeniedPanel />;

  // The sales lists export every entry of the period, fetched page by page.
  const exportCsv = async () => {
    let sales = reports.salesData;
    if ((tab === 'sales' || tab === 'taxes') && sales) {
      try {
        sales = { ...sales, invoices: await allEntries({ period, taxable: tab === 'taxes' }) };
      } catch {
        setExportError('Failed to export the entries');
        return;
      }
    }
    setExportError(null);
    const csv = reportCsv(tab, sales, reports.inventoryData);
    if (csv) CsvExport(csv.file, csv.headers, csv.rows);
  };

  const body = () => {
    if (tab === 'sales') return reports.salesData ? <InvoicesTab report={reports.salesData} period={period} type={type} customer={customer} onType={setType} onCustomer={setCustomer} /> : null;
    if (tab === 'taxes') return reports.salesData ? <TaxesTab period={period} customer={taxCustomer} onCustomer={setTaxCustomer} /> : null;
    if (tab === 'inventory') return reports.inventoryData ? <InventoryTab report={reports.inventoryData} period={period} /> : null;
    if (tab === 'finance')
      return reports.financeData ? <ProfitTab report={reports.financeData} display={display} onDisplay={setDisplay} pos={access.pos} projects={access.projects} /> : null;
    return reports.projectSalesData ? <ProjectSalesTab report={reports.projectSalesData} /> : null;
  };
  const loaded = { sales: reports.salesData, taxes: reports.salesData, inventory: reports.inventoryData, finance: reports.financeData, projects: reports.projectSalesData }[tab];

  return (
    <div className="space-y-4 p-6">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-2xl font-semibold text-gray-900 dark:text-gray-100">Analytics Dashboard</h1>
          <p className="text-sm text-gray-500">Deep insights, trends, and comprehensive business reports.</p>
        </div>
        <div className="flex items-center gap-2">
          {tab !== 'inventory' && (
            <select aria-label="Report period" className={filterClass} value={period} onChange={(e) => setPeriod(e.target.value)}>
              {ReportPeriods.map((p) => (
                <option key={p.code} value={p.code}>
                  {p.label}
                </option>
              ))}
            </select>
          )}
          {exportError && <span className="text-sm text-red-600">{exportError}</span>}
          <button type="button" className={outlineButton} onClick={() => void exportCsv()}>
            <Download className="h-4 w-4" />
            Export CSV
          </button>
        </div>
      </div>
      <div role="tablist" className="flex gap-1 border-b border-gray-200 dark:border-gray-700">
        {ReportTabs.filter((t) => tabs.includes(t.key)).map((t) => (
          <button
            key={t.key}
            type="button"
            role="tab"
            aria-selected={tab === t.key}
            onClick={() => setTab(t.key)}
            className={`px-4 py-2 text-sm font-medium ${tab === t.key ? 'border-b-2 border-blue-600 text-blue-600' : 'text-gray-500 hover:text-gray-800'}`}
          >
            {t.label}
          </button>
        ))}
      </div>
      {reports.loading && !loaded ? <Placeholder /> : body()}
    </div>
  );
}
