// MaintenanceView (/admin/real-estate/maintenance): tenants' maintenance
// requests, logged, assigned and resolved.

import { useCallback, useEffect, useState } from 'react';
import { CheckCircle, UserPlus } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DataTable, type DataTableColumn } from '../../core/widgets/DataTable';
import { filterClass, iconButton, ListPage } from '../../core/widgets/ListPage';
import { fieldClass, labelClass, Modal, outlineButton, primaryButton, FormField } from '../../core/widgets/Modal';
import { assignMaintenance, createMaintenance, fetchMaintenance, resolveMaintenance, selectRealEstate } from './store';
import type { MaintenanceRequest } from './types';
import { CustomerPicker } from '../../core/widgets/CustomerPicker';
import { Badge, FilterToggle, Pager, toneOf, UnitLookup, useCustomers, useStaffList } from './ui';

const CATEGORIES = ['Plumbing', 'Electrical', 'HVAC', 'Appliance', 'Structural', 'Other'];
const PRIORITIES = ['Low', 'Medium', 'High', 'Urgent'];
const priorityTones = { Low: 'gray', Medium: 'amber', High: 'orange', Urgent: 'red' } as const;
const statusTones = { Open: 'blue', 'In Progress': 'amber', Resolved: 'green', Closed: 'gray' } as const;

function LogDialog({ onClose, onSaved }: { onClose: () => void; onSaved: () => void }) {
  const dispatch = useAppDispatch();
  const { customers, reload } = useCustomers();
  const staff = useStaffList();
  const [unit, setUnit] = useState<{ id: string; label: string } | null>(null);
  const [tenant, setTenant] = useState<{ id: string; name: string } | null>(null);
  const [f, setF] = useState({ title: '', description: '', category: 'Other', priority: 'Medium', assignedToId: '' });
  const [busy, setBusy] = useState(false);
  const save = async () => {
    setBusy(true);
    const body = Object.fromEntries(Object.entries({ unitId: unit?.id, tenantId: tenant?.id, title: f.title.trim(), description: f.description.trim(), category: f.category, priority: f.priority, assignedToId: f.assignedToId }).filter(([, v]) => v !== '' && v !== undefined));
    const r = await dispatch(createMaintenance(body));
    setBusy(false);
    if (r.meta.requestStatus === 'rejected') return toast.error('Failed to log maintenance request');
    toast.success(`Request ${(r.payload as MaintenanceRequest).referenceNumber} logged`);
    onSaved();
  };
  return (
    <Modal title=" Log Maintenance Request" onClose={onClose} footer={<><button type="button" className={outlineButton} onClick={onClose}>Cancel</button><button type="button" className={primaryButton} disabled={busy || !f.title.trim()} onClick={() => void save()}>{busy ? 'Logging...' : 'Log Request'}</button></>}>
      <div className="space-y-3">
        <UnitLookup label="Unit (optional)" value={unit} onChange={setUnit} />
        <CustomerPicker label="Tenant" placeholder="Search customer by name/phone, or leave blank" customers={customers} reload={reload} value={tenant} onChange={setTenant} />
        <FormField id="m-title" label="Title *"><input id="m-title" className={fieldClass} placeholder="e.g. Leaking kitchen faucet" value={f.title} onChange={(e) => setF((x) => ({ ...x, title: e.target.value }))} /></FormField>
        <FormField id="m-desc" label="Description"><textarea id="m-desc" className={fieldClass} value={f.description} onChange={(e) => setF((x) => ({ ...x, description: e.target.value }))} /></FormField>
        <div className="grid grid-cols-2 gap-3">
          <FormField id="m-cat" label="Category"><select id="m-cat" className={fieldClass} value={f.category} onChange={(e) => setF((x) => ({ ...x, category: e.target.value }))}>{CATEGORIES.map((c) => <option key={c}>{c}</option>)}</select></FormField>
          <FormField id="m-pri" label="Priority"><select id="m-pri" className={fieldClass} value={f.priority} onChange={(e) => setF((x) => ({ ...x, priority: e.target.value }))}>{PRIORITIES.map((c) => <option key={c}>{c}</option>)}</select></FormField>
        </div>
        <FormField id="m-assign" label="Assign To"><select id="m-assign" className={fieldClass} value={f.assignedToId} onChange={(e) => setF((x) => ({ ...x, assignedToId: e.target.value }))}><option value="">Unassigned</option>{staff.map((s) => <option key={s.id} value={s.id}>{s.fullName}</option>)}</select></FormField>
      </div>
    </Modal>
  );
}

export default function MaintenanceView() {
  const dispatch = useAppDispatch();
  const store = useAppSelector((s) => selectRealEstate(s).realEstateMaintenance);
  const staff = useStaffList();
  const [filters, setFilters] = useState({ status: '', priority: '', search: '' });
  const [showFilters, setShowFilters] = useState(false);
  const [page, setPage] = useState(1);
  const [limit, setLimit] = useState(20);
  const [dialog, setDialog] = useState<null | { kind: 'new' } | { kind: 'assign' | 'resolve'; request: MaintenanceRequest }>(null);
  const [choice, setChoice] = useState('');
  const [notes, setNotes] = useState('');
  const load = useCallback(() => void dispatch(fetchMaintenance({ page, limit, ...filters })), [dispatch, page, limit, filters]);
  useEffect(load, [load]);
  const filter = (patch: Partial<typeof filters>) => {
    setFilters((f) => ({ ...f, ...patch }));
    setPage(1);
  };
  const assign = async (m: MaintenanceRequest) => {
    const r = await dispatch(assignMaintenance({ id: m.id, assignedToId: choice }));
    if (r.meta.requestStatus === 'rejected') return toast.error('Failed to assign');
    toast.success('Assigned');
    setDialog(null);
    load();
  };
  const resolve = async (m: MaintenanceRequest) => {
    const r = await dispatch(resolveMaintenance({ id: m.id, resolutionNotes: notes.trim() || undefined }));
    if (r.meta.requestStatus === 'rejected') return toast.error('Failed to resolve');
    toast.success('Marked resolved');
    setDialog(null);
    load();
  };
  const columns: DataTableColumn<MaintenanceRequest>[] = [
    { header: 'Ref #', cell: (m) => m.referenceNumber, nowrap: true },
    { header: 'Title', cell: (m) => <div><div>{m.title}</div><div className="text-xs text-gray-500">{m.unit?.property.title ?? ''}</div></div> },
    { header: 'Tenant', cell: (m) => m.tenant?.name ?? '—' },
    { header: 'Category', cell: (m) => m.category },
    { header: 'Priority', cell: (m) => <Badge tone={toneOf(priorityTones, m.priority)}>{m.priority}</Badge> },
    { header: 'Assigned', cell: (m) => m.assignedTo?.fullName ?? 'Unassigned' },
    { header: 'Status', cell: (m) => <Badge tone={toneOf(statusTones, m.status)}>{m.status}</Badge> },
    {
      header: 'Actions',
      pinned: true,
      cell: (m) =>
        m.status === 'Open' || m.status === 'In Progress' ? (
          <div className="flex gap-1">
            <button type="button" aria-label="Assign" className={iconButton} onClick={() => { setChoice(m.assignedTo?.id ?? ''); setDialog({ kind: 'assign', request: m }); }}><UserPlus className="h-4 w-4" /></button>
            <button type="button" aria-label="Mark resolved" className={iconButton} onClick={() => { setNotes(''); setDialog({ kind: 'resolve', request: m }); }}><CheckCircle className="h-4 w-4" /></button>
          </div>
        ) : null,
    },
  ];
  return (
    <ListPage title="Maintenance Requests" subtitle="Log tenant issues and track them to resolution" addLabel=" Log Request" onAdd={() => setDialog({ kind: 'new' })} actions={<FilterToggle open={showFilters} onToggle={() => setShowFilters((v) => !v)} />}>
      {showFilters && (
        <div className="flex flex-wrap gap-2">
          <select aria-label="Status" className={filterClass} value={filters.status} onChange={(e) => filter({ status: e.target.value })}><option value="">All Statuses</option><option>Open</option><option>In Progress</option><option>Resolved</option><option>Closed</option></select>
          <select aria-label="Priority" className={filterClass} value={filters.priority} onChange={(e) => filter({ priority: e.target.value })}><option value="">All Priorities</option>{PRIORITIES.map((p) => <option key={p}>{p}</option>)}</select>
          <input aria-label="Search" placeholder="Search by title/reference/tenant..." className={filterClass} value={filters.search} onChange={(e) => filter({ search: e.target.value })} />
          <button type="button" className={outlineButton} onClick={() => filter({ status: '', priority: '', search: '' })}>Clear</button>
        </div>
      )}
      <DataTable columns={columns} rows={store.items} rowKey={(m) => m.id} loading={store.loading} emptyText={Object.values(filters).some(Boolean) ? 'No requests match the selected filters.' : 'No maintenance requests logged yet.'} />
      <Pager page={page} limit={limit} total={store.total} onPage={setPage} onLimit={(l) => { setLimit(l); setPage(1); }} />
      {dialog?.kind === 'new' && <LogDialog onClose={() => setDialog(null)} onSaved={() => { setDialog(null); load(); }} />}
      {dialog?.kind === 'assign' && (
        <Modal title="Assign Request" onClose={() => setDialog(null)} footer={<><button type="button" className={outlineButton} onClick={() => setDialog(null)}>Cancel</button><button type="button" className={primaryButton} disabled={!choice} onClick={() => void assign(dialog.request)}>Assign</button></>}>
          <label htmlFor="assign-staff" className={labelClass}>Staff Member</label>
          <select id="assign-staff" className={fieldClass} value={choice} onChange={(e) => setChoice(e.target.value)}><option value="">Select staff</option>{staff.map((s) => <option key={s.id} value={s.id}>{s.fullName}</option>)}</select>
        </Modal>
      )}
      {dialog?.kind === 'resolve' && (
        <Modal title="Mark Resolved" onClose={() => setDialog(null)} footer={<><button type="button" className={outlineButton} onClick={() => setDialog(null)}>Cancel</button><button type="button" className={primaryButton} onClick={() => void resolve(dialog.request)}>Mark Resolved</button></>}>
          <label htmlFor="resolve-notes" className={labelClass}>Resolution Notes</label>
          <textarea id="resolve-notes" className={fieldClass} placeholder="What was done to fix it?" value={notes} onChange={(e) => setNotes(e.target.value)} />
        </Modal>
      )}
    </ListPage>
  );
}
