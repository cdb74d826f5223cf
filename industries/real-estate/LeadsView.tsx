// LeadsView (/admin/real-estate/leads): leads with their stages, the lead
// dialog, e-mail through the service's outbox, conversion into a customer,
// and the import from a spreadsheet. Property fields and the "Viewing
// Scheduled" stage show in real-estate mode only.

import { useCallback, useEffect, useState } from 'react';
import { Mail, Pencil, Upload, UserCheck } from 'lucide-react';
import { ApiTransport } from '../../core/api/transport';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DataTable, type DataTableColumn } from '../../core/widgets/DataTable';
import { filterClass, iconButton, ListPage } from '../../core/widgets/ListPage';
import { fieldClass, labelClass, Modal, outlineButton, primaryButton, FormField } from '../../core/widgets/Modal';
import { PhoneInput, isPhoneValid } from '../../core/widgets/PhoneInput';
import { downloadWorkbook } from '../../catalog/imports/spreadsheet';
import { convertLead, createLead, fetchLeads, selectRealEstate, sendLeadEmail, updateLead } from './store';
import type { Lead } from './types';
import { readLeadFile, type LeadFile } from './lead-import';
import { Badge, FilterToggle, Pager, toneOf, useStaffList } from './ui';

export const SOURCES = ['Walk-in', 'Website', 'Referral', 'Phone', 'Social Media', 'Portal', 'Other'];
const ALL_STAGES = ['New', 'Contacted', 'Qualified', 'Viewing Scheduled', 'Negotiating', 'Converted', 'Lost'];
const stageTones = { New: 'blue', Contacted: 'amber', Qualified: 'amber', 'Viewing Scheduled': 'purple', Negotiating: 'purple', Converted: 'green', Lost: 'red' } as const;

export function stagesOf(realEstate: boolean): string[] {
  return realEstate ? ALL_STAGES : ALL_STAGES.filter((s) => s !== 'Viewing Scheduled');
}

/** Real-estate mode: the business's codes (else the user's) include manage_re_properties. */
export function useRealEstateMode(): boolean {
  const user = useAppSelector((s) => (s as { auth?: { user?: { permissionCodes?: string[]; businessPermissionCodes?: string[] } | null } }).auth?.user);
  const codes = user?.businessPermissionCodes?.length ? user.businessPermissionCodes : (user?.permissionCodes ?? []);
  return codes.length === 0 || codes.includes('manage_re_properties');
}

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

function LeadDialog({ lead, realEstate, onClose, onSaved }: { lead: Lead | null; realEstate: boolean; onClose: () => void; onSaved: () => void }) {
  const dispatch = useAppDispatch();
  const staff = useStaffList();
  const [f, setF] = useState({
    name: lead?.name ?? '', phone: lead?.phone ?? '', email: lead?.email ?? '', source: lead?.source ?? 'Walk-in', interestType: lead?.interestType ?? 'buy',
    budgetMin: lead?.budgetMin != null ? String(lead.budgetMin) : '', budgetMax: lead?.budgetMax != null ? String(lead.budgetMax) : '', assignedAgentId: lead?.assignedAgent?.id ?? '', notes: lead?.notes ?? '',
  });
  const [busy, setBusy] = useState(false);
  const edit = (p: Partial<typeof f>) => setF((x) => ({ ...x, ...p }));
  const save = async () => {
    setBusy(true);
    const body: Record<string, unknown> = {
      name: f.name.trim(), phone: f.phone || undefined, email: f.email.trim() || undefined, source: f.source,
      ...(realEstate ? { interestType: f.interestType, budgetMin: f.budgetMin ? Number(f.budgetMin) : undefined, budgetMax: f.budgetMax ? Number(f.budgetMax) : undefined } : {}),
      assignedAgentId: f.assignedAgentId || undefined, notes: f.notes.trim() || undefined,
    };
    const clean = Object.fromEntries(Object.entries(body).map(([k, v]) => [k, v === undefined ? (lead ? null : undefined) : v]).filter(([, v]) => v !== undefined));
    const r = lead ? await dispatch(updateLead({ id: lead.id, body: clean })) : await dispatch(createLead(clean));
    setBusy(false);
    if (r.meta.requestStatus === 'rejected') return toast.error(lead ? 'Failed to update lead' : 'Failed to create lead');
    toast.success(lead ? 'Lead updated' : `Lead ${(r.payload as Lead).referenceNumber} created`);
    onSaved();
  };
  return (
    <Modal
      title={lead ? 'Edit Lead' : 'Add Lead'}
      onClose={onClose}
      footer={<><button type="button" className={outlineButton} onClick={onClose}>Cancel</button><button type="button" className={primaryButton} disabled={busy || !f.name.trim() || (f.phone !== '' && !isPhoneValid(f.phone))} onClick={() => void save()}>{busy ? 'Saving...' : lead ? 'Save Changes' : 'Add Lead'}</button></>}
    >
      <div className="grid gap-3 sm:grid-cols-2">
        <div className="sm:col-span-2"><label htmlFor="lead-name" className={labelClass}>Name *</label><input id="lead-name" className={fieldClass} placeholder="Jane Cooper" value={f.name} onChange={(e) => edit({ name: e.target.value })} /></div>
        <div><span className={labelClass}>Phone</span><PhoneInput aria-label="Phone" placeholder="Enter phone number" value={f.phone} onChange={(phone) => edit({ phone })} /></div>
        <FormField id="lead-email" label="Email"><input id="lead-email" type="email" className={fieldClass} placeholder="jane@example.com" value={f.email} onChange={(e) => edit({ email: e.target.value })} /></FormField>
        <FormField id="lead-source" label="Source"><select id="lead-source" className={fieldClass} value={f.source} onChange={(e) => edit({ source: e.target.value })}>{SOURCES.map((s) => <option key={s}>{s}</option>)}</select></FormField>
        {realEstate && (
          <>
            <FormField id="lead-interest" label="Interested In"><select id="lead-interest" className={fieldClass} value={f.interestType} onChange={(e) => edit({ interestType: e.target.value as 'buy' | 'rent' })}><option value="buy">Buying</option><option value="rent">Renting</option></select></FormField>
            <FormField id="lead-min" label="Budget Min"><input id="lead-min" type="number" min={0} className={fieldClass} value={f.budgetMin} onChange={(e) => edit({ budgetMin: e.target.value })} /></FormField>
            <FormField id="lead-max" label="Budget Max"><input id="lead-max" type="number" min={0} className={fieldClass} value={f.budgetMax} onChange={(e) => edit({ budgetMax: e.target.value })} /></FormField>
          </>
        )}
        <FormField id="lead-agent" label="Assign Agent"><select id="lead-agent" className={fieldClass} value={f.assignedAgentId} onChange={(e) => edit({ assignedAgentId: e.target.value })}><option value="">Unassigned</option>{staff.map((s) => <option key={s.id} value={s.id}>{s.fullName}</option>)}</select></FormField>
        <div className="sm:col-span-2"><label htmlFor="lead-notes" className={labelClass}>Notes</label><textarea id="lead-notes" className={fieldClass} placeholder="Optional notes about this lead" value={f.notes} onChange={(e) => edit({ notes: e.target.value })} /></div>
      </div>
    </Modal>
  );
}

function EmailDialog({ lead, onClose }: { lead: Lead; onClose: () => void }) {
  const dispatch = useAppDispatch();
  const [from, setFrom] = useState<string | null>(null);
  const [copies, setCopies] = useState(false);
  const [f, setF] = useState({ cc: '', bcc: '', subject: '', body: '' });
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    ApiTransport('/admin/real-estate/leads/mail-sender')
      .then(async (r) => (r.ok ? ((await r.json()) as { data?: { from?: string } }).data?.from ?? '' : ''))
      .catch(() => '')
      .then(setFrom);
  }, []);
  const send = async () => {
    setBusy(true);
    const r = await dispatch(sendLeadEmail({ id: lead.id, body: { subject: f.subject.trim(), body: f.body, ...(f.cc.trim() ? { cc: f.cc.trim() } : {}), ...(f.bcc.trim() ? { bcc: f.bcc.trim() } : {}) } }));
    setBusy(false);
    if (r.meta.requestStatus === 'rejected') return toast.error((r.payload as string) || 'Failed to send email');
    toast.success('Email sent');
    onClose();
  };
  return (
    <Modal
      title={` Email ${lead.name}`}
      onClose={onClose}
      footer={<><button type="button" className={outlineButton} onClick={onClose}>Cancel</button><button type="button" className={primaryButton} disabled={busy || !f.subject.trim() || !f.body.trim()} onClick={() => void send()}>{busy ? 'Sending...' : 'Send'}</button></>}
    >
      <div className="space-y-3">
        <div><span className={labelClass}>From</span><input aria-label="From" readOnly className={fieldClass} value={from ?? ''} /></div>
        <div>
          <span className={labelClass}>To</span>
          <input aria-label="To" readOnly className={fieldClass} value={lead.email ?? ''} />
          <button type="button" className="mt-1 text-xs text-blue-600" onClick={() => setCopies((v) => !v)}>Cc/Bcc</button>
        </div>
        {copies && (
          <>
            <FormField id="mail-cc" label="Cc"><input id="mail-cc" className={fieldClass} placeholder="comma-separated emails" value={f.cc} onChange={(e) => setF((x) => ({ ...x, cc: e.target.value }))} /></FormField>
            <FormField id="mail-bcc" label="Bcc"><input id="mail-bcc" className={fieldClass} placeholder="comma-separated emails" value={f.bcc} onChange={(e) => setF((x) => ({ ...x, bcc: e.target.value }))} /></FormField>
          </>
        )}
        <FormField id="mail-subject" label="Subject"><input id="mail-subject" className={fieldClass} value={f.subject} onChange={(e) => setF((x) => ({ ...x, subject: e.target.value }))} /></FormField>
        <FormField id="mail-body" label="Message"><textarea id="mail-body" rows={6} className={fieldClass} value={f.body} onChange={(e) => setF((x) => ({ ...x, body: e.target.value }))} /></FormField>
      </div>
    </Modal>
  );
}

export function LeadImportDialog({ onClose, onImported }: { onClose: () => void; onImported: () => void }) {
  const [file, setFile] = useState<{ name: string; read: LeadFile } | null>(null);
  const [busy, setBusy] = useState(false);
  const choose = async (f: File | undefined) => {
    if (!f) return;
    setFile({ name: f.name, read: await readLeadFile(f) });
  };
  const rows = file?.read.rows ?? [];
  const issues = file?.read.issues ?? [];
  const send = async () => {
    setBusy(true);
    try {
      const r = await ApiTransport('/admin/real-estate/leads/import', { method: 'POST', body: JSON.stringify({ rows }) });
      if (!r.ok) throw new Error();
      const body = (await r.json()) as { imported?: number; skipped?: number };
      const imported = Number(body.imported) || 0;
      const skipped = Number(body.skipped) || 0;
      toast.success(plural(imported, 'lead imported', 'leads imported') + (skipped ? ` · ${skipped} skipped` : ''));
      onImported();
    } catch {
      toast.error('Import failed. Please try again.');
    } finally {
      setBusy(false);
    }
  };
  const template = () =>
    void downloadWorkbook({
      filename: 'leads_import_template.xlsx',
      sheetName: 'Leads',
      columnWidth: 22,
      rows: [['Name', 'Phone', 'Email', 'Source', 'Notes'], ['Jane Cooper', '+12025550143', 'jane@example.com', 'Website', 'Wants a 2-bed flat'], ['Omar Haddad', '', 'omar@example.com', 'Referral', '']],
    });
  return (
    <Modal
      wide
      title="Import Leads from Excel / CSV"
      onClose={onClose}
      footer={<><button type="button" className={outlineButton} onClick={onClose}>Cancel</button><button type="button" className={primaryButton} disabled={busy || rows.length === 0} onClick={() => void send()}>{busy ? 'Importing…' : `Import ${rows.length} ${rows.length === 1 ? 'Lead' : 'Leads'}`}</button></>}
    >
      <div className="space-y-3">
        <label className="block cursor-pointer rounded-lg border-2 border-dashed border-gray-300 p-6 text-center text-sm">
          Drop your file here or click to browse
          <div className="text-xs text-gray-500">Supports .xlsx, .xls, .csv</div>
          <input aria-label="Leads file" type="file" accept=".xlsx,.xls,.csv" className="hidden" onChange={(e) => void choose(e.target.files?.[0])} />
        </label>
        {issues.length > 0 && (
          <div role="alert" className="rounded-lg border border-red-200 bg-red-50 p-3 text-sm text-red-700">
            <div className="font-medium">{plural(issues.length, 'issue found', 'issues found')}</div>
            <ul>{issues.slice(0, 20).map((i) => <li key={i}>• {i}</li>)}</ul>
          </div>
        )}
        {file && rows.length > 0 && (
          <div className="text-sm text-green-700">
            {plural(rows.length, 'lead ready to import', 'leads ready to import')} from {file.name}{' '}
            <button type="button" className="text-blue-600" onClick={() => setFile(null)}>Clear</button>
          </div>
        )}
        {rows.length > 0 && (
          <table className="w-full text-left text-xs">
            <thead><tr>{['#', 'Name', 'Phone', 'Email', 'Source', 'Notes'].map((h) => <th key={h}>{h}</th>)}</tr></thead>
            <tbody>
              {rows.slice(0, 50).map((r, i) => (
                <tr key={i}><td>{i + 1}</td><td>{r.name}</td><td>{r.phone ?? '—'}</td><td>{r.email ?? '—'}</td><td>{r.source ?? '—'}</td><td>{r.notes ?? '—'}</td></tr>
              ))}
            </tbody>
          </table>
        )}
        {rows.length > 50 && <div className="text-xs text-gray-500">Showing first 50 of {rows.length} rows</div>}
        <div className="flex items-center justify-between rounded-lg bg-gray-50 p-3 text-sm">
          <div><div className="font-medium">Need a template?</div><div className="text-xs text-gray-500">Download a sample Excel file with the correct column headers</div></div>
          <button type="button" className={outlineButton} onClick={template}>Download Template</button>
        </div>
      </div>
    </Modal>
  );
}

export default function LeadsView() {
  const dispatch = useAppDispatch();
  const store = useAppSelector((s) => selectRealEstate(s).realEstateLeads);
  const realEstate = useRealEstateMode();
  const stages = stagesOf(realEstate);
  const [filters, setFilters] = useState({ stage: '', search: '' });
  const [showFilters, setShowFilters] = useState(false);
  const [page, setPage] = useState(1);
  const [limit, setLimit] = useState(20);
  const [dialog, setDialog] = useState<null | { kind: 'lead'; lead: Lead | null } | { kind: 'email'; lead: Lead } | { kind: 'import' }>(null);
  const load = useCallback(() => void dispatch(fetchLeads({ page, limit, ...filters })), [dispatch, page, limit, filters]);
  useEffect(load, [load]);
  const filter = (patch: Partial<typeof filters>) => {
    setFilters((f) => ({ ...f, ...patch }));
    setPage(1);
  };
  const stage = async (lead: Lead, value: string) => {
    const r = await dispatch(updateLead({ id: lead.id, body: { stage: value } }));
    if (r.meta.requestStatus === 'rejected') toast.error('Failed to update stage');
    else toast.success('Stage updated');
  };
  const convert = async (lead: Lead) => {
    const r = await dispatch(convertLead(lead.id));
    if (r.meta.requestStatus === 'rejected') return toast.error('Failed to convert lead');
    toast.success(`Converted to customer: ${(r.payload as { customer: { name: string } }).customer.name}`);
    load();
  };
  const columns: DataTableColumn<Lead>[] = [
    { header: 'Ref #', cell: (l) => l.referenceNumber, nowrap: true },
    { header: 'Name', cell: (l) => <div><div>{l.name}</div><div className="text-xs text-gray-500">{l.phone || l.email || ''}</div></div> },
    { header: 'Source', cell: (l) => l.source },
    ...(realEstate ? [{ header: 'Interest', cell: (l: Lead) => (l.interestType === 'rent' ? 'Rent' : l.interestType === 'buy' ? 'Buy' : '—') }] : []),
    { header: 'Agent', cell: (l) => l.assignedAgent?.fullName ?? 'Unassigned' },
    {
      header: 'Stage',
      cell: (l) =>
        l.stage === 'Converted' || l.stage === 'Lost' ? (
          <Badge tone={toneOf(stageTones, l.stage)}>{l.stage}</Badge>
        ) : (
          <select aria-label={`Stage of ${l.name}`} className={filterClass} value={l.stage} onChange={(e) => void stage(l, e.target.value)}>
            {stages.filter((s) => s !== 'Converted').map((s) => <option key={s}>{s}</option>)}
          </select>
        ),
    },
    {
      header: 'Actions',
      pinned: true,
      cell: (l) => (
        <div className="flex gap-1">
          {l.email && <button type="button" aria-label="Send email" className={iconButton} onClick={() => setDialog({ kind: 'email', lead: l })}><Mail className="h-4 w-4" /></button>}
          {l.stage !== 'Converted' && <button type="button" aria-label="Convert" className={iconButton} onClick={() => void convert(l)}><UserCheck className="h-4 w-4" /></button>}
          <button type="button" aria-label="Edit" className={iconButton} onClick={() => setDialog({ kind: 'lead', lead: l })}><Pencil className="h-4 w-4" /></button>
        </div>
      ),
    },
  ];
  return (
    <ListPage
      title="Leads / CRM"
      subtitle={realEstate ? 'Capture and manage buyer/tenant leads through the pipeline' : 'Capture and manage leads through your sales pipeline'}
      addLabel=" Add Lead"
      onAdd={() => setDialog({ kind: 'lead', lead: null })}
      actions={
        <>
          <FilterToggle open={showFilters} onToggle={() => setShowFilters((v) => !v)} />
          <button type="button" className={outlineButton} onClick={() => setDialog({ kind: 'import' })}><Upload aria-hidden className="h-4 w-4" /> Import</button>
        </>
      }
    >
      {showFilters && (
        <div className="flex flex-wrap gap-2">
          <select aria-label="Stage" className={filterClass} value={filters.stage} onChange={(e) => filter({ stage: e.target.value })}>
            <option value="">All Stages</option>
            {stages.map((s) => <option key={s}>{s}</option>)}
          </select>
          <input aria-label="Search" placeholder="Search by name/reference/phone..." className={filterClass} value={filters.search} onChange={(e) => filter({ search: e.target.value })} />
          <button type="button" className={outlineButton} onClick={() => filter({ stage: '', search: '' })}>Clear</button>
        </div>
      )}
      <DataTable columns={columns} rows={store.items} rowKey={(l) => l.id} loading={store.loading} emptyText={filters.stage || filters.search ? 'No leads match the selected filters.' : 'No leads captured yet.'} />
      <Pager page={page} limit={limit} total={store.total} onPage={setPage} onLimit={(l) => { setLimit(l); setPage(1); }} />
      {dialog?.kind === 'lead' && <LeadDialog lead={dialog.lead} realEstate={realEstate} onClose={() => setDialog(null)} onSaved={() => { setDialog(null); load(); }} />}
      {dialog?.kind === 'email' && <EmailDialog lead={dialog.lead} onClose={() => { setDialog(null); load(); }} />}
      {dialog?.kind === 'import' && <LeadImportDialog onClose={() => setDialog(null)} onImported={() => { setDialog(null); load(); }} />}
    </ListPage>
  );
}
