// LeasesView (/admin/real-estate/leases): the lease list with its filters and
// pages; new lease, renewal, termination; and the signature request, remote
// (a mailed link) or in person (the signature pad on this device).

import { useCallback, useEffect, useRef, useState } from 'react';
import { FileSignature, RefreshCw, XCircle } from 'lucide-react';
import { ApiTransport } from '../../core/api/transport';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DataTable, type DataTableColumn } from '../../core/widgets/DataTable';
import { filterClass, iconButton, ListPage } from '../../core/widgets/ListPage';
import { fieldClass, labelClass, Modal, outlineButton, primaryButton, FormField } from '../../core/widgets/Modal';
import { currencySymbol, useCurrency } from '../../sales/settings/CurrencyContext';
import { createLease, fetchLeases, renewLease, selectRealEstate, terminateLease } from './store';
import type { Lease } from './types';
import { CustomerPicker } from '../../core/widgets/CustomerPicker';
import { Badge, clearPad, FilterToggle, Pager, plainNumber, SignaturePad, toneOf, UnitLookup, useCustomers, useStaffList } from './ui';

const statusTones = { Active: 'green', Expired: 'gray', Terminated: 'red', Renewed: 'blue' } as const;

function NewLeaseDialog({ onClose, onSaved }: { onClose: () => void; onSaved: () => void }) {
  const dispatch = useAppDispatch();
  const { currency, symbol } = useCurrency();
  const { customers, reload } = useCustomers();
  const staff = useStaffList();
  const [unit, setUnit] = useState<{ id: string; label: string } | null>(null);
  const [tenant, setTenant] = useState<{ id: string; name: string } | null>(null);
  const [f, setF] = useState({ startDate: '', endDate: '', rentAmount: '', billingCycle: 'Monthly', dueDayOfMonth: '1', depositAmount: '', agentId: '', notes: '' });
  const [busy, setBusy] = useState(false);
  const edit = (patch: Partial<typeof f>) => setF((x) => ({ ...x, ...patch }));
  const save = async () => {
    setBusy(true);
    const due = Number.parseInt(f.dueDayOfMonth, 10);
    const body: Record<string, unknown> = {
      unitId: unit?.id, tenantId: tenant?.id, agentId: f.agentId || undefined, startDate: f.startDate, endDate: f.endDate, rentAmount: Number(f.rentAmount),
      currency, billingCycle: f.billingCycle, dueDayOfMonth: Number.isFinite(due) ? due : 1,
      depositAmount: f.depositAmount.trim() ? Number(f.depositAmount) : undefined, notes: f.notes.trim() || undefined,
    };
    const r = await dispatch(createLease(Object.fromEntries(Object.entries(body).filter(([, v]) => v !== undefined))));
    setBusy(false);
    if (r.meta.requestStatus === 'rejected') {
      toast.error((r.payload as string) || 'Failed to create lease');
      return;
    }
    toast.success(`Lease ${(r.payload as Lease).referenceNumber} created`);
    onSaved();
  };
  return (
    <Modal
      wide
      title=" New Lease"
      onClose={onClose}
      footer={
        <>
          <button type="button" className={outlineButton} onClick={onClose}>Cancel</button>
          <button type="button" className={primaryButton} disabled={busy || !unit || !f.startDate || !f.endDate || !f.rentAmount} onClick={() => void save()}>
            {busy ? 'Creating...' : 'Create Lease'}
          </button>
        </>
      }
    >
      <div className="grid gap-3 sm:grid-cols-2">
        <div className="sm:col-span-2"><UnitLookup label="Unit *" value={unit} onChange={setUnit} /></div>
        <div className="sm:col-span-2"><CustomerPicker label="Tenant" placeholder="Search customer by name/phone, or leave blank" customers={customers} reload={reload} value={tenant} onChange={setTenant} /></div>
        <FormField id="lease-start" label="Start Date *"><input id="lease-start" type="date" className={fieldClass} value={f.startDate} onChange={(e) => edit({ startDate: e.target.value })} /></FormField>
        <FormField id="lease-end" label="End Date *"><input id="lease-end" type="date" className={fieldClass} value={f.endDate} onChange={(e) => edit({ endDate: e.target.value })} /></FormField>
        <FormField id="lease-rent" label="Rent Amount *">
          <div className="relative"><span className="absolute left-3 top-2 text-sm text-gray-500">{symbol}</span><input id="lease-rent" type="number" min={0} className={`${fieldClass} pl-10`} value={f.rentAmount} onChange={(e) => edit({ rentAmount: e.target.value })} /></div>
        </FormField>
        <FormField id="lease-cycle" label="Billing Cycle">
          <select id="lease-cycle" className={fieldClass} value={f.billingCycle} onChange={(e) => edit({ billingCycle: e.target.value })}>
            <option>Monthly</option><option>Quarterly</option><option>Annually</option>
          </select>
        </FormField>
        <FormField id="lease-due" label="Due Day of Month"><input id="lease-due" type="number" min={1} max={28} className={fieldClass} value={f.dueDayOfMonth} onChange={(e) => edit({ dueDayOfMonth: e.target.value })} /></FormField>
        <FormField id="lease-deposit" label="Deposit Amount"><input id="lease-deposit" type="number" min={0} className={fieldClass} value={f.depositAmount} onChange={(e) => edit({ depositAmount: e.target.value })} /></FormField>
        <FormField id="lease-agent" label="Agent">
          <select id="lease-agent" className={fieldClass} value={f.agentId} onChange={(e) => edit({ agentId: e.target.value })}>
            <option value="">Unassigned</option>
            {staff.map((s) => <option key={s.id} value={s.id}>{s.fullName}</option>)}
          </select>
        </FormField>
        <div className="sm:col-span-2"><label htmlFor="lease-notes" className={labelClass}>Notes</label><textarea id="lease-notes" className={fieldClass} value={f.notes} onChange={(e) => edit({ notes: e.target.value })} /></div>
      </div>
    </Modal>
  );
}

function SignatureDialog({ lease, onClose }: { lease: Lease; onClose: () => void }) {
  const [name, setName] = useState(lease.tenant?.name ?? '');
  const [role, setRole] = useState('tenant');
  const [channel, setChannel] = useState<'remote' | 'in_person'>('remote');
  const [email, setEmail] = useState('');
  const [busy, setBusy] = useState(false);
  const [capture, setCapture] = useState<string | null>(null);
  const [drawn, setDrawn] = useState(false);
  const pad = useRef<HTMLCanvasElement | null>(null);
  const send = async () => {
    setBusy(true);
    try {
      const body = { documentType: 'lease', leaseId: lease.id, signerName: name.trim(), signerRole: role, channel, ...(channel === 'remote' ? { signerEmail: email.trim() } : {}) };
      const r = await ApiTransport('/admin/real-estate/signature-requests', { method: 'POST', body: JSON.stringify(body) });
      if (!r.ok) throw new Error();
      const data = ((await r.json()) as { data?: { id?: string } }).data;
      if (channel === 'remote') {
        toast.success('Signature request emailed');
        onClose();
      } else {
        toast.success('Now capture the signature on this device');
        setCapture(String(data?.id ?? ''));
      }
    } catch {
      toast.error('Failed to send signature request');
    } finally {
      setBusy(false);
    }
  };
  const submit = async () => {
    if (!drawn || !pad.current || !capture) return;
    setBusy(true);
    try {
      const r = await ApiTransport(`/admin/real-estate/signature-requests/${encodeURIComponent(capture)}/sign-in-person`, { method: 'POST', body: JSON.stringify({ signatureImageDataUrl: pad.current.toDataURL('image/png') }) });
      if (!r.ok) throw new Error();
      toast.success('Signature captured');
      onClose();
    } catch {
      toast.error('Failed to save signature');
    } finally {
      setBusy(false);
    }
  };
  if (capture !== null)
    return (
      <Modal
        title="Capture Signature"
        onClose={onClose}
        footer={
          <>
            <button type="button" className={outlineButton} onClick={onClose}>Cancel</button>
            <button type="button" className={primaryButton} disabled={busy} onClick={() => void submit()}>{busy ? 'Saving...' : 'Submit Signature'}</button>
          </>
        }
      >
        <p className="mb-2 text-sm">Hand this device to {name} to sign below.</p>
        <SignaturePad canvasRef={pad} onDrawn={setDrawn} />
        <button type="button" className="mt-1 text-xs text-blue-600" onClick={() => { clearPad(pad.current); setDrawn(false); }}>Clear</button>
      </Modal>
    );
  return (
    <Modal
      title=" Request Signature"
      onClose={onClose}
      footer={
        <>
          <button type="button" className={outlineButton} onClick={onClose}>Cancel</button>
          <button type="button" className={primaryButton} disabled={busy || !name.trim() || (channel === 'remote' && !email.trim())} onClick={() => void send()}>
            {busy ? 'Sending...' : channel === 'remote' ? 'Send Signature Request' : 'Continue'}
          </button>
        </>
      }
    >
      <div className="space-y-3">
        <FormField id="sig-name" label="Signer Name *"><input id="sig-name" className={fieldClass} value={name} onChange={(e) => setName(e.target.value)} /></FormField>
        <FormField id="sig-role" label="Role">
          <select id="sig-role" className={fieldClass} value={role} onChange={(e) => setRole(e.target.value)}>
            <option value="tenant">Tenant</option><option value="landlord">Landlord</option><option value="agent">Agent</option>
          </select>
        </FormField>
        <FormField id="sig-channel" label="Channel">
          <select id="sig-channel" className={fieldClass} value={channel} onChange={(e) => setChannel(e.target.value as 'remote' | 'in_person')}>
            <option value="remote">Remote (email link)</option><option value="in_person">In Person (sign now)</option>
          </select>
        </FormField>
        {channel === 'remote' && <div><label htmlFor="sig-email" className={labelClass}>Signer Email *</label><input id="sig-email" type="email" className={fieldClass} placeholder="tenant@example.com" value={email} onChange={(e) => setEmail(e.target.value)} /></div>}
      </div>
    </Modal>
  );
}

export default function LeasesView() {
  const dispatch = useAppDispatch();
  const store = useAppSelector((s) => selectRealEstate(s).realEstateLeases);
  const { currency } = useCurrency();
  const [filters, setFilters] = useState({ status: '', search: '' });
  const [showFilters, setShowFilters] = useState(false);
  const [page, setPage] = useState(1);
  const [limit, setLimit] = useState(20);
  const [dialog, setDialog] = useState<null | { kind: 'new' } | { kind: 'renew' | 'terminate' | 'sign'; lease: Lease }>(null);
  const [renewal, setRenewal] = useState({ endDate: '', rentAmount: '' });
  const [reason, setReason] = useState('');
  const load = useCallback(() => void dispatch(fetchLeases({ page, limit, ...filters })), [dispatch, page, limit, filters]);
  useEffect(load, [load]);
  const filter = (patch: Partial<typeof filters>) => {
    setFilters((f) => ({ ...f, ...patch }));
    setPage(1);
  };
  const renew = async (lease: Lease) => {
    const rent = renewal.rentAmount.trim() ? Number(renewal.rentAmount) : undefined;
    const r = await dispatch(renewLease({ id: lease.id, endDate: renewal.endDate, rentAmount: rent }));
    if (r.meta.requestStatus === 'rejected') return toast.error('Failed to renew lease');
    toast.success('Lease renewed');
    setDialog(null);
    load();
  };
  const terminate = async (lease: Lease) => {
    const r = await dispatch(terminateLease({ id: lease.id, reason: reason.trim() || undefined }));
    if (r.meta.requestStatus === 'rejected') return toast.error('Failed to terminate lease');
    toast.success('Lease terminated');
    setDialog(null);
    load();
  };
  const columns: DataTableColumn<Lease>[] = [
    {
      header: 'Ref #',
      nowrap: true,
      cell: (l) => {
        const signed = (l.signatures ?? []).filter((x) => x.status === 'Signed');
        return (
          <div>
            <div>{l.referenceNumber}</div>
            {signed.length > 0 && (signed.every((x) => x.intact !== false) ? <Badge tone="green">Signed</Badge> : <Badge tone="amber">Changed since signing</Badge>)}
          </div>
        );
      },
    },
    { header: 'Property / Unit', cell: (l) => <span>{l.unit.property.title}{l.unit.unitNumber ? <span className="text-gray-500"> · Unit {l.unit.unitNumber}</span> : null}</span> },
    { header: 'Tenant', cell: (l) => l.tenant?.name ?? '—' },
    { header: 'Term', cell: (l) => `${l.startDate} → ${l.endDate}`, nowrap: true },
    { header: 'Rent', cell: (l) => `${currencySymbol(l.currency || currency)}${plainNumber(l.rentAmount)} / ${l.billingCycle}`, nowrap: true },
    { header: 'Status', cell: (l) => <Badge tone={toneOf(statusTones, l.status)}>{l.status}</Badge> },
    {
      header: 'Actions',
      pinned: true,
      cell: (l) =>
        l.status === 'Active' ? (
          <div className="flex gap-1">
            <button type="button" aria-label="Request signature" className={iconButton} onClick={() => setDialog({ kind: 'sign', lease: l })}><FileSignature className="h-4 w-4" /></button>
            <button type="button" aria-label="Renew" className={iconButton} onClick={() => { setRenewal({ endDate: '', rentAmount: String(l.rentAmount) }); setDialog({ kind: 'renew', lease: l }); }}><RefreshCw className="h-4 w-4" /></button>
            <button type="button" aria-label="Terminate" className={iconButton} onClick={() => { setReason(''); setDialog({ kind: 'terminate', lease: l }); }}><XCircle className="h-4 w-4" /></button>
          </div>
        ) : null,
    },
  ];
  return (
    <ListPage title="Leases" subtitle="Manage lease agreements, renewals, and terminations" addLabel=" New Lease" onAdd={() => setDialog({ kind: 'new' })} actions={<FilterToggle open={showFilters} onToggle={() => setShowFilters((v) => !v)} />}>
      {showFilters && (
        <div className="flex flex-wrap gap-2">
          <select aria-label="Status" className={filterClass} value={filters.status} onChange={(e) => filter({ status: e.target.value })}>
            <option value="">All Statuses</option><option>Active</option><option>Expired</option><option>Terminated</option><option>Renewed</option>
          </select>
          <input aria-label="Search" placeholder="Search by reference/tenant/property..." className={filterClass} value={filters.search} onChange={(e) => filter({ search: e.target.value })} />
          <button type="button" className={outlineButton} onClick={() => filter({ status: '', search: '' })}>Clear</button>
        </div>
      )}
      <DataTable columns={columns} rows={store.items} rowKey={(l) => l.id} loading={store.loading} emptyText={filters.status || filters.search ? 'No leases match the selected filters.' : 'No leases created yet.'} />
      <Pager page={page} limit={limit} total={store.total} onPage={setPage} onLimit={(l) => { setLimit(l); setPage(1); }} />
      {dialog?.kind === 'new' && <NewLeaseDialog onClose={() => setDialog(null)} onSaved={() => { setDialog(null); load(); }} />}
      {dialog?.kind === 'sign' && <SignatureDialog lease={dialog.lease} onClose={() => { setDialog(null); load(); }} />}
      {dialog?.kind === 'renew' && (
        <Modal title="Renew Lease" onClose={() => setDialog(null)} footer={<><button type="button" className={outlineButton} onClick={() => setDialog(null)}>Cancel</button><button type="button" className={primaryButton} disabled={!renewal.endDate || store.actionLoading} onClick={() => void renew(dialog.lease)}>Renew</button></>}>
          <div className="space-y-3">
            <FormField id="renew-end" label="New End Date *"><input id="renew-end" type="date" className={fieldClass} value={renewal.endDate} onChange={(e) => setRenewal((r) => ({ ...r, endDate: e.target.value }))} /></FormField>
            <FormField id="renew-rent" label="Rent Amount"><input id="renew-rent" type="number" className={fieldClass} value={renewal.rentAmount} onChange={(e) => setRenewal((r) => ({ ...r, rentAmount: e.target.value }))} /></FormField>
          </div>
        </Modal>
      )}
      {dialog?.kind === 'terminate' && (
        <Modal title="Terminate Lease" onClose={() => setDialog(null)} footer={<><button type="button" className={outlineButton} onClick={() => setDialog(null)}>Cancel</button><button type="button" className={primaryButton} disabled={store.actionLoading} onClick={() => void terminate(dialog.lease)}>Terminate</button></>}>
          <label htmlFor="terminate-reason" className={labelClass}>Reason (optional)</label>
          <textarea id="terminate-reason" className={fieldClass} value={reason} onChange={(e) => setReason(e.target.value)} />
        </Modal>
      )}
    </ListPage>
  );
}
