// SnookerDashboardView (/admin/snooker/dashboard): live table status with a
// quick start per free table, and the running games.

import { useEffect, useState } from 'react';
import { Link, useNavigate } from 'react-router-dom';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { fieldClass, labelClass, Modal, ModalButtons, outlineButton, primaryButton } from '../../core/widgets/Modal';
import { selectSnooker, snooker } from './desk-store';
import { clockTime, rs, secondsSince, snookerElapsed } from './format';
import type { GamingStation } from './types';
import { CustomerPicker, FigureCard, PageHeader, PlaceStatusBadge, useNow, type PickedCustomer } from './ui';

function QuickStartDialog({ table, onClose }: { table: GamingStation; onClose: () => void }) {
  const dispatch = useAppDispatch();
  const busy = useAppSelector((s) => selectSnooker(s).actionLoading);
  const [customer, setCustomer] = useState<PickedCustomer | null>(null);
  const [typed, setTyped] = useState('');
  const [notes, setNotes] = useState('');
  const start = async () => {
    const result = await dispatch(
      snooker.startSession({ tableId: table.id, customerName: customer?.name ?? (typed.trim() || null), notes: notes.trim() || null }),
    );
    if (result.meta.requestStatus === 'rejected') {
      toast.error((result.payload as string) || 'Failed to start session');
      return;
    }
    toast.success('Session started');
    onClose();
    void dispatch(snooker.fetchDashboard());
    void dispatch(snooker.fetchSessions());
  };
  return (
    <Modal
      title="Start Session"
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void start()} disabled={busy} confirm={busy ? 'Starting...' : 'Start Session'} />}
    >
      <div className="space-y-4">
        <div className="font-semibold">{table.name}</div>
        <div>
          <span className={labelClass}>Customer (optional)</span>
          {customer ? (
            <CustomerPicker value={customer} onChange={setCustomer} clearMark="✕" />
          ) : (
            <div onInput={(e) => setTyped((e.target as HTMLInputElement).value)}>
              <CustomerPicker value={null} onChange={setCustomer} placeholder="Search customer..." />
            </div>
          )}
        </div>
        <div>
          <label htmlFor="quick-notes" className={labelClass}>Notes</label>
          <input id="quick-notes" className={fieldClass} placeholder="Optional" value={notes} onChange={(e) => setNotes(e.target.value)} />
        </div>
      </div>
    </Modal>
  );
}

export default function SnookerDashboardView() {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const { dashboard, dashboardLoading, sessions } = useAppSelector(selectSnooker);
  const now = useNow(60_000);
  const [starting, setStarting] = useState<GamingStation | null>(null);

  useEffect(() => {
    void dispatch(snooker.fetchDashboard());
    void dispatch(snooker.fetchTables());
    void dispatch(snooker.fetchSessionTypes());
    void dispatch(snooker.fetchSessions());
  }, [dispatch]);

  const stats = dashboard?.stats ?? {};
  const tables = dashboard?.tables ?? [];
  const active = sessions.filter((s) => s.status === 'Active');

  return (
    <div className="space-y-6 p-6">
      <PageHeader
        title="Snooker Dashboard"
        subtitle="Live table status and session overview"
        actions={
          <>
            <button
              type="button"
              className={outlineButton}
              onClick={() => {
                void dispatch(snooker.fetchDashboard());
                void dispatch(snooker.fetchSessions());
              }}
            >
              Refresh
            </button>
            <button type="button" className={outlineButton} onClick={() => navigate('/admin/snooker/sessions')}>
              All Sessions
            </button>
            <button type="button" className={outlineButton} onClick={() => navigate('/admin/snooker/tables')}>
              Manage Tables
            </button>
          </>
        }
      />
      <div className="grid gap-3 sm:grid-cols-4">
        <FigureCard label="Active Sessions" value={stats.activeSessions ?? 0} />
        <FigureCard label="Available Tables" value={stats.availableTables ?? 0} />
        <FigureCard label="Occupied" value={stats.occupiedTables ?? 0} />
        <FigureCard label="Today's Revenue" value={rs(stats.todayRevenue ?? 0)} />
      </div>
      <section>
        <h2 className="mb-3 text-lg font-semibold">Table Status</h2>
        {dashboardLoading && !dashboard ? (
          <div className="grid gap-3 sm:grid-cols-4">
            {[0, 1, 2, 3].map((i) => (
              <div key={i} data-testid="table-placeholder" className="h-32 animate-pulse rounded-xl bg-gray-200 dark:bg-gray-700" />
            ))}
          </div>
        ) : tables.length === 0 ? (
          <p className="text-sm text-gray-500">
            No tables yet. <Link to="/admin/snooker/tables" className="text-blue-600">Add tables</Link>
          </p>
        ) : (
          <div className="grid gap-3 sm:grid-cols-4">
            {tables.map((t) => (
              <div key={t.id} data-testid="table-card" className="space-y-2 rounded-xl border border-gray-200 p-4 dark:border-gray-700">
                <div className="flex items-center justify-between">
                  <div>
                    <div className="font-semibold">{t.name}</div>
                    {t.tableNumber !== null && t.tableNumber !== undefined ? <div className="text-xs text-gray-500">{`#${t.tableNumber}`}</div> : null}
                  </div>
                  <PlaceStatusBadge status={t.status} />
                </div>
                {t.activeSession && (
                  <div className="text-sm">
                    <div>{t.activeSession.customerName || '—'}</div>
                    <div className="text-gray-500">{`${snookerElapsed(secondsSince(t.activeSession.startTime, now))} elapsed`}</div>
                  </div>
                )}
                {t.status === 'Available' ? (
                  <button type="button" className={primaryButton} onClick={() => setStarting(t)}>
                    Start Session
                  </button>
                ) : t.status === 'Occupied' ? (
                  <button type="button" className={outlineButton} onClick={() => navigate('/admin/snooker/sessions')}>
                    Manage Session
                  </button>
                ) : (
                  <p className="text-sm text-amber-600">Under maintenance</p>
                )}
              </div>
            ))}
          </div>
        )}
      </section>
      {active.length > 0 && (
        <section>
          <h2 className="mb-3 text-lg font-semibold">Active Sessions</h2>
          <table className="min-w-full text-sm">
            <thead className="text-left text-xs uppercase text-gray-500">
              <tr>
                {['Table', 'Customer', 'Started', 'Elapsed', ''].map((h) => (
                  <th key={h} className="px-3 py-2">{h}</th>
                ))}
              </tr>
            </thead>
            <tbody>
              {active.map((s) => (
                <tr key={s.id} className="border-t">
                  <td className="px-3 py-2">{s.table?.name}</td>
                  <td className="px-3 py-2">{s.customerName || [s.player1Name, s.player2Name].filter(Boolean).join(' vs ') || '—'}</td>
                  <td className="px-3 py-2">{clockTime(s.startTime)}</td>
                  <td className="px-3 py-2">{snookerElapsed(secondsSince(s.startTime, now))}</td>
                  <td className="px-3 py-2">
                    <button type="button" className={outlineButton} onClick={() => navigate('/admin/snooker/sessions')}>
                      Manage
                    </button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </section>
      )}
      {starting && <QuickStartDialog table={starting} onClose={() => setStarting(null)} />}
    </div>
  );
}
