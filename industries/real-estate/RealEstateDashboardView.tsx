// RealEstateDashboardView (/admin/real-estate/dashboard): figure cards across
// properties, the pipeline, leases and rent, maintenance and viewings, each
// opening its view; money converted from US dollars into the business currency.

import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { ApiTransport } from '../../core/api/transport';
import { isRecord } from '../../core/storage/keys';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import type { RealEstateSummary } from './types';


export default function RealEstateDashboardView() {
  const navigate = useNavigate();
  const { fmtFromUSD } = useCurrency();
  const [summary, setSummary] = useState<RealEstateSummary | null>(null);
  const [state, setState] = useState<'loading' | 'ready' | 'failed'>('loading');
  useEffect(() => {
    ApiTransport(`/admin/real-estate/dashboard`)
      .then(async (r) => {
        if (!r.ok) throw new Error();
        const body = (await r.json()) as unknown;
        setSummary(isRecord(body) && isRecord(body.data) ? (body.data as RealEstateSummary) : {});
        setState('ready');
      })
      .catch(() => setState('failed'));
  }, []);

  const card = (label: string, value: string | number, to: string, wide = false) => (
    <button key={label} type="button" onClick={() => navigate(to)} className={`rounded-xl border border-gray-200 bg-white p-4 text-left shadow-sm hover:shadow ${wide ? 'sm:col-span-2' : ''}`}>
      <div className="text-sm text-gray-500">{label}</div>
      <div className="mt-1 text-2xl font-semibold">{value}</div>
    </button>
  );
  const s = summary ?? {};
  const section = (title: string, cards: React.ReactNode[]) => (
    <section key={title}>
      <h2 className="mb-2 font-semibold">{title}</h2>
      <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-4">{cards}</div>
    </section>
  );
  return (
    <div className="space-y-6 p-6">
      <div>
        <h1 className="text-2xl font-semibold">Real Estate Dashboard</h1>
        <p className="text-sm text-gray-500">Overview of properties, deals, leases, and rent</p>
      </div>
      {state === 'loading' && (
        <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-4">
          {Array.from({ length: 8 }, (_, i) => (
            <div key={i} data-testid="placeholder" className="h-20 animate-pulse rounded-xl bg-gray-100" />
          ))}
        </div>
      )}
      {state === 'ready' && (
        <>
          {section(' Properties & Units', [
            card('Total Properties', s.properties?.total ?? 0, `/admin/real-estate/properties`),
            card('Total Units', s.properties?.totalUnits ?? 0, `/admin/real-estate/properties`),
            card('Available Units', s.properties?.unitsByStatus?.Available ?? 0, `/admin/real-estate/properties`),
            card('Leased Units', s.properties?.unitsByStatus?.Leased ?? 0, `/admin/real-estate/properties`),
          ])}
          {section(' Leads & Deals', [
            card('Active Leads', s.leads?.active ?? 0, `/admin/real-estate/leads`),
            card('Open Deals', s.deals?.open?.count ?? 0, `/admin/real-estate/deals`),
            card('Won This Month', s.deals?.wonThisMonth?.count ?? 0, `/admin/real-estate/deals`),
            card('Open Deal Value', fmtFromUSD(s.deals?.open?.valueUSD ?? 0), `/admin/real-estate/deals`, true),
            card('Won Value This Month', fmtFromUSD(s.deals?.wonThisMonth?.valueUSD ?? 0), `/admin/real-estate/deals`, true),
          ])}
          {section(' Leases & Rent Collection', [
            card('Active Leases', s.leases?.active?.count ?? 0, `/admin/real-estate/leases`),
            card('Rent Due Soon (7d)', s.rent?.dueSoonCount ?? 0, `/admin/real-estate/rent-invoices`),
            card('Overdue Invoices', s.rent?.overdue?.count ?? 0, `/admin/real-estate/rent-invoices`),
            card('Active Lease Rent Value', fmtFromUSD(s.leases?.active?.monthlyValueUSD ?? 0), `/admin/real-estate/leases`, true),
            card('Overdue Amount', fmtFromUSD(s.rent?.overdue?.amountUSD ?? 0), `/admin/real-estate/rent-invoices`, true),
          ])}
          {section(' Maintenance & Viewings', [
            card('Open Requests', s.maintenance?.open ?? 0, `/admin/real-estate/maintenance`),
            card('Urgent Requests', s.maintenance?.urgent ?? 0, `/admin/real-estate/maintenance`),
            card('Upcoming Viewings (7d)', s.viewings?.upcoming ?? 0, `/admin/real-estate/viewings`),
          ])}
          <button type="button" className="text-sm text-blue-600" onClick={() => navigate(`/admin/real-estate/properties`)}>
            Go to Properties 
          </button>
        </>
      )}
    </div>
  );
}
