// TicketsView ("/admin/tickets"): the repair tickets page by page with a
// server search and status filter, a priority filter on the loaded page,
// CSV export, and the detail dialog with status changes, payments,
// assignment, deletion and the printed ticket.

import { useCallback, useEffect, useMemo, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { Download, Plus } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { AccessDeniedPanel } from '../../core/portals/guards';
import { permits } from '../../core/portals/permission-codes';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { CsvExport } from '../../core/widgets/CsvExport';
import { SearchInput } from '../../core/widgets/SearchInput';
import { TablePagination } from '../../core/widgets/TablePagination';
import { fetchInvoiceTemplate, type InvoiceTemplateConfig } from '../../sales/documents';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { fetchSettings, type SettingsRoot } from '../../sales/settings/settings-store';
import { isRecord } from '../../core/storage/keys';
import { printTicket } from './ticketPrinter';
import { TicketDetailDialog } from './TicketDetailDialog';
import {
  deleteTicket,
  fetchTicketDetail,
  fetchTicketStaff,
  fetchTickets,
  fetchTicketStatuses,
  setSelectedTicket,
  updateTicket,
  type TicketChanges,
  type TicketsRoot,
} from './tickets-store';
import { collectedAdvance, num, PriorityClasses, Priorities, statusNames, TicketsCsvHeader, ticketsCsvRows, type RepairTicket } from './types';
import { outlineButton, primaryButton, StatusBadge } from './ui';
import { filterClass } from '../../core/widgets/ListPage';

const PAGE_SIZE = 20;

type Root = TicketsRoot & SettingsRoot & { auth: { user: { role: string; permissionCodes: string[] } | null } };

export function useTicketPrinting() {
  const { symbol, invoiceTerms } = useCurrency();
  const settings = useAppSelector((state) => (state as unknown as SettingsRoot).admin.settings?.settings ?? null);
  const template = useAppSelector((state) => {
    const store: unknown = (state.admin as Record<string, unknown>).invoiceTemplate;
    return isRecord(store) && isRecord(store.config) ? (store.config as InvoiceTemplateConfig) : null;
  });
  return useCallback(
    (ticket: RepairTicket) =>
      printTicket({
        ticket,
        businessName: settings?.name || 'My Business',
        businessPhone: settings?.phone,
        businessEmail: settings?.email,
        businessAddress: settings?.address,
        symbol,
        invoiceTerms: invoiceTerms || settings?.invoiceTerms || '',
        template,
      }),
    [settings, symbol, invoiceTerms, template],
  );
}

export default function TicketsView() {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const { fmt } = useCurrency();
  const user = useAppSelector((state) => state.auth.user);
  const tickets = useAppSelector((state) => (state as unknown as Root).admin.adminTickets);
  const statuses = useAppSelector((state) => (state as unknown as Root).admin.ticketStatuses.items);
  const settingsLoaded = useAppSelector((state) => Boolean((state as unknown as SettingsRoot).admin.settings?.settings));
  const print = useTicketPrinting();

  const allowed = permits(user?.permissionCodes, 'create_tickets');
  const role = user?.role ?? '';
  const mayManage = role === 'admin' || role === 'staff';
  const technician = role === 'technician';

  const [page, setPage] = useState(1);
  const [status, setStatus] = useState('all');
  const [search, setSearch] = useState('');
  const [priority, setPriority] = useState('all');
  const [open, setOpen] = useState(false);

  useEffect(() => {
    if (!allowed) return;
    void dispatch(fetchTicketStatuses());
    if (mayManage) void dispatch(fetchTicketStaff());
    if (!settingsLoaded) void dispatch(fetchSettings());
    void dispatch(fetchInvoiceTemplate());
    // Reference data load once when the view opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [allowed]);

  const reload = useCallback(() => dispatch(fetchTickets({ page, limit: PAGE_SIZE, status, search })), [dispatch, page, status, search]);
  useEffect(() => {
    if (allowed) void reload();
  }, [allowed, reload]);

  const shown = useMemo(
    () => (priority === 'all' ? tickets.items : tickets.items.filter((t) => t.priority === priority)),
    [tickets.items, priority],
  );
  const choices = statusNames(statuses);

  if (!allowed) return <AccessDeniedPanel />;

  const first = (page - 1) * PAGE_SIZE + 1;
  const last = Math.min(first - 1 + PAGE_SIZE, tickets.total);
  const selected = tickets.selectedTicket;

  const openTicket = (ticket: RepairTicket) => {
    dispatch(setSelectedTicket(ticket));
    setOpen(true);
    void dispatch(fetchTicketDetail(ticket.id));
  };

  // Status changes show the service's reason; the other changes a fixed text.
  const change = async (changes: TicketChanges, failure: string, useReply = false): Promise<boolean> => {
    const result = await dispatch(updateTicket(changes));
    if (updateTicket.rejected.match(result)) {
      const reply = result.payload;
      toast.error(useReply && reply && reply !== 'Failed to update ticket' ? reply : failure);
      return false;
    }
    void reload();
    return true;
  };

  const remove = async () => {
    if (!selected) return;
    const result = await dispatch(deleteTicket(selected.id));
    if (deleteTicket.rejected.match(result)) {
      toast.error('Failed to delete ticket');
      return;
    }
    toast.success('Ticket deleted');
    setOpen(false);
    void reload();
  };

  return (
    <div className="space-y-5 p-6">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-2xl font-bold text-gray-900 dark:text-gray-100">{technician ? 'My Assigned Tickets' : 'Repair Tickets'}</h1>
          <p className="text-sm text-gray-500">Manage repair and service tickets</p>
        </div>
        <button type="button" className={primaryButton} onClick={() => navigate('/admin/tickets/new')}>
          <Plus className="h-4 w-4" /> New Ticket
        </button>
      </div>

      <div className="flex flex-wrap items-center gap-3">
        <SearchInput
          className="min-w-64 flex-1"
          placeholder="Search by ticket #, customer, or device..."
          aria-label="Search tickets"
          onSearch={(text) => {
            setSearch(text);
            setPage(1);
          }}
        />
        <select
          aria-label="Status filter"
          className={filterClass}
          value={status}
          onChange={(e) => {
            setStatus(e.target.value);
            setPage(1);
          }}
        >
          <option value="all">All Status</option>
          {choices.map((name) => (
            <option key={name} value={name}>
              {name}
            </option>
          ))}
        </select>
        <select aria-label="Priority filter" className={filterClass} value={priority} onChange={(e) => setPriority(e.target.value)}>
          <option value="all">All Priority</option>
          {[...Priorities].reverse().map((p) => (
            <option key={p} value={p}>
              {p}
            </option>
          ))}
        </select>
        <button type="button" className={outlineButton} onClick={() => CsvExport('tickets', TicketsCsvHeader, ticketsCsvRows(tickets.items))}>
          <Download className="h-4 w-4" /> Export
        </button>
      </div>

      {tickets.total > 0 && (
        <p className="text-sm text-gray-500">
          Showing {first}–{last} of {tickets.total} tickets
        </p>
      )}

      {tickets.loading && tickets.items.length === 0 ? (
        <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-3" aria-busy="true">
          {Array.from({ length: 6 }, (_, i) => (
            <div key={i} data-placeholder className="h-36 animate-pulse rounded-xl bg-gray-200 dark:bg-gray-700" />
          ))}
        </div>
      ) : shown.length === 0 ? (
        <p className="py-12 text-center text-gray-500">No tickets found</p>
      ) : (
        <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-3">
          {shown.map((t) => (
            <button
              key={t.id}
              type="button"
              data-ticket={t.ticketNumber}
              onClick={() => openTicket(t)}
              className="rounded-xl border border-gray-200 bg-white p-4 text-left shadow-sm hover:shadow-md dark:border-gray-700 dark:bg-gray-900"
            >
              <div className="flex items-center justify-between gap-2">
                <span className="font-semibold text-gray-900 dark:text-gray-100">{t.ticketNumber}</span>
                <StatusBadge name={t.status} statuses={statuses} />
              </div>
              <div className="mt-1 text-sm text-gray-700 dark:text-gray-300">{t.customerName}</div>
              {t.deviceType && <div className="text-xs text-gray-500">{t.deviceType}</div>}
              <div className="mt-1 truncate text-sm text-gray-600 dark:text-gray-400">{t.issue}</div>
              <div className="mt-3 flex items-center justify-between text-sm">
                <span className="font-medium">{fmt(num(t.estimatedCost))}</span>
                <span>
                  Priority <span className={`font-medium ${PriorityClasses[t.priority] ?? ''}`}>{t.priority}</span>
                </span>
              </div>
              {t.expectedCompletion && <div className="mt-1 text-xs text-gray-500">Due Date {t.expectedCompletion.slice(0, 10)}</div>}
            </button>
          ))}
        </div>
      )}

      <TablePagination page={page} totalPages={Math.max(1, Math.ceil(tickets.total / PAGE_SIZE))} onPageChange={setPage} />

      {open && selected && (
        <TicketDetailDialog
          ticket={selected}
          detailLoading={tickets.detailLoading}
          busy={tickets.actionLoading}
          statuses={statuses}
          statusChoices={choices}
          staff={tickets.staffList}
          mayManage={mayManage}
          mayDelete={!technician}
          onClose={() => setOpen(false)}
          onStatus={(next) => void change({ id: selected.id, status: next }, 'Failed to update status', true)}
          onCollect={(amount) => change({ id: selected.id, advancePayment: collectedAdvance(selected, amount) }, 'Failed to collect payment')}
          onMarkPaid={() => void change({ id: selected.id, advancePayment: num(selected.estimatedCost) }, 'Failed to update payment')}
          onAssign={(userId) => void change({ id: selected.id, assignedUserId: userId }, 'Failed to assign staff')}
          onDelete={() => void remove()}
          onPrint={() => print(selected)}
        />
      )}
    </div>
  );
}
