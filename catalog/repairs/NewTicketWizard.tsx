// NewTicketWizard ("/admin/tickets/new"): books a device in for repair in
// four steps (customer; device and specifications; issue, parts and charges;
// pricing, assignment, warranty and tax) and creates the ticket with one
// request, then returns to the tickets view.

import { useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useNavigate } from 'react-router-dom';
import { ArrowLeft, Check, Plus, Trash2, X } from 'lucide-react';
import { ApiTransport } from '../../core/api/transport';
import { readList } from '../../core/api/envelope';
import { useCloseOnOutsidePress } from '../../core/branch/outside-press';
import { toast } from '../../core/feedback/toast';
import { AccessDeniedPanel } from '../../core/portals/guards';
import { permits } from '../../core/portals/permission-codes';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { isPhoneValid, PhoneInput } from '../../core/widgets/PhoneInput';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { vendorSuggestionsEnabled } from '../../sales/settings/preferences';
import { VendorSuggestionDrawer } from '../../sales/pos/VendorSuggestionDrawer';
import { buildCategoryTree, type CategoryNode } from '../products/category-tree';
import {
  clearDevices,
  createRepairTicket,
  createTicketCustomer,
  createTicketTax,
  fetchManufacturerDevices,
  fetchTicketReference,
  type NewTicketRoot,
  type QuickCustomer,
} from './new-ticket-store';
import { PatternLockPad } from './PatternLockPad';
import { fieldClass, labelClass, Modal, outlineButton, primaryButton } from './ui';
import { num, Priorities, type Priority } from './types';
import {
  addPart,
  canCreate,
  canLeaveStep1,
  canLeaveStep3,
  chosenChargesTotal,
  createBody,
  emptyExtras,
  emptyWizardForm,
  linesTotal,
  parsedOrZero,
  prefilledEstimate,
  taxAmount,
  type WarrantyUnit,
  type WizardExtras,
  type WizardForm,
} from './wizard';

export const CUSTOMER_SEARCH_DELAY_MS = 300;
export const PART_SEARCH_DELAY_MS = 500;

const Steps = [
  { title: 'Customer', hint: 'Who is this ticket for?' },
  { title: 'Device & Specs', hint: 'Device details and specifications' },
  { title: 'Issue & Parts', hint: 'Problem description, parts, and charges' },
  { title: 'Pricing & Assign', hint: 'Costs, assignment, warranty, and tax' },
];

interface ProductHit {
  id: string;
  name: string;
  sku?: string | null;
  price: number | string;
}

function Section({ title, children }: { title: string; children: React.ReactNode }) {
  return (
    <section className="space-y-4 rounded-xl border border-gray-200 bg-white p-5 dark:border-gray-700 dark:bg-gray-900">
      <h2 className="text-lg font-semibold text-gray-900 dark:text-gray-100">{title}</h2>
      {children}
    </section>
  );
}

function Field({ id, label, children }: { id?: string; label: string; children: React.ReactNode }) {
  return (
    <div>
      <label htmlFor={id} className={labelClass}>
        {label}
      </label>
      {children}
    </div>
  );
}

export default function NewTicketWizard() {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const { symbol, fmt } = useCurrency();
  const user = useAppSelector((state) => state.auth.user);
  const ref = useAppSelector((state) => (state as unknown as NewTicketRoot).admin.newTicket);
  const allowed = permits(user?.permissionCodes, 'create_tickets');

  const [step, setStep] = useState(1);
  const [form, setForm] = useState<WizardForm>(emptyWizardForm);
  const [extras, setExtras] = useState<WizardExtras>(emptyExtras);
  const [customer, setCustomer] = useState<QuickCustomer | null>(null);
  const set = <K extends keyof WizardForm>(key: K, value: WizardForm[K]) => setForm((f) => ({ ...f, [key]: value }));
  const setExtra = <K extends keyof WizardExtras>(key: K, value: WizardExtras[K]) => setExtras((e) => ({ ...e, [key]: value }));

  useEffect(() => {
    if (allowed) void dispatch(fetchTicketReference());
  }, [allowed, dispatch]);

  // The default status is preset once the statuses arrive.
  useEffect(() => {
    const preset = ref.ticketStatuses.find((s) => s.isDefault);
    if (preset) setExtras((e) => (e.status === '' ? { ...e, status: preset.name } : e));
  }, [ref.ticketStatuses]);

  const parts = linesTotal(extras.parts);
  const charges = chosenChargesTotal(extras.charges, parts);
  const chosenTax = ref.taxes.find((t) => String(t.id) === form.taxId) ?? null;
  const taxPercentage = chosenTax ? num(chosenTax.percentage) : null;

  // Estimated-cost pre-fill on every change of its inputs.
  useEffect(() => {
    const estimate = prefilledEstimate(parts, charges, form.isTaxExcluded, taxPercentage);
    if (estimate !== null) setForm((f) => ({ ...f, estimatedCost: estimate }));
  }, [parts, charges, form.isTaxExcluded, taxPercentage]);

  if (!allowed) return <AccessDeniedPanel />;

  const create = async () => {
    if (form.customerName.trim() === '' || form.issue.trim() === '') return;
    if (form.customerPhone !== '' && !isPhoneValid(form.customerPhone)) {
      toast.error('Please enter a valid phone number');
      return;
    }
    const result = await dispatch(createRepairTicket(createBody(form, { ...extras, customerId: customer ? String(customer.id) : null })));
    if (createRepairTicket.rejected.match(result)) {
      toast.error(result.payload || 'Failed to create ticket');
      return;
    }
    toast.success('Ticket created');
    navigate('/admin/tickets');
  };

  return (
    <div className="mx-auto max-w-4xl space-y-5 p-6">
      <div className="flex items-center gap-3">
        <button
          type="button"
          className={outlineButton}
          onClick={() => (step === 1 ? navigate('/admin/tickets') : setStep(step - 1))}
        >
          <ArrowLeft className="h-4 w-4" /> {step === 1 ? 'Cancel' : 'Back'}
        </button>
        <h1 className="text-2xl font-bold text-gray-900 dark:text-gray-100">New Repair Ticket</h1>
      </div>

      <ol className="grid grid-cols-4 gap-2" aria-label="Steps">
        {Steps.map((s, i) => {
          const n = i + 1;
          const done = n < step;
          return (
            <li key={s.title}>
              <button
                type="button"
                disabled={!done}
                aria-current={n === step ? 'step' : undefined}
                onClick={() => done && setStep(n)}
                className={`w-full rounded-lg border p-2 text-left ${n === step ? 'border-blue-600 bg-blue-50 dark:bg-blue-950' : done ? 'border-green-500' : 'border-gray-200 dark:border-gray-700'}`}
              >
                <div className="flex items-center gap-1 text-sm font-medium">
                  {done && <Check className="h-4 w-4 text-green-600" />}
                  {s.title}
                </div>
                <div className="text-xs text-gray-500">{s.hint}</div>
              </button>
            </li>
          );
        })}
      </ol>

      {ref.loading ? (
        <div className="space-y-3" aria-busy="true">
          {[0, 1, 2].map((i) => (
            <div key={i} data-placeholder className="h-24 animate-pulse rounded-xl bg-gray-200 dark:bg-gray-700" />
          ))}
        </div>
      ) : step === 1 ? (
        <CustomerStep form={form} set={set} customer={customer} setCustomer={setCustomer} onNext={() => setStep(2)} />
      ) : step === 2 ? (
        <DeviceStep form={form} set={set} extras={extras} setExtra={setExtra} onBack={() => setStep(1)} onNext={() => setStep(3)} />
      ) : step === 3 ? (
        <IssueStep form={form} set={set} extras={extras} setExtra={setExtra} parts={parts} charges={charges} onBack={() => setStep(2)} onNext={() => setStep(4)} />
      ) : (
        <PricingStep
          form={form}
          set={set}
          extras={extras}
          setExtra={setExtra}
          parts={parts}
          charges={charges}
          taxPercentage={taxPercentage}
          symbol={symbol}
          fmt={fmt}
          busy={ref.actionLoading}
          onBack={() => setStep(3)}
          onCreate={() => void create()}
        />
      )}
    </div>
  );
}

type Setter = <K extends keyof WizardForm>(key: K, value: WizardForm[K]) => void;
type ExtraSetter = <K extends keyof WizardExtras>(key: K, value: WizardExtras[K]) => void;

function CustomerStep({
  form,
  set,
  customer,
  setCustomer,
  onNext,
}: {
  form: WizardForm;
  set: Setter;
  customer: QuickCustomer | null;
  setCustomer: (c: QuickCustomer | null) => void;
  onNext: () => void;
}) {
  const dispatch = useAppDispatch();
  const [search, setSearch] = useState('');
  const [hits, setHits] = useState<QuickCustomer[]>([]);
  const [listOpen, setListOpen] = useState(false);
  const [adding, setAdding] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  useCloseOnOutsidePress(box, listOpen, () => setListOpen(false));

  const type = (text: string) => {
    setSearch(text);
    set('customerName', text);
    clearTimeout(timer.current);
    if (text.trim() === '') {
      setHits([]);
      setListOpen(false);
      return;
    }
    timer.current = setTimeout(async () => {
      try {
        const response = await ApiTransport(`/admin/customers?search=${encodeURIComponent(text)}&limit=8`);
        if (response.ok) setHits(readList<QuickCustomer>(await response.json()));
      } catch {
        // Suggestions stay as they were.
      }
      setListOpen(true);
    }, CUSTOMER_SEARCH_DELAY_MS);
  };
  const choose = (c: QuickCustomer) => {
    setCustomer(c);
    set('customerName', c.name ?? '');
    set('customerPhone', c.phone ?? '');
    setListOpen(false);
  };
  const addNew = async () => {
    setAdding(true);
    const result = await dispatch(createTicketCustomer(search.trim()));
    setAdding(false);
    if (createTicketCustomer.fulfilled.match(result)) choose(result.payload);
  };
  const clear = () => {
    setCustomer(null);
    set('customerName', '');
    set('customerPhone', '');
    setSearch('');
    setHits([]);
  };

  return (
    <Section title="Customer Information">
      {customer ? (
        <div className="flex items-center justify-between rounded-lg bg-blue-50 px-3 py-2 dark:bg-blue-950" data-chosen-customer>
          <div>
            <div className="font-medium">{customer.name}</div>
            {customer.phone && <div className="text-xs text-gray-500">{customer.phone}</div>}
          </div>
          <button type="button" aria-label="Clear customer" onClick={clear}>
            <X className="h-4 w-4" />
          </button>
        </div>
      ) : (
        <div ref={box} className="relative">
          <input className={fieldClass} placeholder="Search customer by name or phone..." aria-label="Search customer" value={search} onChange={(e) => type(e.target.value)} />
          {listOpen && search.trim() !== '' && (
            <ul role="listbox" className="absolute z-20 mt-1 w-full rounded-md border border-gray-200 bg-white shadow-lg dark:border-gray-700 dark:bg-gray-800">
              {hits.map((c) => (
                <li key={c.id}>
                  <button type="button" role="option" aria-selected={false} className="block w-full px-3 py-2 text-left text-sm hover:bg-gray-100 dark:hover:bg-gray-700" onClick={() => choose(c)}>
                    <span className="font-medium">{c.name}</span> {c.phone && <span className="text-gray-500">{c.phone}</span>}
                  </button>
                </li>
              ))}
              <li>
                <button type="button" disabled={adding} className="block w-full px-3 py-2 text-left text-sm text-blue-600 hover:bg-gray-100" onClick={() => void addNew()}>
                  {adding ? 'Adding...' : `Add "${search.trim()}" as new customer`}
                </button>
              </li>
            </ul>
          )}
        </div>
      )}
      <div className="grid gap-4 sm:grid-cols-2">
        <Field id="customer-name" label="Customer Name *">
          <input id="customer-name" className={fieldClass} placeholder="Full name" value={form.customerName} onChange={(e) => set('customerName', e.target.value)} />
        </Field>
        <Field id="customer-phone" label="Phone Number">
          <PhoneInput id="customer-phone" value={form.customerPhone} onChange={(v) => set('customerPhone', v)} placeholder="+92 300 0000000" />
        </Field>
      </div>
      <div className="flex justify-end">
        <button type="button" className={primaryButton} disabled={!canLeaveStep1(form)} onClick={onNext}>
          Next: Device Details
        </button>
      </div>
    </Section>
  );
}

function CategoryCascade({ chain, onChange }: { chain: string[]; onChange: (chain: string[]) => void }) {
  const categories = useAppSelector((state) => (state as unknown as NewTicketRoot).admin.newTicket.categories);
  const tree = useMemo(() => buildCategoryTree(categories.map((c) => ({ ...c, id: String(c.id), parentId: c.parentId ?? null }))), [categories]);
  if (tree.roots.length === 0) return null;
  const levels: { options: CategoryNode[]; value: string }[] = [{ options: tree.roots, value: chain[0] ?? '' }];
  for (let i = 0; i < chain.length; i++) {
    const node = tree.byId.get(chain[i]);
    if (!node || node.children.length === 0) break;
    levels.push({ options: node.children, value: chain[i + 1] ?? '' });
  }
  const names = chain.map((id) => tree.byId.get(id)?.name).filter(Boolean);
  return (
    <div className="space-y-2">
      {levels.map((level, i) => (
        <Field key={i} id={`category-${i}`} label={i === 0 ? 'Category (optional)' : i === 1 ? 'Subcategory (level 2)' : `Subcategory (level ${i + 1})`}>
          <select
            id={`category-${i}`}
            className={fieldClass}
            value={level.value}
            onChange={(e) => onChange(e.target.value ? [...chain.slice(0, i), e.target.value] : chain.slice(0, i))}
          >
            <option value="" disabled hidden>
              {i === 0 ? 'Select category...' : 'Select sub-category...'}
            </option>
            <option value="">— None —</option>
            {level.options.map((c) => (
              <option key={c.id} value={c.id}>
                {c.name}
              </option>
            ))}
          </select>
        </Field>
      ))}
      {names.length > 0 && <p className="text-xs text-gray-500">{names.join(' › ')}</p>}
    </div>
  );
}

function DeviceStep({ form, set, extras, setExtra, onBack, onNext }: { form: WizardForm; set: Setter; extras: WizardExtras; setExtra: ExtraSetter; onBack: () => void; onNext: () => void }) {
  const dispatch = useAppDispatch();
  const ref = useAppSelector((state) => (state as unknown as NewTicketRoot).admin.newTicket);
  const [drawing, setDrawing] = useState(false);
  const [draft, setDraft] = useState<number[]>([]);

  // A chosen manufacturer is the brand and a chosen device gives model and
  // type; both fields stay editable for devices outside the lists.
  const chooseManufacturer = (id: string) => {
    set('manufacturerId', id);
    set('deviceId', '');
    const manufacturer = ref.manufacturers.find((m) => String(m.id) === id);
    if (manufacturer) set('brand', manufacturer.name);
    if (id) void dispatch(fetchManufacturerDevices(id));
    else dispatch(clearDevices());
  };
  const chooseDevice = (id: string) => {
    set('deviceId', id);
    const device = ref.devices.find((d) => String(d.id) === id);
    if (device) set('model', device.model || device.name);
    if (device?.deviceType) set('deviceType', device.deviceType);
  };
  const devicePlaceholder = ref.devicesLoading ? 'Loading...' : form.manufacturerId ? 'Select device' : 'Choose manufacturer first';
  const detailRows = extras.specifications;

  return (
    <>
      <Section title="Device Details">
        <CategoryCascade chain={extras.categoryChain} onChange={(chain) => setExtra('categoryChain', chain)} />
        <div className="grid gap-4 sm:grid-cols-2">
          <Field id="manufacturer" label="Manufacturer">
            <select id="manufacturer" className={fieldClass} value={form.manufacturerId} onChange={(e) => chooseManufacturer(e.target.value)}>
              <option value="" disabled hidden>
                Select manufacturer
              </option>
              <option value="">None</option>
              {ref.manufacturers.map((m) => (
                <option key={m.id} value={String(m.id)}>
                  {m.name}
                </option>
              ))}
            </select>
          </Field>
          <Field id="device" label="Device / Model">
            <select id="device" className={fieldClass} value={form.deviceId} disabled={!form.manufacturerId || ref.devicesLoading} onChange={(e) => chooseDevice(e.target.value)}>
              <option value="" disabled hidden>
                {devicePlaceholder}
              </option>
              <option value="">None</option>
              {ref.devices.map((d) => (
                <option key={d.id} value={String(d.id)}>
                  {d.name + (d.model ? ` — ${d.model}` : '')}
                </option>
              ))}
            </select>
          </Field>
          <Field id="device-type" label="Device Type">
            <input id="device-type" className={fieldClass} placeholder="e.g. Phone, Laptop" value={form.deviceType} onChange={(e) => set('deviceType', e.target.value)} />
          </Field>
          <Field id="brand" label="Brand">
            <input id="brand" className={fieldClass} placeholder="e.g. Samsung" value={form.brand} onChange={(e) => set('brand', e.target.value)} />
          </Field>
          <Field id="serial" label="Serial Number / IMEI">
            <input id="serial" className={fieldClass} placeholder="Optional" value={form.serialNumber} onChange={(e) => set('serialNumber', e.target.value)} />
          </Field>
          <Field id="location" label="Physical Location">
            <input id="location" className={fieldClass} placeholder="e.g. Front counter, Shelf B2" value={form.physicalLocation} onChange={(e) => set('physicalLocation', e.target.value)} />
          </Field>
        </div>
        <div>
          <span className={labelClass}>Phone Lock</span>
          <div className="mb-2 inline-flex rounded-lg border border-gray-300 p-0.5" role="radiogroup" aria-label="Phone Lock">
            {(['passcode', 'pattern'] as const).map((kind) => (
              <button
                key={kind}
                type="button"
                role="radio"
                aria-checked={extras.lockType === kind}
                onClick={() => setExtra('lockType', kind)}
                className={`rounded-md px-3 py-1 text-sm ${extras.lockType === kind ? 'bg-blue-600 text-white' : ''}`}
              >
                {kind === 'passcode' ? 'Passcode' : 'Pattern Lock'}
              </button>
            ))}
          </div>
          {extras.lockType === 'passcode' ? (
            <input className={fieldClass} placeholder="Enter passcode" aria-label="Passcode" value={form.lockCode} onChange={(e) => set('lockCode', e.target.value)} />
          ) : (
            <button
              type="button"
              className={outlineButton}
              onClick={() => {
                setDraft(extras.pattern);
                setDrawing(true);
              }}
            >
              {extras.pattern.length > 0 ? `Pattern set (${extras.pattern.length} points)` : 'Click to draw pattern lock'}
            </button>
          )}
        </div>
      </Section>
      <Section title="Specifications">
        <div className="flex justify-end">
          <button type="button" className={outlineButton} onClick={() => setExtra('specifications', [...detailRows, { key: '', value: '' }])}>
            <Plus className="h-4 w-4" /> Add Spec
          </button>
        </div>
        {detailRows.length === 0 ? (
          <p className="text-sm text-gray-500">Add device specifications like Storage, RAM, Color, etc.</p>
        ) : (
          detailRows.map((row, i) => (
            <div key={i} className="flex gap-2">
              <input
                className={fieldClass}
                placeholder="e.g. Storage"
                aria-label={`Specification key ${i + 1}`}
                value={row.key}
                onChange={(e) => setExtra('specifications', detailRows.map((s, j) => (j === i ? { ...s, key: e.target.value } : s)))}
              />
              <input
                className={fieldClass}
                placeholder="e.g. 256GB"
                aria-label={`Specification value ${i + 1}`}
                value={row.value}
                onChange={(e) => setExtra('specifications', detailRows.map((s, j) => (j === i ? { ...s, value: e.target.value } : s)))}
              />
              <button type="button" aria-label={`Remove specification ${i + 1}`} onClick={() => setExtra('specifications', detailRows.filter((_, j) => j !== i))}>
                <Trash2 className="h-4 w-4 text-red-600" />
              </button>
            </div>
          ))
        )}
      </Section>
      <div className="flex justify-between">
        <button type="button" className={outlineButton} onClick={onBack}>
          Back
        </button>
        <button type="button" className={primaryButton} onClick={onNext}>
          Next: Service & Pricing
        </button>
      </div>
      {drawing && (
        <Modal
          title="Draw Pattern Lock"
          onClose={() => setDrawing(false)}
          footer={
            <>
              <button type="button" className={outlineButton} onClick={() => setDraft([])}>
                Reset
              </button>
              <button
                type="button"
                className={primaryButton}
                onClick={() => {
                  setExtra('pattern', draft);
                  setDrawing(false);
                }}
              >
                Save Pattern
              </button>
            </>
          }
        >
          <PatternLockPad value={draft} onChange={setDraft} />
        </Modal>
      )}
    </>
  );
}


interface LineRow {
  key: string;
  /** Names the remove button: "Remove <name>". */
  name: string;
  cells: ReactNode[];
  amount: string;
  onRemove: () => void;
}

/** The parts or charges of a ticket: a row per line with its amount and remove button, and the total. */
function LinesTable({ label, headers, amountHeader, rows, totalLabel, total }: { label: string; headers: string[]; amountHeader: string; rows: LineRow[]; totalLabel: string; total: string }) {
  return (
    <table className="w-full text-sm" aria-label={label}>
      <thead>
        <tr className="text-left text-xs text-gray-500">
          {headers.map((h) => (
            <th key={h}>{h}</th>
          ))}
          <th className="text-right">{amountHeader}</th>
          <th />
        </tr>
      </thead>
      <tbody>
        {rows.map((row) => (
          <tr key={row.key}>
            {row.cells.map((cell, k) => (
              <td key={k}>{cell}</td>
            ))}
            <td className="text-right">{row.amount}</td>
            <td className="text-right">
              <button type="button" aria-label={`Remove ${row.name}`} onClick={row.onRemove}>
                <Trash2 className="h-4 w-4 text-red-600" />
              </button>
            </td>
          </tr>
        ))}
      </tbody>
      <tfoot>
        <tr className="font-semibold">
          <td colSpan={headers.length}>{totalLabel}</td>
          <td className="text-right">{total}</td>
          <td />
        </tr>
      </tfoot>
    </table>
  );
}

function IssueStep({
  form,
  set,
  extras,
  setExtra,
  parts,
  charges,
  onBack,
  onNext,
}: {
  form: WizardForm;
  set: Setter;
  extras: WizardExtras;
  setExtra: ExtraSetter;
  parts: number;
  charges: number;
  onBack: () => void;
  onNext: () => void;
}) {
  const { fmt, symbol } = useCurrency();
  const user = useAppSelector((state) => state.auth.user);
  const available = useAppSelector((state) => (state as unknown as NewTicketRoot).admin.newTicket.availableCharges);
  const [search, setSearch] = useState('');
  const [hits, setHits] = useState<ProductHit[]>([]);
  const [vendorSearch, setVendorSearch] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const mayBuy = !user?.permissionCodes?.length || user.permissionCodes.includes('access_vendor_buyer');

  const typeSearch = (text: string) => {
    setSearch(text);
    clearTimeout(timer.current);
    if (text.trim() === '') {
      setHits([]);
      return;
    }
    timer.current = setTimeout(async () => {
      try {
        const response = await ApiTransport(`/admin/products?search=${encodeURIComponent(text)}&limit=10`);
        if (!response.ok) return;
        const found = readList<ProductHit>(await response.json()).slice(0, 10);
        setHits(found);
        if (found.length === 0 && text.trim().length >= 3 && vendorSuggestionsEnabled() && mayBuy) setVendorSearch(text);
      } catch {
        // The previous results stay.
      }
    }, PART_SEARCH_DELAY_MS);
  };
  const pick = (p: ProductHit) => {
    setExtra('parts', addPart(extras.parts, p));
    setSearch('');
    setHits([]);
  };
  const editLine = (i: number, key: 'quantity' | 'unitPrice', text: string) =>
    setExtra('parts', extras.parts.map((p, j) => (j === i ? { ...p, [key]: parsedOrZero(text) } : p)));
  const unused = available.filter((c) => !extras.charges.some((x) => x.name === c.name));
  const rate = (c: { type: string; amount: number | string }) => (c.type === 'percentage' ? `${num(c.amount)}%` : `${symbol}${num(c.amount).toFixed(2)}`);

  return (
    <>
      <Section title="Issue & Service">
        <Field id="issue" label="Problem Description *">
          <textarea id="issue" rows={4} className={fieldClass} placeholder="Describe the problem in detail..." value={form.issue} onChange={(e) => set('issue', e.target.value)} />
        </Field>
        <div className="grid gap-4 sm:grid-cols-2">
          <Field id="accessories" label="Accessories Received">
            <input id="accessories" className={fieldClass} placeholder="Charger, case, etc." value={form.accessories} onChange={(e) => set('accessories', e.target.value)} />
          </Field>
          <Field id="priority" label="Priority">
            <select id="priority" className={fieldClass} value={form.priority} onChange={(e) => set('priority', e.target.value as Priority)}>
              {Priorities.map((p) => (
                <option key={p}>{p}</option>
              ))}
            </select>
          </Field>
          <Field id="expected" label="Expected Completion">
            <input id="expected" type="date" className={fieldClass} value={form.expectedCompletion} onChange={(e) => set('expectedCompletion', e.target.value)} />
          </Field>
        </div>
        <Field id="notes" label="Internal Notes">
          <textarea id="notes" rows={2} className={fieldClass} placeholder="Notes for staff only..." value={form.notes} onChange={(e) => set('notes', e.target.value)} />
        </Field>
      </Section>

      <Section title="Parts & Products Used">
        <div className="relative">
          <input className={fieldClass} placeholder="Search product by name or SKU to add..." aria-label="Search parts" value={search} onChange={(e) => typeSearch(e.target.value)} />
          {hits.length > 0 && search.trim() !== '' && (
            <ul role="listbox" aria-label="Matching products" className="absolute z-20 mt-1 w-full rounded-md border border-gray-200 bg-white shadow-lg dark:border-gray-700 dark:bg-gray-800">
              {hits.map((p) => (
                <li key={p.id}>
                  <button type="button" role="option" aria-selected={false} className="flex w-full justify-between px-3 py-2 text-left text-sm hover:bg-gray-100 dark:hover:bg-gray-700" onClick={() => pick(p)}>
                    <span>
                      {p.name} {p.sku && <span className="text-gray-500">({p.sku})</span>}
                    </span>
                    <span>{fmt(num(p.price))}</span>
                  </button>
                </li>
              ))}
            </ul>
          )}
        </div>
        {extras.parts.length === 0 ? (
          <p className="text-sm text-gray-500">No parts added yet — search for products above</p>
        ) : (
          <LinesTable
            label="Parts"
            headers={['Product', 'Qty', 'Unit Price']}
            amountHeader="Subtotal"
            rows={extras.parts.map((p, i) => ({
              key: p.productId,
              name: p.productName,
              cells: [
                p.productName,
                <input key="q" type="number" min={1} aria-label={`Quantity of ${p.productName}`} className={`${fieldClass} w-20`} value={p.quantity} onChange={(e) => editLine(i, 'quantity', e.target.value)} />,
                <input key="u" type="number" min={0} step={0.01} aria-label={`Unit price of ${p.productName}`} className={`${fieldClass} w-28`} value={p.unitPrice} onChange={(e) => editLine(i, 'unitPrice', e.target.value)} />,
              ],
              amount: fmt(p.quantity * p.unitPrice),
              onRemove: () => setExtra('parts', extras.parts.filter((_, j) => j !== i)),
            }))}
            totalLabel="Parts Total"
            total={fmt(parts)}
          />
        )}
      </Section>

      <Section title="Misc Charges">
        {unused.length > 0 && (
          <select
            aria-label="Add charge"
            className={fieldClass}
            value=""
            onChange={(e) => {
              const charge = available.find((c) => String(c.id) === e.target.value);
              if (charge) setExtra('charges', [...extras.charges, { name: charge.name, amount: num(charge.amount), type: charge.type }]);
            }}
          >
            <option value="">+ Add charge</option>
            {unused.map((c) => (
              <option key={c.id} value={String(c.id)}>
                {`${c.name} (${rate(c)})`}
              </option>
            ))}
          </select>
        )}
        {extras.charges.length === 0 ? (
          <p className="text-sm text-gray-500">
            {available.length === 0
              ? 'No misc charges configured. Go to Settings → Misc Charges to add them.'
              : 'No charges added — use the dropdown above to add labour fees, service charges, etc.'}
          </p>
        ) : (
          <LinesTable
            label="Charges"
            headers={['Charge', 'Rate']}
            amountHeader="Amount"
            rows={extras.charges.map((c, i) => ({
              key: c.name,
              name: c.name,
              cells: [c.name, c.type === 'percentage' ? `${c.amount}%` : fmt(c.amount)],
              amount: fmt(c.type === 'percentage' ? (parts * c.amount) / 100 : c.amount),
              onRemove: () => setExtra('charges', extras.charges.filter((_, j) => j !== i)),
            }))}
            totalLabel="Charges Total"
            total={fmt(charges)}
          />
        )}
      </Section>

      <div className="flex justify-between">
        <button type="button" className={outlineButton} onClick={onBack}>
          Back
        </button>
        <button type="button" className={primaryButton} disabled={!canLeaveStep3(form)} onClick={onNext}>
          Next: Pricing & Assign
        </button>
      </div>
      <VendorSuggestionDrawer open={vendorSearch !== null} search={vendorSearch ?? ''} businessCategory={user?.businessCategory} onClose={() => setVendorSearch(null)} />
    </>
  );
}

function PricingStep({
  form,
  set,
  extras,
  setExtra,
  parts,
  charges,
  taxPercentage,
  symbol,
  fmt,
  busy,
  onBack,
  onCreate,
}: {
  form: WizardForm;
  set: Setter;
  extras: WizardExtras;
  setExtra: ExtraSetter;
  parts: number;
  charges: number;
  taxPercentage: number | null;
  symbol: string;
  fmt: (amount: unknown) => string;
  busy: boolean;
  onBack: () => void;
  onCreate: () => void;
}) {
  const dispatch = useAppDispatch();
  const ref = useAppSelector((state) => (state as unknown as NewTicketRoot).admin.newTicket);
  const [addingTax, setAddingTax] = useState(false);
  const [taxName, setTaxName] = useState('');
  const [taxRate, setTaxRate] = useState('');
  const saveTax = async () => {
    if (taxName.trim() === '' || taxRate.trim() === '') return;
    const result = await dispatch(createTicketTax({ name: taxName.trim(), percentage: parseFloat(taxRate) || 0 }));
    if (createTicketTax.rejected.match(result)) {
      toast.error('Failed to create tax');
      return;
    }
    set('taxId', String(result.payload.id));
    setAddingTax(false);
    setTaxName('');
    setTaxRate('');
  };
  const base = parts + charges;
  const note =
    parts > 0 && charges > 0
      ? `Parts: ${fmt(parts)} + Charges: ${fmt(charges)} = ${fmt(base)}`
      : parts > 0
        ? `Parts subtotal: ${fmt(parts)}`
        : charges > 0
          ? `Charges total: ${fmt(charges)}`
          : '';
  const phoneBad = form.customerPhone !== '' && !isPhoneValid(form.customerPhone);

  return (
    <>
      <Section title="Assignment & Pricing">
        <div className="grid gap-4 sm:grid-cols-2">
          <Field id="assign" label="Assign To (Optional)">
            <select id="assign" className={fieldClass} value={extras.assignedUserId} onChange={(e) => setExtra('assignedUserId', e.target.value)}>
              <option value="">Unassigned</option>
              {ref.staffList.map((s) => (
                <option key={s.id} value={s.id}>
                  {s.fullName}
                </option>
              ))}
            </select>
          </Field>
          <Field id="status" label="Ticket Status">
            <select id="status" className={fieldClass} value={extras.status || 'Default'} onChange={(e) => setExtra('status', e.target.value)}>
              <option value="Default">Default</option>
              {ref.ticketStatuses.map((s) => (
                <option key={s.id} value={s.name}>
                  {s.name}
                </option>
              ))}
            </select>
          </Field>
          <Field id="estimate" label={`Estimated Cost (${symbol})`}>
            <input
              id="estimate"
              type="number"
              min={0}
              step={0.01}
              className={fieldClass}
              placeholder={parts > 0 ? `Parts: ${parts.toFixed(2)}` : '0.00'}
              value={form.estimatedCost}
              onChange={(e) => set('estimatedCost', e.target.value)}
            />
          </Field>
          <Field id="advance" label={`Advance Payment (${symbol})`}>
            <input id="advance" type="number" min={0} step={0.01} className={fieldClass} placeholder="0.00" value={form.advancePayment} onChange={(e) => set('advancePayment', e.target.value)} />
          </Field>
          <Field id="warranty" label="Warranty Applicable">
            <div className="flex gap-2">
              <input id="warranty" type="number" min={0} className={fieldClass} placeholder="90" value={form.warrantyDays} onChange={(e) => set('warrantyDays', e.target.value)} />
              <select aria-label="Warranty unit" className={`${fieldClass} w-32`} value={extras.warrantyUnit} onChange={(e) => setExtra('warrantyUnit', e.target.value as WarrantyUnit)}>
                <option>Days</option>
                <option>Months</option>
                <option>Years</option>
              </select>
            </div>
          </Field>
        </div>
        {note && <p className="text-sm text-gray-500">{note} — you can set a different estimated cost above</p>}
      </Section>

      <Section title="Tax Configuration">
        <div className="flex gap-4 text-sm">
          <label className="flex items-center gap-1">
            <input type="radio" name="tax-mode" checked={!form.isTaxExcluded} onChange={() => set('isTaxExcluded', false)} /> Include Tax
          </label>
          <label className="flex items-center gap-1">
            <input type="radio" name="tax-mode" checked={form.isTaxExcluded} onChange={() => set('isTaxExcluded', true)} /> Exclude Tax
          </label>
        </div>
        {form.isTaxExcluded && (
          <div className="space-y-3">
            {ref.taxes.length > 0 ? (
              <Field id="tax" label="Select Tax">
                <select id="tax" className={fieldClass} value={form.taxId} onChange={(e) => set('taxId', e.target.value)}>
                  <option value="">No Tax</option>
                  {ref.taxes.map((t) => (
                    <option key={t.id} value={String(t.id)}>
                      {`${t.name} (${num(t.percentage)}%)`}
                    </option>
                  ))}
                </select>
              </Field>
            ) : (
              <p className="text-sm text-gray-500">No taxes configured.</p>
            )}
            {addingTax ? (
              <div className="flex flex-wrap items-end gap-2">
                <Field id="tax-name" label="Tax Name">
                  <input id="tax-name" className={fieldClass} placeholder="VAT" value={taxName} onChange={(e) => setTaxName(e.target.value)} />
                </Field>
                <Field id="tax-rate" label="Percentage %">
                  <input id="tax-rate" type="number" min={0} step={0.01} className={fieldClass} placeholder="0.00" value={taxRate} onChange={(e) => setTaxRate(e.target.value)} />
                </Field>
                <button type="button" className={outlineButton} onClick={() => setAddingTax(false)}>
                  Cancel
                </button>
                <button type="button" className={primaryButton} disabled={taxName.trim() === '' || taxRate.trim() === ''} onClick={() => void saveTax()}>
                  Save Tax
                </button>
              </div>
            ) : (
              <button type="button" className={outlineButton} onClick={() => setAddingTax(true)}>
                <Plus className="h-4 w-4" /> Add Tax
              </button>
            )}
            {taxPercentage !== null && base > 0 && (
              <p className="text-sm">
                Tax Amount: <b>{fmt(taxAmount(base, taxPercentage))}</b>
              </p>
            )}
          </div>
        )}
      </Section>

      <div className="flex justify-between">
        <button type="button" className={outlineButton} onClick={onBack}>
          Back
        </button>
        <button type="button" className={primaryButton} disabled={busy || !canCreate(form) || phoneBad} onClick={onCreate}>
          {busy ? 'Creating...' : 'Create Ticket'}
        </button>
      </div>
    </>
  );
}
