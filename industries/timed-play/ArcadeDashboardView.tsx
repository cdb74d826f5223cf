// ArcadeDashboardView (/admin/arcade/dashboard): figures, the revenue of the
// last 7 days and by session type over 30 days, and live station status.

import { useEffect } from 'react';
import { Link, useNavigate } from 'react-router-dom';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { outlineButton } from '../../core/widgets/Modal';
import { fetchInvoiceTemplate } from '../../sales/documents';
import { fetchSettings } from '../../sales/settings/settings-store';
import { arcade, selectArcade } from './desk-store';
import { arcadeElapsed, revenueBars, revenueRing, rs, secondsSince } from './format';
import { FigureCard, PageHeader, PlaceStatusBadge, useNow } from './ui';

function RevenueBars({ days }: { days: { date: string; revenue: unknown }[] }) {
  const { empty, bars } = revenueBars(days);
  if (empty) return <p className="py-16 text-center text-sm text-gray-500">No revenue in the last 7 days</p>;
  return (
    <div className="flex h-[220px] items-end gap-2" data-testid="revenue-bars">
      {bars.map((b) => (
        <div key={b.label} className="flex flex-1 flex-col items-center gap-1" title={`${b.label} — Rs. ${b.revenue.toFixed(2)}`}>
          <div className="w-full rounded-t bg-blue-600" style={{ height: `${b.height}px` }} />
          <span className="text-xs text-gray-500">{b.label}</span>
        </div>
      ))}
    </div>
  );
}

function RevenueRing({ types }: { types: { name: string; revenue: unknown }[] }) {
  const { sum, segments } = revenueRing(types);
  if (sum === 0) return <p className="py-16 text-center text-sm text-gray-500">No revenue in the last 30 days</p>;
  const gradient = segments.map((s) => `${s.colour} ${s.from}% ${s.to}%`).join(', ');
  return (
    <div className="flex items-center gap-6" data-testid="revenue-ring">
      <div className="relative h-40 w-40 rounded-full" style={{ background: `conic-gradient(${gradient})` }}>
        <div className="absolute inset-6 flex items-center justify-center rounded-full bg-white text-sm font-semibold dark:bg-gray-900">{`Rs. ${sum.toFixed(2)}`}</div>
      </div>
      <ul className="space-y-1 text-sm">
        {segments.map((s) => (
          <li key={s.name} className="flex items-center gap-2">
            <span className="inline-block h-3 w-3 rounded-full" style={{ background: s.colour }} />
            {`${s.name} ${Math.round(s.share)}%`}
          </li>
        ))}
      </ul>
    </div>
  );
}

export default function ArcadeDashboardView() {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const { dashboard } = useAppSelector(selectArcade);
  const now = useNow(1000);

  useEffect(() => {
    void dispatch(arcade.fetchDashboard());
    void dispatch(arcade.fetchStations());
    void dispatch(arcade.fetchSessionTypes());
    void dispatch(fetchSettings());
    void dispatch(fetchInvoiceTemplate());
  }, [dispatch]);

  const stats = dashboard?.stats ?? {};
  const stations = dashboard?.tables ?? [];
  return (
    <div className="space-y-6 p-6">
      <PageHeader
        title="Arcade Dashboard"
        subtitle="Overview, trends and live station status"
        actions={
          <>
            <button type="button" className={outlineButton} onClick={() => navigate('/admin/arcade/sessions')}>
              All Sessions
            </button>
            <button type="button" className={outlineButton} onClick={() => navigate('/admin/arcade/stations')}>
              Manage Stations
            </button>
          </>
        }
      />
      <div className="grid gap-3 sm:grid-cols-4">
        <FigureCard label="Active Sessions" value={stats.activeSessions ?? 0} />
        <FigureCard label="Available Stations" value={stats.availableTables ?? 0} />
        <FigureCard label="Occupied" value={stats.occupiedTables ?? 0} />
        <FigureCard label="Today's Revenue" value={rs(stats.todayRevenue ?? 0)} />
      </div>
      <div className="grid gap-4 lg:grid-cols-2">
        <div className="rounded-xl border border-gray-200 p-4 dark:border-gray-700">
          <h2 className="mb-3 font-semibold">Revenue — Last 7 Days</h2>
          <RevenueBars days={dashboard?.revenueByDay ?? []} />
        </div>
        <div className="rounded-xl border border-gray-200 p-4 dark:border-gray-700">
          <h2 className="mb-3 font-semibold">Revenue by Session Type — Last 30 Days</h2>
          <RevenueRing types={dashboard?.revenueBySessionType ?? []} />
        </div>
      </div>
      <section>
        <h2 className="mb-3 text-lg font-semibold">Station Status</h2>
        {stations.length === 0 ? (
          <p className="text-sm text-gray-500">
            No stations yet. <Link to="/admin/arcade/stations" className="text-blue-600">Add stations</Link>
          </p>
        ) : (
          <div className="grid gap-3 sm:grid-cols-4">
            {stations.map((s) => (
              <button key={s.id} type="button" data-testid="station-card" onClick={() => navigate('/admin/arcade/sessions')} className="space-y-2 rounded-xl border border-gray-200 p-4 text-left dark:border-gray-700">
                <div className="flex items-center justify-between">
                  <div>
                    <div className="font-semibold">{s.name}</div>
                    {s.tableNumber !== null && s.tableNumber !== undefined ? <div className="text-xs text-gray-500">{`#${s.tableNumber}`}</div> : null}
                  </div>
                  <PlaceStatusBadge status={s.status} />
                </div>
                {s.activeSession && (
                  <div className="text-sm">
                    <div>{s.activeSession.customerName || '—'}</div>
                    <div className="text-gray-500">{`${arcadeElapsed(secondsSince(s.activeSession.startTime, now))} elapsed`}</div>
                  </div>
                )}
              </button>
            ))}
          </div>
        )}
      </section>
    </div>
  );
}
