// DealsBoardView (/admin/real-estate/deals): deals on units as cards in
// stage columns, dragged across them (a lost stage asks for a reason); a won
// lease deal is finalized into its lease once.

import { useCallback, useEffect, useState } from 'react';
import { MoreVertical, Plus } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { ListPage } from '../../core/widgets/ListPage';
import { fieldClass, labelClass, Modal, outlineButton, primaryButton, FormField } from '../../core/widgets/Modal';
import { currencySymbol, useCurrency } from '../../sales/settings/CurrencyContext';
import { createDeal, createDealColumn, deleteDealColumn, fetchDealColumns, fetchDeals, leaseFromDeal, moveDeal, selectRealEstate } from './store';
import type { Deal, DealColumn } from './types';
import { AddCustomerDialog } from '../../core/widgets/CustomerPicker';
import { plainNumber, UnitLookup, useCustomers, useStaffList } from './ui';

/** The deals of each loaded column, in their order. */
export function dealsByColumn(columns: DealColumn[], deals: Deal[]): Map<string, Deal[]> {
  const out = new Map(columns.map((c) => [c.id, [] as Deal[]]));
  for (const d of deals) out.get(d.column?.id)?.push(d);
  for (const list of out.values()) list.sort((a, b) => a.order - b.order);
  return out;
}

function DealDialog({ columnId, onClose, onSaved }: { columnId: string | null; onClose: () => void; onSaved: () => void }) {
  const dispatch = useAppDispatch();
  const { currency, symbol } = useCurrency();
  const { customers, reload } = useCustomers();
  const staff = useStaffList();
  const [unit, setUnit] = useState<{ id: string; label: string } | null>(null);
  const [f, setF] = useState({ dealType: 'sale', customerId: '', agentId: '', dealValue: '', expectedCloseDate: '', notes: '' });
  const [adding, setAdding] = useState(false);
  const [busy, setBusy] = useState(false);
  const save = async () => {
    setBusy(true);
    const body = Object.fromEntries(
      Object.entries({ dealType: f.dealType, unitId: unit?.id, customerId: f.customerId, agentId: f.agentId, dealValue: Number(f.dealValue), currency, expectedCloseDate: f.expectedCloseDate, notes: f.notes.trim(), columnId: columnId ?? '' }).filter(([, v]) => v !== '' && v !== undefined),
    );
    const r = await dispatch(createDeal(body));
    setBusy(false);
    if (r.meta.requestStatus === 'rejected') return toast.error('Failed to create deal');
    toast.success(`Deal ${(r.payload as Deal).referenceNumber} created`);
    onSaved();
  };
  return (
    <Modal title=" New Deal" onClose={onClose} footer={<><button type="button" className={outlineButton} onClick={onClose}>Cancel</button><button type="button" className={primaryButton} disabled={busy || !unit || !f.dealValue} onClick={() => void save()}>{busy ? 'Creating...' : 'Create Deal'}</button></>}>
      <div className="space-y-3">
        <FormField id="deal-type" label="Deal Type"><select id="deal-type" className={fieldClass} value={f.dealType} onChange={(e) => setF((x) => ({ ...x, dealType: e.target.value }))}><option value="sale">Sale</option><option value="lease">Lease</option></select></FormField>
        <UnitLookup label="Unit / Property *" value={unit} onChange={setUnit} detail={(m) => ` (${m.purpose ?? '—'}, ${m.status})`} />
        <div>
          <div className="flex items-center justify-between"><label htmlFor="deal-customer" className={labelClass}>Customer (optional)</label><button type="button" className="text-xs text-blue-600" onClick={() => setAdding(true)}> Add new</button></div>
          <select id="deal-customer" className={fieldClass} value={f.customerId} onChange={(e) => setF((x) => ({ ...x, customerId: e.target.value }))}><option value="">None yet</option>{customers.map((c) => <option key={c.id} value={c.id}>{c.name}</option>)}</select>
        </div>
        <FormField id="deal-agent" label="Agent"><select id="deal-agent" className={fieldClass} value={f.agentId} onChange={(e) => setF((x) => ({ ...x, agentId: e.target.value }))}><option value="">Unassigned</option>{staff.map((s) => <option key={s.id} value={s.id}>{s.fullName}</option>)}</select></FormField>
        <div><label htmlFor="deal-value" className={labelClass}>Deal Value *</label><div className="flex items-center gap-1"><span className="text-sm text-gray-500">{symbol}</span><input id="deal-value" type="number" min={0} className={fieldClass} value={f.dealValue} onChange={(e) => setF((x) => ({ ...x, dealValue: e.target.value }))} /></div></div>
        <FormField id="deal-close" label="Expected Close"><input id="deal-close" type="date" className={fieldClass} value={f.expectedCloseDate} onChange={(e) => setF((x) => ({ ...x, expectedCloseDate: e.target.value }))} /></FormField>
        <FormField id="deal-notes" label="Notes"><textarea id="deal-notes" className={fieldClass} value={f.notes} onChange={(e) => setF((x) => ({ ...x, notes: e.target.value }))} /></FormField>
      </div>
      {adding && <AddCustomerDialog initialName="" onClose={() => setAdding(false)} onAdded={async (customer) => { setAdding(false); await reload(); setF((x) => ({ ...x, customerId: String(customer.id) })); }} />}
    </Modal>
  );
}

export default function DealsBoardView() {
  const dispatch = useAppDispatch();
  const store = useAppSelector((s) => selectRealEstate(s).realEstateDeals);
  const { currency } = useCurrency();
  const [over, setOver] = useState<string | null>(null);
  const [dialog, setDialog] = useState<null | { kind: 'deal'; columnId: string | null } | { kind: 'column' } | { kind: 'delete'; column: DealColumn } | { kind: 'lost'; deal: Deal; column: DealColumn } | { kind: 'lease'; deal: Deal }>(null);
  const [text, setText] = useState('');
  const [menu, setMenu] = useState<string | null>(null);
  const [terms, setTerms] = useState({ startDate: '', endDate: '', rentAmount: '', billingCycle: 'Monthly' });
  const loadDeals = useCallback(() => void dispatch(fetchDeals()), [dispatch]);
  useEffect(() => {
    void dispatch(fetchDealColumns());
    loadDeals();
  }, [dispatch, loadDeals]);
  const grouped = dealsByColumn(store.columns, store.deals);
  const move = async (deal: Deal, column: DealColumn, lostReason?: string) => {
    const order = (grouped.get(column.id) ?? []).filter((d) => d.id !== deal.id).length;
    const r = await dispatch(moveDeal({ id: deal.id, columnId: column.id, order, lostReason }));
    if (r.meta.requestStatus === 'rejected') toast.error('Failed to move deal');
    else if (column.isWonStage) toast.success('Deal marked Won — commission logged for the agent');
    loadDeals();
  };
  const drop = (column: DealColumn, dealId: string) => {
    setOver(null);
    const deal = store.deals.find((d) => d.id === dealId);
    if (!deal || deal.column.id === column.id) return;
    if (column.isLostStage) {
      setText('');
      setDialog({ kind: 'lost', deal, column });
    } else void move(deal, column);
  };
  const addColumn = async () => {
    const r = await dispatch(createDealColumn({ name: text.trim() }));
    if (r.meta.requestStatus === 'rejected') return toast.error('Failed to add column');
    toast.success('Column added');
    setDialog(null);
    void dispatch(fetchDealColumns());
  };
  const removeColumn = async (column: DealColumn) => {
    const r = await dispatch(deleteDealColumn(column.id));
    if (r.meta.requestStatus === 'rejected') return toast.error(r.payload as string);
    toast.success('Column deleted');
    setDialog(null);
  };
  const finalize = async (deal: Deal) => {
    const r = await dispatch(leaseFromDeal({ id: deal.id, body: { ...terms, rentAmount: Number(terms.rentAmount) } }));
    if (r.meta.requestStatus === 'rejected') return toast.error('Failed to create lease');
    toast.success('Lease created from deal');
    setDialog(null);
    loadDeals();
  };
  return (
    <ListPage title="Deals & Pipeline" subtitle="Drag deals across stages — Won deals auto-log agent commission" addLabel=" New Deal" onAdd={() => setDialog({ kind: 'deal', columnId: null })}>
      {store.columns.length === 0 ? (
        <p className="text-gray-500">Loading board…</p>
      ) : (
        <div className="flex gap-4 overflow-x-auto pb-4">
          {store.columns.map((column) => {
            const deals = grouped.get(column.id) ?? [];
            return (
              <section
                key={column.id}
                aria-label={column.name}
                className={`w-72 shrink-0 rounded-xl border p-3 ${over === column.id ? 'border-blue-400 bg-blue-50' : 'border-gray-200 bg-gray-50'}`}
                onDragOver={(e) => { e.preventDefault(); setOver(column.id); }}
                onDragLeave={() => setOver(null)}
                onDrop={(e) => { e.preventDefault(); drop(column, e.dataTransfer.getData('text/plain')); }}
              >
                <div className="mb-2 flex items-center justify-between">
                  <h2 className="font-semibold">{column.name} <span className="text-sm text-gray-500">{deals.length}</span></h2>
                  {!column.isWonStage && !column.isLostStage && (
                    <div className="relative">
                      <button type="button" aria-label={`Menu of ${column.name}`} onClick={() => setMenu(menu === column.id ? null : column.id)}><MoreVertical className="h-4 w-4" /></button>
                      {menu === column.id && <button type="button" className="absolute right-0 z-10 rounded border bg-white px-3 py-1 text-sm shadow" onClick={() => { setMenu(null); setDialog({ kind: 'delete', column }); }}>Delete</button>}
                    </div>
                  )}
                </div>
                <div className="space-y-2">
                  {deals.map((d) => (
                    <article key={d.id} draggable onDragStart={(e) => e.dataTransfer.setData('text/plain', d.id)} className="cursor-grab rounded-lg border bg-white p-3 text-sm shadow-sm" aria-label={d.referenceNumber}>
                      <div className="font-medium">{d.unit?.property?.title ?? d.referenceNumber}</div>
                      <div className="text-xs uppercase tracking-wide text-gray-500">{d.dealType}</div>
                      {d.customer && <div>{d.customer.name}</div>}
                      <div>{currencySymbol(d.currency || currency)}{plainNumber(d.dealValue)}</div>
                      {d.agent && <div className="text-xs text-gray-500">{d.agent.fullName.charAt(0)} · {d.agent.fullName}</div>}
                      {d.status === 'Won' && d.dealType === 'lease' && (d.leaseId ? <div className="text-xs text-green-700">Lease created</div> : <button type="button" className="text-xs text-blue-600" onClick={() => { setTerms({ startDate: '', endDate: '', rentAmount: String(d.dealValue), billingCycle: 'Monthly' }); setDialog({ kind: 'lease', deal: d }); }}>Finalize lease →</button>)}
                    </article>
                  ))}
                </div>
                <button type="button" className="mt-2 inline-flex items-center gap-1 text-sm text-gray-600" onClick={() => setDialog({ kind: 'deal', columnId: column.id })}><Plus className="h-4 w-4" /> Add deal</button>
              </section>
            );
          })}
          <button type="button" className="w-72 shrink-0 rounded-xl border-2 border-dashed border-gray-300 p-3 text-gray-500" onClick={() => { setText(''); setDialog({ kind: 'column' }); }}>Add column</button>
        </div>
      )}
      {dialog?.kind === 'deal' && <DealDialog columnId={dialog.columnId} onClose={() => setDialog(null)} onSaved={() => { setDialog(null); loadDeals(); }} />}
      {dialog?.kind === 'column' && (
        <Modal title="Add Column" onClose={() => setDialog(null)} footer={<><button type="button" className={outlineButton} onClick={() => setDialog(null)}>Cancel</button><button type="button" className={primaryButton} disabled={!text.trim()} onClick={() => void addColumn()}>Add</button></>}>
          <label htmlFor="column-name" className={labelClass}>Column Name</label>
          <input id="column-name" className={fieldClass} placeholder="e.g. Site Visit" value={text} onChange={(e) => setText(e.target.value)} />
        </Modal>
      )}
      {dialog?.kind === 'delete' && (
        <Modal title="Delete Column" onClose={() => setDialog(null)} footer={<><button type="button" className={outlineButton} onClick={() => setDialog(null)}>Cancel</button><button type="button" className={primaryButton} onClick={() => void removeColumn(dialog.column)}>Delete</button></>}>
          <p>Delete this column? This only works if it has no deals in it.</p>
        </Modal>
      )}
      {dialog?.kind === 'lost' && (
        <Modal title="Mark as Lost" onClose={() => setDialog(null)} footer={<><button type="button" className={outlineButton} onClick={() => setDialog(null)}>Cancel</button><button type="button" className={primaryButton} onClick={() => { const d = dialog; setDialog(null); void move(d.deal, d.column, text.trim() || undefined); }}>Confirm</button></>}>
          <label htmlFor="lost-reason" className={labelClass}>Reason (optional)</label>
          <input id="lost-reason" className={fieldClass} placeholder="e.g. Went with another agency" value={text} onChange={(e) => setText(e.target.value)} />
        </Modal>
      )}
      {dialog?.kind === 'lease' && (
        <Modal title={`Finalize Lease — ${dialog.deal.referenceNumber}`} onClose={() => setDialog(null)} footer={<><button type="button" className={outlineButton} onClick={() => setDialog(null)}>Cancel</button><button type="button" className={primaryButton} disabled={store.actionLoading || !terms.startDate || !terms.endDate || !terms.rentAmount} onClick={() => void finalize(dialog.deal)}>{store.actionLoading ? 'Creating...' : 'Create Lease'}</button></>}>
          <div className="space-y-3">
            <FormField id="fin-start" label="Start Date *"><input id="fin-start" type="date" className={fieldClass} value={terms.startDate} onChange={(e) => setTerms((t) => ({ ...t, startDate: e.target.value }))} /></FormField>
            <FormField id="fin-end" label="End Date *"><input id="fin-end" type="date" className={fieldClass} value={terms.endDate} onChange={(e) => setTerms((t) => ({ ...t, endDate: e.target.value }))} /></FormField>
            <FormField id="fin-rent" label="Rent Amount *"><input id="fin-rent" type="number" className={fieldClass} value={terms.rentAmount} onChange={(e) => setTerms((t) => ({ ...t, rentAmount: e.target.value }))} /></FormField>
            <FormField id="fin-cycle" label="Billing Cycle"><select id="fin-cycle" className={fieldClass} value={terms.billingCycle} onChange={(e) => setTerms((t) => ({ ...t, billingCycle: e.target.value }))}><option>Monthly</option><option>Quarterly</option><option>Annually</option></select></FormField>
          </div>
        </Modal>
      )}
    </ListPage>
  );
}
