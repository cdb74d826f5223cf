// AdvancedAnalyticsView ("/admin/advanced-analytics"): four headline
// figures and three bar lists for a week, month or year, loaded straight
// from GET /admin/reports/analytics (outside any store).

import { useEffect, useState } from 'react';
import { ArrowDown, ArrowUp } from 'lucide-react';
import { ApiTransport } from '../../core/api/transport';
import { withQuery } from '../../core/api/query';
import { isRecord } from '../../core/storage/keys';

interface Bar {
  label: string;
  value: number;
}

export interface Analytics {
  revenue?: number;
  orders?: number;
  newCustomers?: number;
  productsSold?: number;
  revenueChange?: number;
  ordersChange?: number;
  customersChange?: number;
  productsChange?: number;
  revenueByMonth?: { label: string; value: number }[];
  topProducts?: { name: string; sold?: number; revenue?: number }[];
  salesByCategory?: { name: string; total: number }[];
}

const Periods = ['week', 'month', 'year'] as const;
const grouping = new Intl.NumberFormat();
const Placeholders: Bar[] = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun'].map((label) => ({ label, value: 0 }));

/** The body's `data`, or the body itself when it has none. */
export function analyticsOf(body: unknown): Analytics | null {
  if (!isRecord(body)) return null;
  return (isRecord(body.data) ? body.data : body) as Analytics;
}

function BarList({ title, bars }: { title: string; bars: Bar[] }) {
  const largest = Math.max(1, ...bars.map((b) => b.value));
  return (
    <section className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
      <h2 className="mb-3 font-semibold">{title}</h2>
      <ul className="space-y-2">
        {bars.map((b, i) => (
          <li key={`${b.label}-${i}`} className="text-sm">
            <div className="flex justify-between">
              <span>{b.label}</span>
              <span>{grouping.format(b.value)}</span>
            </div>
            <div className="h-2 rounded bg-gray-100">
              <div className="h-2 rounded bg-blue-500" style={{ width: `${(b.value / largest) * 100}%` }} />
            </div>
          </li>
        ))}
      </ul>
    </section>
  );
}

function Headline({ label, value, change }: { label: string; value: string; change: number }) {
  const up = change >= 0;
  const Arrow = up ? ArrowUp : ArrowDown;
  return (
    <div className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
      <p className="text-sm text-gray-500">{label}</p>
      <p className="mt-1 text-2xl font-semibold">{value}</p>
      <p className={`mt-1 flex items-center gap-1 text-xs ${up ? 'text-green-600' : 'text-red-600'}`}>
        <Arrow aria-hidden className="h-3 w-3" />
        {Math.abs(change)}% vs last month
      </p>
    </div>
  );
}

export default function AdvancedAnalyticsView() {
  const [period, setPeriod] = useState<(typeof Periods)[number]>('month');
  const [data, setData] = useState<Analytics | null>(null);
  const [loading, setLoading] = useState(true);

  useEffect(() => {
    let live = true;
    setLoading(true);
    ApiTransport(withQuery('/admin/reports/analytics', { period }))
      .then(async (response) => (response.ok ? analyticsOf(await response.json()) : null))
      .catch(() => null)
      .then((result) => {
        if (!live) return;
        setData(result);
        setLoading(false);
      });
    return () => {
      live = false;
    };
  }, [period]);

  const value = (v: number | undefined, money = false) => (data ? `${money ? '$' : ''}${grouping.format(Number(v) || 0)}` : '—');
  const revenueBars = data?.revenueByMonth?.map((b) => ({ label: b.label, value: Number(b.value) || 0 })) ?? Placeholders;
  const top = (data?.topProducts ?? []).slice(0, 8).map((p) => ({ label: p.name, value: Number(p.sold ?? p.revenue ?? 0) || 0 }));
  const categories = (data?.salesByCategory ?? []).slice(0, 6).map((c) => ({ label: c.name, value: Number(c.total) || 0 }));

  return (
    <div className="space-y-4 p-6">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-2xl font-semibold">Advanced Analytics</h1>
          <p className="text-sm text-gray-500">Deep business insights and performance trends</p>
        </div>
        <div className="flex gap-1">
          {Periods.map((p) => (
            <button key={p} type="button" aria-pressed={period === p} onClick={() => setPeriod(p)}
              className={`rounded-lg px-3 py-1.5 text-sm ${period === p ? 'bg-blue-600 text-white' : 'border border-gray-300'}`}>
              {p[0].toUpperCase() + p.slice(1)}
            </button>
          ))}
        </div>
      </div>
      {loading ? (
        <div role="status" aria-label="Loading" className="mx-auto h-8 w-8 animate-spin rounded-full border-4 border-blue-500 border-t-transparent" />
      ) : (
        <>
          <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
            <Headline label="Total Revenue" value={value(data?.revenue, true)} change={Number(data?.revenueChange) || 0} />
            <Headline label="Orders" value={value(data?.orders)} change={Number(data?.ordersChange) || 0} />
            <Headline label="New Customers" value={value(data?.newCustomers)} change={Number(data?.customersChange) || 0} />
            <Headline label="Products Sold" value={value(data?.productsSold)} change={Number(data?.productsChange) || 0} />
          </div>
          <div className="grid grid-cols-1 gap-3 md:grid-cols-3">
            <BarList title="Revenue by Period" bars={revenueBars} />
            {top.length > 0 && <BarList title="Top Products" bars={top} />}
            {categories.length > 0 && <BarList title="Sales by Category" bars={categories} />}
          </div>
          {!data && <p className="text-sm text-gray-500">Analytics data unavailable — the backend endpoint may not be wired up yet.</p>}
        </>
      )}
    </div>
  );
}
