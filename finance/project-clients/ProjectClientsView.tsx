// ProjectClientsView ("/admin/project-clients"): the business's project
// clients with their portal access, the invoice summary in a chosen
// currency, and each client's invoices in a side panel.

import { RowActionsMenu } from '../../core/widgets/RowActionsMenu';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { Lock } from 'lucide-react';
import { ApiTransport } from '../../core/api/transport';
import { toast } from '../../core/feedback/toast';
import { PermissionGuard } from '../../core/portals/guards';
import { isRecord } from '../../core/storage/keys';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { Field, ListPage, filterClass } from '../../core/widgets/ListPage';
import { Modal, fieldClass, outlineButton, primaryButton } from '../../core/widgets/Modal';
import { PhoneInput, isPhoneValid } from '../../core/widgets/PhoneInput';
import { fetchInvoiceTemplate, type InvoiceTemplateConfig } from '../../sales/documents';
import { CurrencySymbolTable, useCurrency } from '../../sales/settings/CurrencyContext';
import { fetchSettings } from '../../sales/settings/settings-store';
import { CurrencyCodes } from '../expenses/types';
import { fetchProjects } from '../projects/projects-store';
import { ClientInvoicesPanel, type PanelBusiness } from './ClientInvoicesPanel';
import { fetchInvoiceSummary, num, summaryFigure, summaryText, type ClientInvoiceSummary } from './invoices';
import { clientBody, clientUpdateBody, projectClientOperations, type ProjectClient, type ProjectClientBody } from './project-clients-store';

interface PortalState {
  hasPortalAccess: boolean;
  email: string | null;
}

const emptyDraft: ProjectClientBody = { name: '', company: '', contactPerson: '', phone: '', email: '', notes: '' };

/** Whether the signed-in user holds `code`: listed in its codes, or the owner with an open list (as the service decides). */
export function holdsCode(codes: readonly string[], role: string | undefined, code: string): boolean {
  return codes.includes(code) || (codes.length === 0 && role === 'admin');
}

function ClientMenu({
  client,
  portal,
  canInvoice,
  canPortal,
  onInvoices,
  onPortal,
  onEdit,
  onDelete,
}: {
  client: ProjectClient;
  portal: PortalState | undefined;
  canInvoice: boolean;
  canPortal: boolean;
  onInvoices: () => void;
  onPortal: () => void;
  onEdit: () => void;
  onDelete: () => void;
}) {
  return (
    <RowActionsMenu
      name={client.name}
      width="w-44"
      actions={[
        canInvoice && { label: 'Invoices', run: onInvoices },
        canPortal
          ? { label: portal?.hasPortalAccess ? 'Revoke Portal' : 'Portal Access', run: onPortal, danger: portal?.hasPortalAccess }
          : { label: 'Portal Access', disabled: true, icon: <Lock aria-hidden className="h-3.5 w-3.5" /> },
        { label: 'Edit', run: onEdit },
        { label: 'Delete', run: onDelete, danger: true },
      ]}
    />
  );
}

function SummaryCard({ label, value, tone }: { label: string; value: string; tone: string }) {
  return (
    <div className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
      <p className="text-sm text-gray-500">{label}</p>
      <p className={`mt-1 text-2xl font-semibold ${tone}`}>{value}</p>
    </div>
  );
}

function ProjectClientsPage() {
  const dispatch = useAppDispatch();
  const { currency: businessCurrency, symbol: businessSymbol, rates } = useCurrency();
  const { items, loading, actionLoading } = useAppSelector((s) => s.admin.projectClients);
  const user = useAppSelector((s) => s.auth.user);
  const codes = useMemo(() => user?.permissionCodes ?? [], [user]);
  const canInvoice = holdsCode(codes, user?.role, 'client_invoice');
  const canPortal = holdsCode(codes, user?.role, 'access_client_portal');
  const canProjects = codes.length === 0 || codes.includes('manage_projects');
  const projects = useAppSelector((s) => s.admin.projects.items);
  const template = useAppSelector((s) => (s.admin as { invoiceTemplate?: { config?: InvoiceTemplateConfig } }).invoiceTemplate?.config ?? null);
  const settings = useAppSelector((s) => (s.admin as { settings?: { settings?: unknown } }).settings?.settings);

  const [display, setDisplay] = useState(businessCurrency);
  useEffect(() => setDisplay(businessCurrency), [businessCurrency]);
  const [summary, setSummary] = useState<ClientInvoiceSummary | null>(null);
  const [portals, setPortals] = useState<Record<string, PortalState>>({});
  const [draft, setDraft] = useState<{ id: string | null; body: ProjectClientBody; original: ProjectClient | null } | null>(null);
  const [formError, setFormError] = useState('');
  const [removing, setRemoving] = useState<ProjectClient | null>(null);
  const [removeError, setRemoveError] = useState('');
  const [granting, setGranting] = useState<ProjectClient | null>(null);
  const [grantError, setGrantError] = useState('');
  const [revoking, setRevoking] = useState<ProjectClient | null>(null);
  const [revokeError, setRevokeError] = useState('');
  const [portalBusy, setPortalBusy] = useState(false);
  const [open, setOpen] = useState<ProjectClient | null>(null);

  const loadClients = useCallback(() => void dispatch(projectClientOperations.fetch()), [dispatch]);
  const loadSummary = useCallback(() => {
    if (!canInvoice) return;
    void dispatch(fetchInvoiceSummary()).then((r) => {
      if (fetchInvoiceSummary.fulfilled.match(r)) setSummary(r.payload);
    });
  }, [dispatch, canInvoice]);

  useEffect(() => {
    loadClients();
    void dispatch(fetchInvoiceTemplate());
    void dispatch(fetchSettings());
    loadSummary();
    if (canProjects) void dispatch(fetchProjects());
  }, [dispatch, loadClients, loadSummary, canProjects]);

  useEffect(() => {
    if (!canPortal) return;
    let live = true;
    for (const c of items)
      void ApiTransport(`/admin/project-clients/${encodeURIComponent(c.id)}/portal-status`)
        .then(async (r) => (r.ok ? ((await r.json()) as unknown) : null))
        .then((body) => {
          if (!live || !isRecord(body) || !isRecord(body.data)) return;
          const data = body.data;
          setPortals((all) => ({ ...all, [c.id]: { hasPortalAccess: data.hasPortalAccess === true, email: typeof data.email === 'string' ? data.email : null } }));
        })
        .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [items, canPortal]);

  const business: PanelBusiness = useMemo(() => {
    const s = isRecord(settings) ? settings : {};
    const text = (v: unknown) => (typeof v === 'string' && v.trim() ? v.trim() : null);
    return {
      name: text(s.name) ?? 'Business',
      logoUrl: text(s.logoUrl),
      currency: businessCurrency,
      symbol: businessSymbol,
      defaultTax: num(s.taxRate),
      template,
    };
  }, [settings, businessCurrency, businessSymbol, template]);

  const figure = (field: 'earning' | 'paid' | 'pending') => summaryText(summaryFigure(summary, field, display, businessCurrency, rates), display);
  const companyEarning = projects.reduce((t, p) => t + num(p.companyEarning), 0) * (display === 'USD' ? 1 : (rates?.[display] ?? 1));

  const save = async () => {
    if (!draft) return;
    if (!isPhoneValid(draft.body.phone)) {
      toast.error('Please enter a valid phone number');
      return;
    }
    const result = draft.id && draft.original
      ? await dispatch(projectClientOperations.update({ id: draft.id, body: clientUpdateBody(draft.body, draft.original) }))
      : await dispatch(projectClientOperations.create(clientBody(draft.body)));
    if (result.meta.requestStatus === 'rejected') {
      const text = (result.payload as string) || 'Failed to save';
      setFormError(text);
      toast.error(text);
      return;
    }
    toast.success(draft.id ? 'Client updated' : 'Client created');
    setDraft(null);
    loadClients();
  };

  const removeClient = async () => {
    if (!removing) return;
    setRemoveError('');
    const result = await dispatch(projectClientOperations.remove(removing.id));
    if (projectClientOperations.remove.fulfilled.match(result)) {
      toast.success('Client deleted');
      setRemoving(null);
      loadClients();
    } else setRemoveError(result.payload ?? 'Failed to delete');
  };

  const loginEmail = (c: ProjectClient) => portals[c.id]?.email ?? c.email ?? '';
  const grant = async () => {
    if (!granting) return;
    const email = loginEmail(granting);
    setPortalBusy(true);
    setGrantError('');
    const r = await ApiTransport(`/admin/project-clients/${encodeURIComponent(granting.id)}/portal-access`, { method: 'POST', body: JSON.stringify({ email }) }).catch(() => null);
    const body: unknown = r ? await r.json().catch(() => null) : null;
    setPortalBusy(false);
    if (r?.ok) {
      const data = isRecord(body) && isRecord(body.data) ? body.data : {};
      setPortals((all) => ({ ...all, [granting.id]: { hasPortalAccess: true, email: typeof data.email === 'string' ? data.email : email } }));
      toast.success('Portal access granted — welcome email sent');
      setGranting(null);
    } else {
      const message = isRecord(body) && typeof body.message === 'string' ? body.message : '';
      setGrantError(message || 'Failed to grant portal access');
      toast.error('Failed to grant portal access');
    }
  };
  const revoke = async () => {
    if (!revoking) return;
    setPortalBusy(true);
    setRevokeError('');
    const r = await ApiTransport(`/admin/project-clients/${encodeURIComponent(revoking.id)}/portal-access`, { method: 'DELETE' }).catch(() => null);
    setPortalBusy(false);
    if (r?.ok) {
      setPortals((all) => ({ ...all, [revoking.id]: { hasPortalAccess: false, email: null } }));
      toast.success('Portal access revoked');
      setRevoking(null);
    } else {
      setRevokeError('Failed to revoke');
      toast.error('Failed to revoke');
    }
  };

  const edit = (c: ProjectClient) => {
    setFormError('');
    setDraft({
      id: c.id,
      original: c,
      body: { name: c.name, company: c.company ?? '', contactPerson: c.contactPerson ?? '', phone: c.phone ?? '', email: c.email ?? '', notes: c.notes ?? '' },
    });
  };
  const add = () => {
    setFormError('');
    setDraft({ id: null, original: null, body: { ...emptyDraft } });
  };
  const setBody = (patch: Partial<ProjectClientBody>) => setDraft((d) => (d ? { ...d, body: { ...d.body, ...patch } } : d));

  return (
    <ListPage
      title="Clients"
      subtitle="Manage your project clients and their portal access"
      addLabel="Add Client"
      onAdd={add}
      actions={
        canInvoice ? (
          <label className="flex items-center gap-2 text-sm">
            Display in
            <select className={filterClass} value={display} onChange={(e) => setDisplay(e.target.value)}>
              {[businessCurrency, ...CurrencyCodes.filter((c) => c !== businessCurrency)].map((c) => (
                <option key={c} value={c}>
                  {c} — {CurrencySymbolTable[c] ?? c}
                </option>
              ))}
            </select>
          </label>
        ) : null
      }
    >
      {canInvoice && summary && (
        <div className={`grid grid-cols-1 gap-3 ${canProjects ? 'md:grid-cols-4' : 'md:grid-cols-3'}`}>
          <SummaryCard label="Total Invoice" value={figure('earning')} tone="text-gray-900 dark:text-gray-100" />
          {canProjects && <SummaryCard label="Company Earning" value={summaryText(companyEarning, display)} tone="text-purple-700" />}
          <SummaryCard label="Total Invoice Paid" value={figure('paid')} tone="text-green-700" />
          <SummaryCard label="Pending Invoice" value={figure('pending')} tone="text-amber-700" />
        </div>
      )}

      {loading && items.length === 0 ? (
        <div className="space-y-2">
          {[0, 1, 2, 3].map((n) => (
            <div key={n} data-testid="placeholder-row" className="h-16 animate-pulse rounded-xl bg-gray-100 dark:bg-gray-800" />
          ))}
        </div>
      ) : items.length === 0 ? (
        <div className="rounded-xl border border-dashed border-gray-300 p-8 text-center text-sm text-gray-500">
          <p>No clients yet. Add your first project client.</p>
          <button type="button" className={`${primaryButton} mt-3`} onClick={add}>
            Add Client
          </button>
        </div>
      ) : (
        <ul className="divide-y rounded-xl border border-gray-200 bg-white dark:divide-gray-700 dark:border-gray-700 dark:bg-gray-900">
          {items.map((c) => (
            <li key={c.id} aria-label={c.name} className="flex items-center gap-3 px-4 py-3">
              <span aria-hidden className="flex h-10 w-10 shrink-0 items-center justify-center rounded-full bg-blue-100 font-semibold text-blue-700">
                {c.name.trim().charAt(0).toUpperCase()}
              </span>
              <div className="min-w-0 flex-1">
                <p className="flex items-center gap-2 font-medium">
                  {c.name}
                  {portals[c.id]?.hasPortalAccess && <span className="rounded-full bg-green-100 px-2 py-0.5 text-xs text-green-700">Portal</span>}
                </p>
                <p className="truncate text-xs text-gray-500">{[c.company, c.contactPerson, c.phone, c.email].filter(Boolean).join(' · ')}</p>
              </div>
              <ClientMenu
                client={c}
                portal={portals[c.id]}
                canInvoice={canInvoice}
                canPortal={canPortal}
                onInvoices={() => setOpen(c)}
                onPortal={() => {
                  if (portals[c.id]?.hasPortalAccess) {
                    setRevokeError('');
                    setRevoking(c);
                  } else {
                    setGrantError('');
                    setGranting(c);
                  }
                }}
                onEdit={() => edit(c)}
                onDelete={() => {
                  setRemoveError('');
                  setRemoving(c);
                }}
              />
            </li>
          ))}
        </ul>
      )}

      {draft && (
        <Modal
          title={draft.id ? 'Edit Client' : 'Add Client'}
          onClose={() => setDraft(null)}
          footer={
            <>
              <button type="button" className={outlineButton} onClick={() => setDraft(null)}>
                Cancel
              </button>
              <button type="button" className={primaryButton} disabled={!draft.body.name.trim() || !isPhoneValid(draft.body.phone) || actionLoading} onClick={() => void save()}>
                {actionLoading ? 'Saving...' : draft.id ? 'Update' : 'Create'}
              </button>
            </>
          }
        >
          <div className="space-y-3">
            <Field label="Client Name *">{(id) => <input id={id} className={fieldClass} placeholder="e.g. ABC Retail Ltd" value={draft.body.name} onChange={(e) => setBody({ name: e.target.value })} />}</Field>
            <Field label="Company">{(id) => <input id={id} className={fieldClass} placeholder="Company or brand name" value={draft.body.company} onChange={(e) => setBody({ company: e.target.value })} />}</Field>
            <Field label="Contact Person">{(id) => <input id={id} className={fieldClass} placeholder="Primary contact name" value={draft.body.contactPerson} onChange={(e) => setBody({ contactPerson: e.target.value })} />}</Field>
            <div className="grid gap-3 sm:grid-cols-2">
              <Field label="Phone">{(id) => <PhoneInput id={id} placeholder="+92 300 0000000" value={draft.body.phone ?? ''} onChange={(phone) => setBody({ phone })} />}</Field>
              <Field label="Email">{(id) => <input id={id} type="email" className={fieldClass} placeholder="client@example.com" value={draft.body.email} onChange={(e) => setBody({ email: e.target.value })} />}</Field>
            </div>
            <Field label="Notes">{(id) => <textarea id={id} rows={2} className={fieldClass} placeholder="Optional notes about this client" value={draft.body.notes} onChange={(e) => setBody({ notes: e.target.value })} />}</Field>
            {formError && (
              <p role="alert" className="text-sm text-red-600">
                {formError}
              </p>
            )}
          </div>
        </Modal>
      )}

      <DeleteDialog
        open={removing !== null}
        onOpenChange={(o) => !o && setRemoving(null)}
        loading={actionLoading}
        title="Delete Client"
        description={
          <>
            Delete &quot;{removing?.name}&quot;? Their linked projects will remain but will show no client.
            {removeError && (
              <span role="alert" className="mt-2 block text-red-600">
                {removeError}
              </span>
            )}
          </>
        }
        onConfirm={() => void removeClient()}
      />

      {granting && (
        <Modal
          title="Grant Portal Access"
          onClose={() => !portalBusy && setGranting(null)}
          footer={
            <>
              <button type="button" className={outlineButton} disabled={portalBusy} onClick={() => setGranting(null)}>
                Cancel
              </button>
              <button type="button" className={primaryButton} disabled={portalBusy || !loginEmail(granting)} onClick={() => void grant()}>
                {portalBusy ? 'Saving...' : 'Grant Access & Send Email'}
              </button>
            </>
          }
        >
          <div className="space-y-3 text-sm">
            <p className="text-gray-600">Give {granting.name} a portal login. A welcome email with a one-time link will be sent, where they set their own password.</p>
            <Field label="Login Email">{(id) => <input id={id} readOnly className={`${fieldClass} bg-gray-50`} value={loginEmail(granting)} />}</Field>
            {!loginEmail(granting) && <p className="text-xs text-gray-500">This client has no email on file — add one to give portal access.</p>}
            <p className="text-xs text-gray-500">The link works once and expires after 72 hours; the client can change the password from their profile after login.</p>
            {grantError && (
              <p role="alert" className="text-red-600">
                {grantError}
              </p>
            )}
          </div>
        </Modal>
      )}

      <DeleteDialog
        open={revoking !== null}
        onOpenChange={(o) => !o && !portalBusy && setRevoking(null)}
        loading={portalBusy}
        title="Revoke Portal Access"
        confirmLabel="Revoke"
        description={
          <>
            Remove portal access for {revoking?.name}? They will no longer be able to log in.
            {revokeError && (
              <span role="alert" className="mt-2 block text-red-600">
                {revokeError}
              </span>
            )}
          </>
        }
        onConfirm={() => void revoke()}
      />

      {open && (
        <ClientInvoicesPanel
          client={open}
          business={business}
          onClose={() => setOpen(null)}
          onChanged={loadSummary}
        />
      )}
    </ListPage>
  );
}

export default function ProjectClientsView() {
  return (
    <PermissionGuard codes="manage_clients">
      <ProjectClientsPage />
    </PermissionGuard>
  );
}
