// ViewingsView (/admin/real-estate/viewings): scheduled viewings of units for
// a lead or a customer, with the countdown badge, completion with feedback
// and cancellation.

import { useCallback, useEffect, useState } from 'react';
import { CheckCircle, XCircle } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DataTable, type DataTableColumn } from '../../core/widgets/DataTable';
import { filterClass, iconButton, ListPage } from '../../core/widgets/ListPage';
import { fieldClass, labelClass, Modal, outlineButton, primaryButton, FormField } from '../../core/widgets/Modal';
import { completeViewing, createViewing, fetchLeads, fetchViewings, selectRealEstate } from './store';
import type { Lead, PropertyViewing } from './types';
import { AddCustomerDialog } from '../../core/widgets/CustomerPicker';
import { Badge, FilterToggle, Pager, toneOf, UnitLookup, useCustomers, useStaffList } from './ui';

const tones = { Scheduled: 'blue', Completed: 'green', Cancelled: 'gray', 'No-Show': 'red' } as const;

/** The countdown badge of a viewing at `now`. */
export function countdown(v: Pick<PropertyViewing, 'status' | 'scheduledDate' | 'scheduledTime'>, now: Date): { text: string; tone: 'gray' | 'green' | 'amber' | 'blue' | 'red' } {
  if (v.status !== 'Scheduled' || !v.scheduledTime) return { text: v.status, tone: toneOf(tones, v.status) as 'gray' };
  const at = new Date(`${v.scheduledDate}T${v.scheduledTime}:00`);
  const m = Math.round((at.getTime() - now.getTime()) / 60000);
  if (m < -30) return { text: 'Past', tone: 'gray' };
  if (m <= 0) return { text: 'Now', tone: 'green' };
  if (m < 60) return { text: `In ${m}m`, tone: 'amber' };
  return { text: `In ${Math.round(m / 60)}h`, tone: 'blue' };
}

function ScheduleDialog({ onClose, onSaved, leads }: { onClose: () => void; onSaved: () => void; leads: Lead[] }) {
  const dispatch = useAppDispatch();
  const { customers, reload } = useCustomers();
  const staff = useStaffList();
  const [unit, setUnit] = useState<{ id: string; label: string } | null>(null);
  const [f, setF] = useState({ leadId: '', customerId: '', scheduledDate: '', scheduledTime: '', agentId: '', notes: '' });
  const [adding, setAdding] = useState(false);
  const [busy, setBusy] = useState(false);
  const save = async () => {
    setBusy(true);
    const body = Object.fromEntries(Object.entries({ unitId: unit?.id, leadId: f.leadId, customerId: f.customerId, agentId: f.agentId, scheduledDate: f.scheduledDate, scheduledTime: f.scheduledTime, durationMinutes: 30, notes: f.notes.trim() }).filter(([, v]) => v !== '' && v !== undefined));
    const r = await dispatch(createViewing(body));
    setBusy(false);
    if (r.meta.requestStatus === 'rejected') return toast.error('Failed to schedule viewing');
    toast.success('Viewing scheduled');
    onSaved();
  };
  return (
    <Modal title=" Schedule Viewing" onClose={onClose} footer={<><button type="button" className={outlineButton} onClick={onClose}>Cancel</button><button type="button" className={primaryButton} disabled={busy || !f.scheduledDate || (!f.leadId && !f.customerId)} onClick={() => void save()}>{busy ? 'Scheduling...' : 'Schedule'}</button></>}>
      <div className="space-y-3">
        <UnitLookup label="Unit (optional)" value={unit} onChange={setUnit} />
        <FormField id="view-lead" label="Lead"><select id="view-lead" className={fieldClass} value={f.leadId} onChange={(e) => setF((x) => ({ ...x, leadId: e.target.value, customerId: e.target.value ? '' : x.customerId }))}><option value="">None</option>{leads.map((l) => <option key={l.id} value={l.id}>{l.name}</option>)}</select></FormField>
        <div>
          <div className="flex items-center justify-between"><label htmlFor="view-customer" className={labelClass}>Or Customer</label><button type="button" className="text-xs text-blue-600" onClick={() => setAdding(true)}> Add new</button></div>
          <select id="view-customer" className={fieldClass} value={f.customerId} onChange={(e) => setF((x) => ({ ...x, customerId: e.target.value, leadId: e.target.value ? '' : x.leadId }))}><option value="">None</option>{customers.map((c) => <option key={c.id} value={c.id}>{c.name}</option>)}</select>
        </div>
        <div className="grid grid-cols-2 gap-3">
          <FormField id="view-date" label="Date *"><input id="view-date" type="date" className={fieldClass} value={f.scheduledDate} onChange={(e) => setF((x) => ({ ...x, scheduledDate: e.target.value }))} /></FormField>
          <FormField id="view-time" label="Time"><input id="view-time" type="time" className={fieldClass} value={f.scheduledTime} onChange={(e) => setF((x) => ({ ...x, scheduledTime: e.target.value }))} /></FormField>
        </div>
        <FormField id="view-agent" label="Agent"><select id="view-agent" className={fieldClass} value={f.agentId} onChange={(e) => setF((x) => ({ ...x, agentId: e.target.value }))}><option value="">Unassigned</option>{staff.map((s) => <option key={s.id} value={s.id}>{s.fullName}</option>)}</select></FormField>
        <FormField id="view-notes" label="Notes"><textarea id="view-notes" className={fieldClass} value={f.notes} onChange={(e) => setF((x) => ({ ...x, notes: e.target.value }))} /></FormField>
      </div>
      {adding && <AddCustomerDialog initialName="" onClose={() => setAdding(false)} onAdded={async (customer) => { setAdding(false); await reload(); setF((x) => ({ ...x, customerId: String(customer.id), leadId: '' })); }} />}
    </Modal>
  );
}

export default function ViewingsView() {
  const dispatch = useAppDispatch();
  const store = useAppSelector((s) => selectRealEstate(s).realEstateViewings);
  const [leads, setLeads] = useState<Lead[]>([]);
  const [filters, setFilters] = useState({ status: '', dateFrom: '', dateTo: '' });
  const [showFilters, setShowFilters] = useState(false);
  const [page, setPage] = useState(1);
  const [limit, setLimit] = useState(20);
  const [dialog, setDialog] = useState<null | { kind: 'new' } | { kind: 'feedback'; viewing: PropertyViewing }>(null);
  const [feedback, setFeedback] = useState('');
  const load = useCallback(() => void dispatch(fetchViewings({ page, limit, ...filters })), [dispatch, page, limit, filters]);
  useEffect(load, [load]);
  useEffect(() => {
    void dispatch(fetchLeads({ page: 1, limit: 200 })).then((r) => {
      if (r.meta.requestStatus === 'fulfilled') setLeads((r.payload as { items: Lead[] }).items);
    });
  }, [dispatch]);
  const filter = (patch: Partial<typeof filters>) => {
    setFilters((f) => ({ ...f, ...patch }));
    setPage(1);
  };
  const complete = async (v: PropertyViewing, status: 'Completed' | 'Cancelled', text?: string) => {
    const r = await dispatch(completeViewing({ id: v.id, status, feedback: text }));
    if (r.meta.requestStatus === 'rejected') return toast.error('Failed to update viewing');
    toast.success(`Marked ${status}`);
    setDialog(null);
    load();
  };
  const now = new Date();
  const columns: DataTableColumn<PropertyViewing>[] = [
    { header: 'Property', cell: (v) => v.unit?.property.title ?? '—' },
    { header: 'Lead / Customer', cell: (v) => v.lead?.name ?? v.customer?.name ?? '—' },
    { header: 'Agent', cell: (v) => v.agent?.fullName ?? 'Unassigned' },
    { header: 'Date', cell: (v) => (v.scheduledTime ? `${v.scheduledDate} ${v.scheduledTime}` : v.scheduledDate), nowrap: true },
    { header: 'Status', cell: (v) => { const c = countdown(v, now); return <Badge tone={c.tone}>{c.text}</Badge>; } },
    {
      header: 'Actions',
      pinned: true,
      cell: (v) =>
        v.status === 'Scheduled' ? (
          <div className="flex gap-1">
            <button type="button" aria-label="Mark completed" className={iconButton} onClick={() => { setFeedback(''); setDialog({ kind: 'feedback', viewing: v }); }}><CheckCircle className="h-4 w-4" /></button>
            <button type="button" aria-label="Cancel viewing" className={iconButton} onClick={() => void complete(v, 'Cancelled')}><XCircle className="h-4 w-4" /></button>
          </div>
        ) : null,
    },
  ];
  return (
    <ListPage title="Property Viewings" subtitle="Schedule showings — the assigned agent gets a reminder shortly before it starts" addLabel=" Schedule Viewing" onAdd={() => setDialog({ kind: 'new' })} actions={<FilterToggle open={showFilters} onToggle={() => setShowFilters((v) => !v)} />}>
      {showFilters && (
        <div className="flex flex-wrap items-center gap-2">
          <select aria-label="Status" className={filterClass} value={filters.status} onChange={(e) => filter({ status: e.target.value })}><option value="">All Statuses</option><option>Scheduled</option><option>Completed</option><option>Cancelled</option><option>No-Show</option></select>
          <span className="text-sm">Date</span>
          <input aria-label="Date from" type="date" className={filterClass} value={filters.dateFrom} onChange={(e) => filter({ dateFrom: e.target.value })} />
          <span className="text-sm">to</span>
          <input aria-label="Date to" type="date" className={filterClass} value={filters.dateTo} onChange={(e) => filter({ dateTo: e.target.value })} />
          <button type="button" className={outlineButton} onClick={() => filter({ status: '', dateFrom: '', dateTo: '' })}>Clear</button>
        </div>
      )}
      <DataTable columns={columns} rows={store.items} rowKey={(v) => v.id} loading={store.loading} emptyText={Object.values(filters).some(Boolean) ? 'No viewings match the selected filters.' : 'No viewings scheduled yet.'} />
      <Pager page={page} limit={limit} total={store.total} onPage={setPage} onLimit={(l) => { setLimit(l); setPage(1); }} />
      {dialog?.kind === 'new' && <ScheduleDialog leads={leads} onClose={() => setDialog(null)} onSaved={() => { setDialog(null); load(); }} />}
      {dialog?.kind === 'feedback' && (
        <Modal title="Viewing Feedback" onClose={() => setDialog(null)} footer={<><button type="button" className={outlineButton} onClick={() => setDialog(null)}>Cancel</button><button type="button" className={primaryButton} onClick={() => void complete(dialog.viewing, 'Completed', feedback.trim() || undefined)}>Mark Completed</button></>}>
          <label htmlFor="view-feedback" className={labelClass}>Feedback (optional)</label>
          <textarea id="view-feedback" className={fieldClass} placeholder="How did it go?" value={feedback} onChange={(e) => setFeedback(e.target.value)} />
        </Modal>
      )}
    </ListPage>
  );
}
