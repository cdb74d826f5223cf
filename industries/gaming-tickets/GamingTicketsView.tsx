// GamingTicketsView (/admin/gaming-tickets): the sold tickets with their
// countdown and filters, the sell dialog (with a new customer or a new rate
// on the spot) and printing. The view redraws every second and reloads every
// 30 seconds, so the service's own end of a ticket shows within 30 seconds.

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Filter, Plus, Printer, X } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DataTable } from '../../core/widgets/DataTable';
import { fieldClass, labelClass, Modal, ModalButtons, outlineButton, primaryButton } from '../../core/widgets/Modal';
import { AddCustomerDialog } from '../../core/widgets/CustomerPicker';
import { fetchCustomers, type CustomerRecord } from '../../sales/customers/customers-store';
import { currencySymbol, useCurrency } from '../../sales/settings/CurrencyContext';
import { fetchSettings } from '../../sales/settings/settings-store';
import { useTicketBusiness, type TicketBusiness } from './business';
import { amountIn, amountInUSD, countdown, durationText } from './format';
import { RateDialog, rateBody, type RateDraft } from './GamingTicketRatesView';
import { gamingTicketPrinter } from './ticketPrinter';
import { createRate, createTicket, fetchRates, fetchTickets, fetchTicketTemplate, selectTicketsDesk, type TicketFilters } from './tickets-store';
import type { GamingTicket, GamingTicketRate, GamingTicketTemplateConfig } from './types';

export function TicketCountdown({ ticket, now }: { ticket: Pick<GamingTicket, 'status' | 'expiresAt'>; now: number }) {
  const c = countdown(ticket.status, ticket.expiresAt, now);
  return <span className={`font-mono text-sm ${c.ended ? 'text-red-600' : 'text-green-600'}`}>{c.text}</span>;
}

export function printTicket(ticket: GamingTicket, business: TicketBusiness, template: GamingTicketTemplateConfig, businessCurrency: string) {
  gamingTicketPrinter({
    ticket: {
      ticketNumber: ticket.ticketNumber,
      ticketName: ticket.ticketName,
      customerName: ticket.customer?.name ?? null,
      numberOfUsers: ticket.numberOfUsers,
      durationMinutes: ticket.durationMinutes,
      amount: Number(ticket.amount) || 0,
      startTime: ticket.startTime,
      expiresAt: ticket.expiresAt,
    },
    symbol: currencySymbol(ticket.currency || businessCurrency),
    businessName: business.name,
    businessLogoUrl: business.logoUrl,
    businessPhone: business.phone,
    businessEmail: business.email,
    businessAddress: business.address,
    template,
  });
}

function CreateTicketDialog({ onClose, onCreated }: { onClose: () => void; onCreated: (t: GamingTicket) => void }) {
  const dispatch = useAppDispatch();
  const { currency: businessCurrency, rates: exchange } = useCurrency();
  const desk = useAppSelector(selectTicketsDesk);
  const customers = useAppSelector((s) => (s.admin as unknown as { customers: { items: CustomerRecord[] } }).customers.items);
  const rates = desk.gamingTicketRates.items;
  const [search, setSearch] = useState('');
  const [focused, setFocused] = useState(false);
  const [customer, setCustomer] = useState<Pick<CustomerRecord, 'id' | 'name'> | null>(null);
  const [name, setName] = useState('');
  const [users, setUsers] = useState('1');
  const [rateId, setRateId] = useState('');
  const [amount, setAmount] = useState('');
  const [currency, setCurrency] = useState(businessCurrency);
  const [addingCustomer, setAddingCustomer] = useState(false);
  const [addingRate, setAddingRate] = useState(false);
  const [rateBusy, setRateBusy] = useState(false);
  const busy = desk.gamingTickets.actionLoading;
  const key = useRef(`ticket-${Date.now()}-${Math.random().toString(36).slice(2)}`);

  const matches = useMemo(() => {
    const q = search.trim().toLowerCase();
    if (!q) return [];
    return customers.filter((c) => c.name.toLowerCase().includes(q) || (c.phone ?? '').toLowerCase().includes(q)).slice(0, 8);
  }, [customers, search]);

  const choose = (rate: GamingTicketRate | undefined) => {
    setRateId(rate?.id ?? '');
    if (rate) {
      setAmount(String(Number(rate.price)));
      setCurrency(rate.currency || businessCurrency);
    }
  };

  const rate = rates.find((r) => r.id === rateId);
  const create = async () => {
    const value = Number(amount);
    const usd = amountInUSD(value, currency, exchange);
    const parsed = parseInt(users, 10);
    const body = {
      ...(customer ? { customerId: customer.id } : {}),
      ticketName: name.trim(),
      numberOfUsers: Number.isNaN(parsed) ? 1 : parsed,
      rateId,
      amount: value,
      currency,
      ...(usd === undefined ? {} : { amountInUSD: usd }),
    };
    const result = await dispatch(createTicket({ body, key: key.current }));
    if (result.meta.requestStatus === 'rejected' || !result.payload) {
      toast.error('Failed to create ticket');
      return;
    }
    const ticket = result.payload as GamingTicket;
    toast.success(`Ticket ${ticket.ticketNumber} created`);
    onCreated(ticket);
  };

  const addRate = async (d: RateDraft) => {
    setRateBusy(true);
    const body = rateBody(d);
    const result = await dispatch(createRate(body));
    if (result.meta.requestStatus === 'rejected') {
      setRateBusy(false);
      toast.error('Failed to add rate');
      return;
    }
    const list = await dispatch(fetchRates());
    setRateBusy(false);
    const items = list.meta.requestStatus === 'fulfilled' ? (list.payload as GamingTicketRate[]) : [];
    choose(items.find((r) => r.label === body.label && r.durationMinutes === body.durationMinutes));
    toast.success('Rate added');
    setAddingRate(false);
  };

  if (addingCustomer)
    return (
      <AddCustomerDialog
        initialName={search}
        onClose={() => setAddingCustomer(false)}
        onAdded={(c) => {
          setAddingCustomer(false);
          setCustomer({ id: String(c.id), name: c.name });
          setSearch('');
          void dispatch(fetchCustomers({ page: 1, limit: 200 }));
        }}
      />
    );
  if (addingRate)
    return <RateDialog title="Add New Duration / Rate" editing={null} withActive={false} busy={rateBusy} confirm="Add Rate" onClose={() => setAddingRate(false)} onSave={(d) => void addRate(d)} />;

  const active = rates.filter((r) => r.isActive);
  return (
    <Modal
      title=" Create Gaming Ticket"
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void create()} disabled={busy || !name.trim() || !rateId || amount === ''} confirm={busy ? 'Creating...' : 'Create Ticket'} />}
    >
      <div className="space-y-4">
        <div>
          <span className={labelClass}>Customer (optional)</span>
          {customer ? (
            <div className="flex items-center justify-between rounded-md border border-blue-200 bg-blue-50 px-3 py-2 text-sm">
              <span>{customer.name}</span>
              <button type="button" aria-label="Clear customer" onClick={() => setCustomer(null)}>
                <X className="h-4 w-4" />
              </button>
            </div>
          ) : (
            <div className="flex gap-2">
              <div className="relative flex-1">
                <input
                  className={fieldClass}
                  placeholder="Search customer by name/phone, or leave blank for walk-in"
                  value={search}
                  onChange={(e) => setSearch(e.target.value)}
                  onFocus={() => setFocused(true)}
                  onBlur={() => setTimeout(() => setFocused(false), 150)}
                />
                {focused && matches.length > 0 && (
                  <ul className="absolute z-10 mt-1 w-full rounded-md border bg-white shadow dark:bg-gray-800">
                    {matches.map((c) => (
                      <li key={c.id}>
                        <button type="button" className="w-full px-3 py-2 text-left text-sm hover:bg-gray-100" onMouseDown={() => setCustomer(c)}>
                          {c.phone ? `${c.name} — ${c.phone}` : c.name}
                        </button>
                      </li>
                    ))}
                  </ul>
                )}
              </div>
              <button type="button" className={outlineButton} onClick={() => setAddingCustomer(true)}>
                Add new customer
              </button>
            </div>
          )}
        </div>
        <div>
          <label htmlFor="ticket-name" className={labelClass}>Ticket Name *</label>
          <input id="ticket-name" className={fieldClass} placeholder="e.g. Birthday Party" value={name} onChange={(e) => setName(e.target.value)} />
        </div>
        <div>
          <label htmlFor="ticket-users" className={labelClass}>Number of Users</label>
          <input id="ticket-users" type="number" min={1} className={fieldClass} value={users} onChange={(e) => setUsers(e.target.value)} />
        </div>
        <div>
          <div className="flex items-center justify-between">
            <label htmlFor="ticket-rate" className={labelClass}>Duration *</label>
            <button type="button" className="text-sm text-blue-600" onClick={() => setAddingRate(true)}>
               Add new
            </button>
          </div>
          <select id="ticket-rate" className={fieldClass} value={rateId} onChange={(e) => choose(rates.find((r) => r.id === e.target.value))}>
            <option value="">Select duration</option>
            {active.map((r) => (
              <option key={r.id} value={r.id}>
                {r.label}
              </option>
            ))}
          </select>
          {rates.length === 0 && <p className="mt-1 text-xs text-gray-500">No rates configured yet — add one above, or in Settings → Gaming Ticket Rates.</p>}
        </div>
        <div>
          <label htmlFor="ticket-amount" className={labelClass}>Amount *</label>
          <div className="relative">
            <span className="absolute left-3 top-2 text-sm text-gray-500">{currencySymbol(currency)}</span>
            <input id="ticket-amount" type="number" min={0} step={0.01} className={`${fieldClass} pl-10`} value={amount} onChange={(e) => setAmount(e.target.value)} />
          </div>
          <p className="mt-1 text-xs text-gray-500">Currency is set by the selected duration's rate — configure it in Settings → Gaming Ticket Rates.</p>
        </div>
        {rate && <p className="rounded-md bg-blue-50 p-2 text-sm text-blue-700">{`Session will run for ${durationText(rate.durationMinutes)} from the moment the ticket is created.`}</p>}
      </div>
    </Modal>
  );
}

export default function GamingTicketsView() {
  const dispatch = useAppDispatch();
  const { currency } = useCurrency();
  const desk = useAppSelector(selectTicketsDesk);
  const business = useTicketBusiness();
  const template = desk.gamingTicketTemplate.config;
  const [showFilters, setShowFilters] = useState(false);
  const [filters, setFilters] = useState<TicketFilters>({});
  const [creating, setCreating] = useState(false);
  const [now, setNow] = useState(() => Date.now());
  const filterSet = Boolean(filters.status || filters.dateFrom || filters.dateTo || filters.search);

  const load = useCallback(() => void dispatch(fetchTickets(filters)), [dispatch, filters]);

  useEffect(() => {
    void dispatch(fetchRates());
    void dispatch(fetchCustomers({ page: 1, limit: 200 }));
    void dispatch(fetchSettings());
    void dispatch(fetchTicketTemplate());
  }, [dispatch]);
  useEffect(() => {
    load();
    const reload = setInterval(load, 30_000);
    return () => clearInterval(reload);
  }, [load]);
  useEffect(() => {
    const tick = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(tick);
  }, []);

  const tickets = desk.gamingTickets.items;
  return (
    <div className="space-y-6 p-6">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-2xl font-bold">Gaming Tickets</h1>
          <p className="text-sm text-gray-500">Create time-based gaming tickets for customers — status auto-updates when time runs out</p>
        </div>
        <div className="flex gap-2">
          <button type="button" className={outlineButton} onClick={() => setShowFilters((v) => !v)}>
            <Filter className="h-4 w-4" /> Filter
          </button>
          <button type="button" className={primaryButton} onClick={() => setCreating(true)}>
            <Plus className="h-4 w-4" /> Create Ticket
          </button>
        </div>
      </div>
      {showFilters && (
        <div className="flex flex-wrap items-end gap-2">
          <select aria-label="Status" className={`${fieldClass} w-40`} value={filters.status ?? ''} onChange={(e) => setFilters({ ...filters, status: e.target.value })}>
            <option value="">All Statuses</option>
            <option value="Active">Active</option>
            <option value="Ended">Ended</option>
          </select>
          <input aria-label="From date" type="date" className={`${fieldClass} w-40`} value={filters.dateFrom ?? ''} onChange={(e) => setFilters({ ...filters, dateFrom: e.target.value })} />
          <input aria-label="To date" type="date" className={`${fieldClass} w-40`} value={filters.dateTo ?? ''} onChange={(e) => setFilters({ ...filters, dateTo: e.target.value })} />
          <input aria-label="Search" className={`${fieldClass} w-64`} placeholder="Search by ticket/customer name..." value={filters.search ?? ''} onChange={(e) => setFilters({ ...filters, search: e.target.value })} />
          {filterSet && (
            <button type="button" className={outlineButton} onClick={() => setFilters({})}>
              Clear
            </button>
          )}
        </div>
      )}
      <DataTable
        rows={tickets}
        rowKey={(t) => t.id}
        loading={desk.gamingTickets.loading && tickets.length === 0}
        emptyText={filterSet ? 'No tickets match the selected filters.' : 'No gaming tickets created yet.'}
        columns={[
          { header: 'Ticket #', cell: (t) => <span className="font-mono">{t.ticketNumber}</span> },
          { header: 'Ticket Name', cell: (t) => t.ticketName },
          { header: 'Customer', cell: (t) => t.customer?.name || 'Walk-in' },
          { header: 'Users', cell: (t) => t.numberOfUsers },
          { header: 'Duration', cell: (t) => durationText(t.durationMinutes) },
          { header: 'Amount', cell: (t) => amountIn(t.currency || currency, t.amount) },
          { header: 'Time Left', cell: (t) => <TicketCountdown ticket={t} now={now} /> },
          {
            header: 'Actions',
            cell: (t) => (
              <button type="button" aria-label={`Print ${t.ticketNumber}`} className="rounded p-1 hover:bg-gray-100" onClick={() => printTicket(t, business, template, currency)}>
                <Printer className="h-4 w-4" />
              </button>
            ),
          },
        ]}
      />
      {creating && (
        <CreateTicketDialog
          onClose={() => setCreating(false)}
          onCreated={(ticket) => {
            setCreating(false);
            load();
            printTicket(ticket, business, template, currency);
          }}
        />
      )}
    </div>
  );
}
