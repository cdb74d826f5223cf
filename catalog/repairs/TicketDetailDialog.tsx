// TicketDetailDialog: one repair ticket with its facts, parts and charges,
// the payment summary with collection, assignment, status buttons, deletion
// and the printed ticket.

import { useState } from 'react';
import { Printer, Trash2, X } from 'lucide-react';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { Modal, StatusBadge, dangerButton, fieldClass, outlineButton, primaryButton } from './ui';
import {
  BALANCE_THRESHOLD,
  chargeValue,
  chargesTotal,
  num,
  outstanding,
  partsTotal,
  PriorityClasses,
  type RepairTicket,
  type StaffMember,
  type TicketStatusRecord,
} from './types';

export interface TicketDetailDialogProps {
  ticket: RepairTicket;
  detailLoading: boolean;
  busy: boolean;
  statuses: readonly TicketStatusRecord[];
  statusChoices: readonly string[];
  staff: readonly StaffMember[];
  /** Admin and staff users: payments, assignment and status changes. */
  mayManage: boolean;
  mayDelete: boolean;
  onClose: () => void;
  onStatus: (status: string) => void;
  onCollect: (amount: number) => Promise<boolean>;
  onMarkPaid: () => void;
  onAssign: (userId: string | null) => void;
  onDelete: () => void;
  onPrint: () => void;
}

function Fact({ label, value }: { label: string; value: string }) {
  return (
    <div>
      <div className="text-xs text-gray-500">{label}</div>
      <div className="text-sm font-medium text-gray-900 dark:text-gray-100">{value}</div>
    </div>
  );
}

export function TicketDetailDialog(props: TicketDetailDialogProps) {
  const { ticket, detailLoading, busy, statuses, statusChoices, staff, mayManage, mayDelete } = props;
  const { fmt, symbol } = useCurrency();
  const [collecting, setCollecting] = useState(false);
  const [amount, setAmount] = useState('');
  const [blocked, setBlocked] = useState<string | null>(null);
  const [confirmDelete, setConfirmDelete] = useState(false);

  const parts = partsTotal(ticket.products);
  const charges = chargesTotal(ticket.miscCharges, parts);
  const owed = outstanding(ticket);
  const owedText = fmt(owed);
  const device = ticket.deviceRef ? ticket.deviceRef.name + (ticket.deviceRef.model ? ` — ${ticket.deviceRef.model}` : '') : '';
  const brandModel = [ticket.brand, ticket.model].filter(Boolean).join(' ');

  const chooseStatus = (status: string) => {
    if (status === 'Completed' && owed > BALANCE_THRESHOLD) {
      setBlocked(`Cannot mark as Completed — outstanding balance of ${owedText} must be collected first.`);
      return;
    }
    setBlocked(null);
    props.onStatus(status);
  };

  const collect = async () => {
    const value = parseFloat(amount);
    if (!Number.isFinite(value) || value <= 0) return;
    if (await props.onCollect(value)) {
      setAmount('');
      setCollecting(false);
    }
  };

  return (
    <Modal
      title={ticket.ticketNumber}
      onClose={props.onClose}
      wide
      footer={
        <>
          <button type="button" className={outlineButton} onClick={props.onPrint}>
            <Printer className="h-4 w-4" /> Print Receipt
          </button>
          <button type="button" className={outlineButton} onClick={props.onClose}>
            Close
          </button>
        </>
      }
    >
      <div className="space-y-5">
        <div className="flex flex-wrap items-center gap-3">
          <StatusBadge name={ticket.status} statuses={statuses} />
          <span className={`text-sm font-medium ${PriorityClasses[ticket.priority] ?? ''}`}>Priority: {ticket.priority}</span>
        </div>

        <div className="grid grid-cols-2 gap-3 sm:grid-cols-3">
          {ticket.customerName && <Fact label="Customer" value={ticket.customerName} />}
          <Fact label="Phone" value={ticket.customerPhone || '—'} />
          {ticket.manufacturerRef?.name && <Fact label="Manufacturer" value={ticket.manufacturerRef.name} />}
          {device && <Fact label="Device" value={device} />}
          {brandModel && <Fact label="Brand & Model" value={brandModel} />}
          {ticket.physicalLocation && <Fact label="Location" value={ticket.physicalLocation} />}
          {ticket.expectedCompletion && <Fact label="Expected Completion" value={ticket.expectedCompletion.slice(0, 10)} />}
          {ticket.lockCode && <Fact label={ticket.lockType === 'pattern' ? 'Pattern Lock' : 'Passcode'} value={ticket.lockCode} />}
          {ticket.warrantyDays ? <Fact label="Warranty" value={`${ticket.warrantyDays} Days`} /> : null}
        </div>
        <div>
          <div className="text-xs text-gray-500">Issue Description</div>
          <p className="whitespace-pre-wrap text-sm text-gray-900 dark:text-gray-100">{ticket.issue}</p>
        </div>

        {detailLoading ? (
          <p className="text-sm text-gray-500">Loading details...</p>
        ) : (
          <>
            {(ticket.products?.length ?? 0) > 0 && (
              <section>
                <h3 className="mb-2 text-sm font-semibold">Parts Used</h3>
                <table className="w-full text-sm" aria-label="Parts Used">
                  <thead>
                    <tr className="text-left text-xs text-gray-500">
                      <th>Product</th>
                      <th className="text-right">Qty</th>
                      <th className="text-right">Unit</th>
                      <th className="text-right">Total</th>
                    </tr>
                  </thead>
                  <tbody>
                    {ticket.products!.map((p, i) => (
                      <tr key={p.id ?? i}>
                        <td>{p.product?.name ?? 'Item'}</td>
                        <td className="text-right">{String(p.quantity)}</td>
                        <td className="text-right">{fmt(num(p.unitPrice))}</td>
                        <td className="text-right">{fmt(num(p.quantity) * num(p.unitPrice))}</td>
                      </tr>
                    ))}
                  </tbody>
                  <tfoot>
                    <tr className="font-semibold">
                      <td colSpan={3}>Parts Total</td>
                      <td className="text-right">{fmt(parts)}</td>
                    </tr>
                  </tfoot>
                </table>
              </section>
            )}
            {(ticket.miscCharges?.length ?? 0) > 0 && (
              <section>
                <h3 className="mb-2 text-sm font-semibold">Misc Charges</h3>
                <table className="w-full text-sm" aria-label="Misc Charges">
                  <thead>
                    <tr className="text-left text-xs text-gray-500">
                      <th>Charge</th>
                      <th className="text-right">Rate</th>
                      <th className="text-right">Amount</th>
                    </tr>
                  </thead>
                  <tbody>
                    {ticket.miscCharges!.map((c, i) => (
                      <tr key={i}>
                        <td>{c.name}</td>
                        <td className="text-right">{c.type === 'percentage' ? `${num(c.amount)}%` : fmt(num(c.amount))}</td>
                        <td className="text-right">{fmt(chargeValue(c, parts))}</td>
                      </tr>
                    ))}
                  </tbody>
                  <tfoot>
                    <tr className="font-semibold">
                      <td colSpan={2}>Charges Total</td>
                      <td className="text-right">{fmt(charges)}</td>
                    </tr>
                  </tfoot>
                </table>
              </section>
            )}
          </>
        )}

        <section className="rounded-lg bg-gray-50 p-4 dark:bg-gray-800" aria-label="Payment Summary">
          <h3 className="mb-2 text-sm font-semibold">Payment Summary</h3>
          <dl className="space-y-1 text-sm">
            {parts > 0 && (
              <div className="flex justify-between">
                <dt>Parts Total</dt>
                <dd>{fmt(parts)}</dd>
              </div>
            )}
            {charges > 0 && (
              <div className="flex justify-between">
                <dt>Misc Charges</dt>
                <dd>{fmt(charges)}</dd>
              </div>
            )}
            <div className="flex justify-between">
              <dt>Estimated Cost</dt>
              <dd>{fmt(num(ticket.estimatedCost))}</dd>
            </div>
            <div className="flex justify-between">
              <dt>Advance Paid</dt>
              <dd>{fmt(num(ticket.advancePayment))}</dd>
            </div>
            <div className="flex justify-between font-semibold">
              <dt>Outstanding</dt>
              {owed > 0 ? <dd className="text-red-600">{owedText}</dd> : <dd className="text-green-600">Fully Paid</dd>}
            </div>
          </dl>
          {mayManage && owed > BALANCE_THRESHOLD && (
            <div className="mt-3">
              {collecting ? (
                <div className="flex items-center gap-2">
                  <span className="text-sm text-gray-500">{symbol}</span>
                  <input
                    type="number"
                    min={0.01}
                    step={0.01}
                    aria-label="Payment amount"
                    className={fieldClass}
                    value={amount}
                    onChange={(e) => setAmount(e.target.value)}
                  />
                  <button type="button" className={primaryButton} disabled={busy || amount === ''} onClick={() => void collect()}>
                    {busy ? 'Saving...' : 'Collect'}
                  </button>
                  <button type="button" aria-label="Cancel payment" className={outlineButton} onClick={() => setCollecting(false)}>
                    <X className="h-4 w-4" />
                  </button>
                </div>
              ) : (
                <div className="flex gap-2">
                  <button type="button" className={primaryButton} onClick={() => setCollecting(true)}>
                    Collect Payment
                  </button>
                  <button type="button" className={outlineButton} disabled={busy} onClick={props.onMarkPaid}>
                    Mark Fully Paid
                  </button>
                </div>
              )}
            </div>
          )}
        </section>

        <section>
          <h3 className="mb-1 text-sm font-semibold">Assigned To</h3>
          {mayManage ? (
            <select
              aria-label="Assigned To"
              className={fieldClass}
              value={ticket.assignedUser?.id ?? ''}
              disabled={busy}
              onChange={(e) => props.onAssign(e.target.value || null)}
            >
              <option value="">Unassigned</option>
              {staff.map((s) => (
                <option key={s.id} value={s.id}>
                  {s.fullName}
                </option>
              ))}
            </select>
          ) : (
            <p className="text-sm">{ticket.assignedUser?.name || 'Unassigned'}</p>
          )}
        </section>

        {mayManage && (
          <section>
            <h3 className="mb-2 text-sm font-semibold">Update Status</h3>
            <div className="flex flex-wrap gap-2">
              {statusChoices.map((name) => {
                const current = name === ticket.status;
                const held = name === 'Completed' && owed > BALANCE_THRESHOLD;
                return (
                  <button
                    key={name}
                    type="button"
                    aria-pressed={current}
                    title={held ? `Outstanding balance ${owedText} must be collected first` : undefined}
                    disabled={busy}
                    onClick={() => chooseStatus(name)}
                    className={`rounded-full border px-3 py-1 text-xs font-medium ${current ? 'border-blue-600 bg-blue-600 text-white' : 'border-gray-300 text-gray-700 hover:bg-gray-50 dark:text-gray-200'}`}
                  >
                    {name}
                  </button>
                );
              })}
            </div>
            {blocked && (
              <p role="alert" className="mt-2 text-sm text-red-600">
                {blocked}
              </p>
            )}
          </section>
        )}

        {mayDelete && (
          <div>
            <button type="button" className={`${dangerButton}`} onClick={() => setConfirmDelete(true)}>
              <Trash2 className="h-4 w-4" /> Delete Ticket
            </button>
          </div>
        )}
      </div>

      {confirmDelete && (
        <Modal
          title="Delete Ticket"
          onClose={() => setConfirmDelete(false)}
          footer={
            <>
              <button type="button" className={outlineButton} disabled={busy} onClick={() => setConfirmDelete(false)}>
                Cancel
              </button>
              <button
                type="button"
                className={dangerButton}
                disabled={busy}
                onClick={() => {
                  setConfirmDelete(false);
                  props.onDelete();
                }}
              >
                {busy ? 'Deleting...' : 'Delete'}
              </button>
            </>
          }
        >
          <p className="text-sm">
            Are you sure you want to delete ticket <b>#{ticket.ticketNumber}</b>? This action cannot be undone.
          </p>
        </Modal>
      )}
    </Modal>
  );
}
