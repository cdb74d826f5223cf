// ConnectionsView ("/admin/factory/connections", "/admin/pharmacy/connections"):
// requests waiting for this business's answer, every connection of either
// side, and the request dialog that picks a business of the other side.

import { useCallback, useEffect, useMemo, useState } from 'react';
import { X } from 'lucide-react';
import { useAppSelector } from '../../core/store/hooks';
import { hasBusinessFeature, permits } from '../../core/portals/permission-codes';
import { DataTable } from '../../core/widgets/DataTable';
import { Dialog, Field, fieldClass, ListPage, outlineButton, primaryButton } from '../../core/widgets/ListPage';
import {
  answerConnection,
  fetchConnections,
  fetchPendingConnections,
  requestConnection,
  searchPartners,
  type BusinessConnection,
  type ConnectionRole,
  type PartnerChoice,
} from './api';
import { StatusChip } from './ui';

function RequestDialog({ both, initialRole, onClose, onSent }: { both: boolean; initialRole: ConnectionRole; onClose: () => void; onSent: () => void }) {
  const [role, setRole] = useState<ConnectionRole>(initialRole);
  const [choices, setChoices] = useState<PartnerChoice[] | null>(null);
  const [listing, setListing] = useState(false);
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState('');
  const [chosen, setChosen] = useState<PartnerChoice | null>(null);
  const [busy, setBusy] = useState(false);
  const [refusal, setRefusal] = useState<string | null>(null);
  const other: ConnectionRole = role === 'pharmacy' ? 'factory' : 'pharmacy';

  const openList = async () => {
    setOpen(true);
    if (choices) return;
    setListing(true);
    setChoices((await searchPartners(other)) ?? []);
    setListing(false);
  };
  const shown = (choices ?? []).filter((c) => c.name.toLowerCase().includes(query.trim().toLowerCase()));
  const send = async () => {
    if (!chosen) return;
    setBusy(true);
    setRefusal(null);
    const result = await requestConnection(chosen.id, role);
    setBusy(false);
    if (result.ok) onSent();
    else setRefusal(result.message);
  };

  return (
    <Dialog title="Request Connection" onClose={onClose}>
      <div className="space-y-3">
        {both && (
          <Field label="I am connecting as">
            {(id) => (
              <select
                id={id}
                className={fieldClass}
                value={role}
                onChange={(e) => {
                  setRole(e.target.value as ConnectionRole);
                  setChosen(null);
                  setChoices(null);
                  setOpen(false);
                }}
              >
                <option value="pharmacy">Pharmacy (ordering from factory)</option>
                <option value="factory">Factory (supplying to pharmacy)</option>
              </select>
            )}
          </Field>
        )}
        <div>
          <p className="mb-1 text-sm font-medium">Select {other}</p>
          {chosen ? (
            <div className="flex items-center justify-between rounded-md border border-gray-300 px-3 py-2">
              <span>
                {chosen.name} {chosen.country && <span className="text-sm text-gray-500">{chosen.country}</span>}
              </span>
              <button type="button" aria-label="Clear" onClick={() => setChosen(null)}>
                <X aria-hidden className="h-4 w-4" />
              </button>
            </div>
          ) : (
            <button type="button" className={`${outlineButton} w-full justify-start`} onClick={() => void openList()}>
              {listing ? 'Loading...' : `Select a ${other}...`}
            </button>
          )}
          {open && !chosen && !listing && (
            <div className="mt-2 rounded-md border border-gray-200 p-2">
              <input aria-label={`Search ${other}s`} className={fieldClass} placeholder={`Search ${other}s...`} value={query} onChange={(e) => setQuery(e.target.value)} />
              {shown.length === 0 ? (
                <p className="p-2 text-sm text-gray-500">No {other}s found.</p>
              ) : (
                <ul className="max-h-48 overflow-y-auto">
                  {shown.map((c) => (
                    <li key={c.id}>
                      <button type="button" className="w-full px-2 py-1 text-left hover:bg-gray-100" onClick={() => setChosen(c)}>
                        {c.name} <span className="text-sm text-gray-500">{c.country}</span>
                      </button>
                    </li>
                  ))}
                </ul>
              )}
            </div>
          )}
        </div>
        {refusal && (
          <p role="alert" className="text-sm text-red-600">
            {refusal}
          </p>
        )}
        <div className="flex justify-end gap-2">
          <button type="button" className={outlineButton} onClick={onClose}>
            Cancel
          </button>
          <button type="button" className={primaryButton} disabled={!chosen || busy} onClick={() => void send()}>
            {busy ? 'Sending...' : 'Request Connection'}
          </button>
        </div>
      </div>
    </Dialog>
  );
}

export default function ConnectionsView() {
  const user = useAppSelector((state) => state.auth.user);
  // An empty list of the business's codes enables every feature.
  const holds = (code: string) =>
    permits(user?.permissionCodes, code) && (!user?.businessPermissionCodes?.length || hasBusinessFeature(user.businessPermissionCodes, code));
  const both = holds('access_factory') && holds('access_pharmacy');
  const initialRole: ConnectionRole = holds('access_pharmacy') ? 'pharmacy' : 'factory';
  const [connections, setConnections] = useState<BusinessConnection[]>([]);
  const [pending, setPending] = useState<BusinessConnection[]>([]);
  const [loading, setLoading] = useState(true);
  const [answering, setAnswering] = useState<string | null>(null);
  const [dialog, setDialog] = useState(false);

  const reload = useCallback(async () => {
    const [all, waiting] = await Promise.all([fetchConnections(), fetchPendingConnections()]);
    if (all) setConnections(all);
    if (waiting) setPending(waiting);
    setLoading(false);
  }, []);
  useEffect(() => {
    void reload();
  }, [reload]);

  const answer = async (id: string, verb: 'approve' | 'reject') => {
    setAnswering(id);
    const result = await answerConnection(id, verb);
    setAnswering(null);
    if (result.ok) await reload();
  };
  const columns = useMemo(
    () => [
      { key: 'partner', header: 'Partner', cell: (c: BusinessConnection) => c.partner?.name },
      { key: 'role', header: 'My Role', cell: (c: BusinessConnection) => c.myRole },
      { key: 'status', header: 'Status', cell: (c: BusinessConnection) => <StatusChip status={c.status} /> },
      { key: 'created', header: 'Connected', cell: (c: BusinessConnection) => c.createdAt?.slice(0, 10) },
    ],
    [],
  );

  return (
    <ListPage title="Connections" subtitle="Manage your factory–pharmacy connections" addLabel="Request Connection" onAdd={() => setDialog(true)}>
      {pending.length > 0 && (
        <section className="rounded-xl border border-yellow-300 bg-yellow-50 p-4">
          <h2 className="mb-2 font-semibold">Pending Requests ({pending.length})</h2>
          <ul className="space-y-2">
            {pending.map((p) => (
              <li key={p.id} className="flex items-center justify-between">
                <span>
                  <strong>{p.partner?.name}</strong> <span className="text-sm text-gray-600">Wants to connect as {p.partner?.role}</span>
                </span>
                <span className="flex gap-2">
                  <button type="button" className={primaryButton} disabled={answering === p.id} onClick={() => void answer(p.id, 'approve')}>
                    Approve
                  </button>
                  <button type="button" className={outlineButton} disabled={answering === p.id} onClick={() => void answer(p.id, 'reject')}>
                    Reject
                  </button>
                </span>
              </li>
            ))}
          </ul>
        </section>
      )}
      <DataTable columns={columns} rows={connections} rowKey={(c) => c.id} loading={loading} emptyText="No connections yet. Request a connection to get started." />
      {dialog && (
        <RequestDialog
          both={both}
          initialRole={initialRole}
          onClose={() => setDialog(false)}
          onSent={() => {
            setDialog(false);
            void reload();
          }}
        />
      )}
    </ListPage>
  );
}
