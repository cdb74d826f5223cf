// PatientInvoicesPanel: a patient's medical invoices in a side panel, their
// installments, payments and prints; MedicalInvoiceDialog writes an invoice
// and its installment plan. The service keeps the stored figures.

import { useEffect, useRef, useState } from 'react';
import { Loader2, Pencil, Plus, Printer, Trash2, X } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { fieldClass, labelClass, Modal, outlineButton, primaryButton, FormField } from '../../core/widgets/Modal';
import { formatMoney, useCurrency } from '../../sales/settings/CurrencyContext';
import { deleteInvoice, fetchInstallments, fetchInvoices, fetchPrescriptions, AdminRx, payInstallment, saveInstallments, saveInvoice } from './api';
import { installmentSplit, invoiceTotals } from './clinic';
import { invoiceSymbol, printInstallmentReceipt, printMedicalInvoice, type ClinicPrintContext } from './print';
import { Chip } from './ui';
import type { MedicalInstallment, MedicalInvoice, Patient } from './types';

const invoiceTone = (s: string) => (s === 'Paid' ? 'bg-green-100 text-green-700' : s === 'Partially Paid' ? 'bg-blue-100 text-blue-700' : 'bg-amber-100 text-amber-700');
const clampCount = (text: string) => {
  const n = parseInt(text, 10);
  return Number.isFinite(n) ? Math.min(24, Math.max(2, n)) : 2;
};
const num = (text: string) => {
  const n = parseFloat(text);
  return Number.isFinite(n) ? n : 0;
};

interface PlanRow {
  amount: string;
  dueDate: string;
}

export function MedicalInvoiceDialog({
  patient,
  editing,
  known,
  businessRate,
  print,
  onClose,
  onSaved,
}: {
  patient: Patient;
  editing: MedicalInvoice | null;
  known: MedicalInstallment[] | undefined;
  businessRate: number;
  print: (invoice: MedicalInvoice) => void;
  onClose: () => void;
  onSaved: (invoice: MedicalInvoice, installments: MedicalInstallment[] | null) => void;
}) {
  const { fmt } = useCurrency();
  const [lines, setLines] = useState(() =>
    editing && editing.lineItems.length ? editing.lineItems.map((l) => ({ description: l.description, amount: String(l.amount) })) : [{ description: '', amount: '' }],
  );
  const [taxOn, setTaxOn] = useState(editing ? editing.taxRate > 0 : businessRate > 0);
  const [rate, setRate] = useState(String(editing && editing.taxRate > 0 ? editing.taxRate : businessRate));
  const [plan, setPlan] = useState(editing?.installmentsEnabled ?? false);
  const [count, setCount] = useState(known && known.length ? String(known.length) : '2');
  const [rows, setRows] = useState<PlanRow[]>(() => (known ?? []).map((k) => ({ amount: String(k.amount), dueDate: k.dueDate })));
  const [status, setStatus] = useState(editing?.status ?? 'Draft');
  const [notes, setNotes] = useState(editing?.notes ?? '');
  const [error, setError] = useState('');
  const [saving, setSaving] = useState(false);
  const totals = invoiceTotals(lines.map((l) => num(l.amount)), taxOn, num(rate));

  // Due dates typed for a row survive a count that drops below it for a moment.
  const dates = useRef<string[]>(rows.map((r) => r.dueDate));
  const spread = (n: number) => setRows(installmentSplit(totals.total, n).map((a, i) => ({ amount: a.toFixed(2), dueDate: dates.current[i] ?? '' })));
  const togglePlan = (next: boolean) => {
    setPlan(next);
    if (next && rows.length === 0) spread(clampCount(count));
  };

  const submit = async () => {
    setError('');
    const kept = lines.filter((l) => l.description.trim() !== '');
    if (kept.length === 0) {
      setError('Add at least one line item with a description.');
      return;
    }
    if (plan && rows.some((r) => !r.dueDate)) {
      setError('Please set a due date for all installments.');
      return;
    }
    setSaving(true);
    const body = {
      patientId: patient.id,
      lineItems: kept.map((l) => ({ description: l.description.trim(), amount: num(l.amount) })),
      notes,
      status,
      taxRate: taxOn ? num(rate) : 0,
    };
    const saved = await saveInvoice(body, editing?.id);
    if (!saved.ok) {
      setSaving(false);
      setError(saved.message || 'Failed to save invoice.');
      return;
    }
    let invoice = saved.data as MedicalInvoice;
    let installments: MedicalInstallment[] | null = null;
    if (plan && rows.length) {
      const stored = await saveInstallments(
        invoice.id,
        rows.map((r, i) => ({ installmentNumber: i + 1, amount: num(r.amount), dueDate: r.dueDate })),
      );
      if (!stored.ok) {
        setSaving(false);
        setError(stored.message);
        return;
      }
      installments = stored.data;
      invoice = { ...invoice, installmentsEnabled: true, status: 'Partially Paid' };
    }
    setSaving(false);
    onSaved(invoice, installments);
  };

  return (
    <Modal
      wide
      title={editing ? 'Edit Invoice' : 'New Invoice'}
      onClose={onClose}
      footer={
        <>
          <button type="button" className={outlineButton} onClick={onClose}>
            Cancel
          </button>
          {editing && (
            <button type="button" className={outlineButton} onClick={() => print(editing)}>
              <Printer className="h-4 w-4" /> Print
            </button>
          )}
          <button type="button" className={primaryButton} disabled={saving} onClick={() => void submit()}>
            {saving ? 'Saving...' : editing ? 'Update Invoice' : 'Create Invoice'}
          </button>
        </>
      }
    >
      <div className="space-y-4">
        <div>
          <span className={labelClass}>Line Items</span>
          {lines.map((l, i) => (
            <div key={i} className="mb-2 flex gap-2">
              <input aria-label={`Description ${i + 1}`} placeholder="Description" className={fieldClass} value={l.description} onChange={(e) => setLines(lines.map((x, k) => (k === i ? { ...x, description: e.target.value } : x)))} />
              <input aria-label={`Amount ${i + 1}`} type="number" placeholder="0.00" className={`${fieldClass} w-32`} value={l.amount} onChange={(e) => setLines(lines.map((x, k) => (k === i ? { ...x, amount: e.target.value } : x)))} />
              {lines.length > 1 && (
                <button type="button" aria-label={`Remove line ${i + 1}`} onClick={() => setLines(lines.filter((_, k) => k !== i))}>
                  <X className="h-4 w-4" />
                </button>
              )}
            </div>
          ))}
          <button type="button" className="text-sm text-blue-600" onClick={() => setLines([...lines, { description: '', amount: '' }])}>
            <Plus className="inline h-4 w-4" /> Add Line Item
          </button>
        </div>
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={taxOn} onChange={(e) => setTaxOn(e.target.checked)} /> Apply Tax
        </label>
        {taxOn && <input aria-label="Tax rate" type="number" min={0} max={100} className={`${fieldClass} w-32`} value={rate} onChange={(e) => setRate(e.target.value)} />}
        <div className="rounded bg-gray-50 p-3 text-sm">
          <div className="flex justify-between"><span>Subtotal</span><span>{fmt(totals.subtotal)}</span></div>
          {taxOn && <div className="flex justify-between"><span>{`Tax (${num(rate)}%)`}</span><span>{fmt(totals.tax)}</span></div>}
          <div className="flex justify-between font-semibold"><span>Total</span><span>{fmt(totals.total)}</span></div>
        </div>
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={plan} onChange={(e) => togglePlan(e.target.checked)} /> Enable Installments
        </label>
        {plan && (
          <div className="space-y-2">
            <label htmlFor="inv-count" className={labelClass}>Number of Installments</label>
            <input
              id="inv-count"
              type="number"
              min={2}
              max={24}
              className={`${fieldClass} w-32`}
              value={count}
              onChange={(e) => {
                setCount(e.target.value);
                spread(clampCount(e.target.value));
              }}
            />
            {rows.map((r, i) => (
              <div key={i} className="flex items-center gap-2">
                <span className="w-8">#{i + 1}</span>
                <input aria-label={`Installment ${i + 1} amount`} type="number" className={fieldClass} value={r.amount} onChange={(e) => setRows(rows.map((x, k) => (k === i ? { ...x, amount: e.target.value } : x)))} />
                <input aria-label={`Installment ${i + 1} due date`} type="date" className={fieldClass} value={r.dueDate} onChange={(e) => {
                    dates.current[i] = e.target.value;
                    setRows(rows.map((x, k) => (k === i ? { ...x, dueDate: e.target.value } : x)));
                  }}
                />
              </div>
            ))}
            <p className="text-xs text-gray-500">Invoice will be marked "Partially Paid" once installments are saved.</p>
          </div>
        )}
        <FormField id="inv-status" label="Status">
          <select id="inv-status" className={fieldClass} value={status} onChange={(e) => setStatus(e.target.value)}>
            {['Draft', 'Paid', 'Partially Paid'].map((s) => (
              <option key={s}>{s}</option>
            ))}
          </select>
        </FormField>
        <FormField id="inv-notes" label="Notes (optional)">
          <textarea id="inv-notes" placeholder="Any additional notes..." className={fieldClass} value={notes} onChange={(e) => setNotes(e.target.value)} />
        </FormField>
        {error && <p className="text-sm text-red-600">{error}</p>}
      </div>
    </Modal>
  );
}

export function PatientInvoicesPanel({ patient, ctx, businessRate, onClose }: { patient: Patient; ctx: ClinicPrintContext; businessRate: number; onClose: () => void }) {
  const [invoices, setInvoices] = useState<MedicalInvoice[] | null>(null);
  const [plans, setPlans] = useState<Record<string, MedicalInstallment[] | undefined>>({});
  const [open, setOpen] = useState<Record<string, boolean>>({});
  const [paying, setPaying] = useState('');
  const [editing, setEditing] = useState<MedicalInvoice | null | undefined>(undefined);
  const [deleting, setDeleting] = useState<MedicalInvoice | null>(null);
  useEffect(() => {
    void fetchInvoices(patient.id).then((list) => setInvoices(list ?? []));
  }, [patient.id]);

  const amount = (inv: MedicalInvoice, value: number) => formatMoney(invoiceSymbol(inv, ctx.symbol), value);
  const togglePlan = async (inv: MedicalInvoice) => {
    setOpen((o) => ({ ...o, [inv.id]: !o[inv.id] }));
    if (plans[inv.id] === undefined) {
      const list = await fetchInstallments(inv.id);
      setPlans((p) => ({ ...p, [inv.id]: list ?? [] }));
    }
  };
  const print = async (inv: MedicalInvoice) => {
    const [installments, prescriptions] = await Promise.all([
      inv.installmentsEnabled ? fetchInstallments(inv.id) : Promise.resolve(null),
      ctx.template?.showPrescriptions ? fetchPrescriptions(AdminRx, patient.id) : Promise.resolve(null),
    ]);
    printMedicalInvoice(inv, ctx, installments, prescriptions);
  };
  const pay = async (inv: MedicalInvoice, inst: MedicalInstallment) => {
    setPaying(inst.id);
    const result = await payInstallment(inv.id, inst.id);
    setPaying('');
    if (!result.ok) {
      toast.error(result.message);
      return;
    }
    setPlans((p) => ({ ...p, [inv.id]: (p[inv.id] ?? []).map((i) => (i.id === inst.id ? { ...i, status: 'Paid', paidAt: new Date().toISOString() } : i)) }));
    if (result.data.allPaid) setInvoices((list) => (list ?? []).map((i) => (i.id === inv.id ? { ...i, status: 'Paid' } : i)));
    toast.success('Installment marked as paid');
  };

  return (
    <div role="dialog" aria-label={`Invoices — ${patient.name}`} className="fixed inset-y-0 right-0 z-[60] flex w-full max-w-xl flex-col bg-white shadow-2xl dark:bg-gray-900">
      <div className="flex items-center justify-between border-b p-4">
        <h2 className="text-lg font-semibold">{`Invoices — ${patient.name}`}</h2>
        <div className="flex gap-2">
          <button type="button" className={primaryButton} onClick={() => setEditing(null)}>
            <Plus className="h-4 w-4" /> New Invoice
          </button>
          <button type="button" aria-label="Close invoices" onClick={onClose}>
            <X className="h-5 w-5" />
          </button>
        </div>
      </div>
      <div className="flex-1 space-y-3 overflow-y-auto p-4">
        {invoices === null ? (
          <p>Loading invoices...</p>
        ) : invoices.length === 0 ? (
          <p className="text-gray-500">No invoices yet. Create the first one.</p>
        ) : (
          invoices.map((inv) => (
            <div key={inv.id} data-testid="medical-invoice" className="rounded-lg border p-3">
              <div className="flex items-center justify-between">
                <div className="flex items-center gap-2">
                  <Chip tone={invoiceTone(inv.status)}>{inv.status}</Chip>
                  <span className="text-xs text-gray-500">{new Date(inv.createdAt).toLocaleDateString()}</span>
                </div>
                <div className="flex items-center gap-2">
                  <strong>{amount(inv, inv.total)}</strong>
                  <button type="button" aria-label="Print invoice" onClick={() => void print(inv)}>
                    <Printer className="h-4 w-4" />
                  </button>
                  <button type="button" aria-label="Edit invoice" onClick={() => setEditing(inv)}>
                    <Pencil className="h-4 w-4" />
                  </button>
                  <button type="button" aria-label="Delete invoice" className="text-red-600" onClick={() => setDeleting(inv)}>
                    <Trash2 className="h-4 w-4" />
                  </button>
                </div>
              </div>
              <ul className="mt-2 text-sm">
                {inv.lineItems.map((l, i) => (
                  <li key={i} className="flex justify-between">
                    <span>{l.description}</span>
                    <span>{amount(inv, l.amount)}</span>
                  </li>
                ))}
              </ul>
              {inv.taxRate > 0 && (
                <div className="text-xs text-gray-600">
                  <div className="flex justify-between"><span>Subtotal</span><span>{amount(inv, inv.subtotal)}</span></div>
                  <div className="flex justify-between"><span>{`Tax (${inv.taxRate}%)`}</span><span>{amount(inv, inv.taxAmount)}</span></div>
                </div>
              )}
              {inv.notes && <p className="mt-1 text-xs text-gray-500">{inv.notes}</p>}
              {inv.installmentsEnabled && (
                <div className="mt-2">
                  <button type="button" className="text-sm text-blue-600" onClick={() => void togglePlan(inv)}>
                    Installments
                  </button>
                  {open[inv.id] &&
                    (plans[inv.id] === undefined ? (
                      <p className="text-sm">Loading...</p>
                    ) : plans[inv.id]!.length === 0 ? (
                      <p className="text-sm">No installments found.</p>
                    ) : (
                      <ul className="mt-1 space-y-1 text-sm">
                        {plans[inv.id]!.map((inst) => (
                          <li key={inst.id} data-testid="medical-installment" className="flex items-center justify-between gap-2">
                            <span>#{inst.installmentNumber}</span>
                            <span>{amount(inv, inst.amount)}</span>
                            <span>{inst.dueDate}</span>
                            <Chip tone={inst.status === 'Paid' ? 'bg-green-100 text-green-700' : 'bg-amber-100 text-amber-700'}>{inst.status}</Chip>
                            <button type="button" aria-label={`Print receipt ${inst.installmentNumber}`} onClick={() => printInstallmentReceipt(inst, inv, ctx)}>
                              <Printer className="h-4 w-4" />
                            </button>
                            {inst.status === 'Pending' && (
                              <button type="button" className={outlineButton} disabled={paying === inst.id} onClick={() => void pay(inv, inst)}>
                                {paying === inst.id && <Loader2 className="h-3 w-3 animate-spin" />} Mark Paid
                              </button>
                            )}
                          </li>
                        ))}
                      </ul>
                    ))}
                </div>
              )}
            </div>
          ))
        )}
      </div>
      {editing !== undefined && (
        <MedicalInvoiceDialog
          patient={patient}
          editing={editing}
          known={editing ? plans[editing.id] : undefined}
          businessRate={businessRate}
          print={(inv) => void print(inv)}
          onClose={() => setEditing(undefined)}
          onSaved={(inv, installments) => {
            setInvoices((list) => (editing ? (list ?? []).map((i) => (i.id === inv.id ? inv : i)) : [inv, ...(list ?? [])]));
            if (installments) setPlans((p) => ({ ...p, [inv.id]: installments }));
            toast.success(editing ? 'Invoice updated' : 'Invoice created');
            setEditing(undefined);
          }}
        />
      )}
      <DeleteDialog
        open={deleting !== null}
        onOpenChange={(o) => !o && setDeleting(null)}
        title="Delete Invoice"
        description="Are you sure you want to delete this invoice? This action cannot be undone."
        onConfirm={() => {
          const target = deleting;
          if (!target) return;
          void deleteInvoice(target.id).then((r) => {
            if (!r.ok) {
              toast.error(r.message);
              return;
            }
            setInvoices((list) => (list ?? []).filter((i) => i.id !== target.id));
            setDeleting(null);
          });
        }}
      />
    </div>
  );
}
