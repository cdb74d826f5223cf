// The pieces the real-estate views share: status badges, the filter toggle,
// the pager, the unit look-up, the option select with its " Add new" dialog,
// the signature pad, and the staff and customer lists the dialogs choose from
// (the customer picker itself is a core widget).

import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { Filter, Plus } from 'lucide-react';
import { ApiTransport } from '../../core/api/transport';
import { readList } from '../../core/api/envelope';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { badgeClass, type BadgeTone } from '../../core/widgets/badge-tones';
import { fieldClass, labelClass, Modal, outlineButton, primaryButton } from '../../core/widgets/Modal';
import { TablePagination } from '../../core/widgets/TablePagination';
import { fetchCustomers, type CustomerRecord } from '../../sales/customers/customers-store';
import { fetchStaff } from '../../people/staff/staff-store';
import type { StaffMember } from '../../people/staff/types';
import { createOption, fetchOptions, selectRealEstate } from './store';
import type { OptionListType, UnitMatch } from './types';

export function Badge({ tone, children }: { tone: BadgeTone; children: ReactNode }) {
  return <span className={badgeClass(tone, 'rounded-full')}>{children}</span>;
}

/** The tone of a status from a table, grey when unknown. */
export function toneOf(table: Record<string, BadgeTone>, status: string): BadgeTone {
  return table[status] ?? 'gray';
}

export function FilterToggle({ open, onToggle }: { open: boolean; onToggle: () => void }) {
  return (
    <button type="button" className={outlineButton} aria-pressed={open} onClick={onToggle}>
      <Filter aria-hidden className="h-4 w-4" /> Filter
    </button>
  );
}

export const PAGE_SIZES = [10, 20, 50] as const;

export function Pager({ page, limit, total, onPage, onLimit }: { page: number; limit: number; total: number; onPage: (p: number) => void; onLimit: (l: number) => void }) {
  return (
    <TablePagination
      page={page}
      totalPages={Math.max(1, Math.ceil(total / limit))}
      onPageChange={onPage}
      pageSize={limit}
      onPageSizeChange={onLimit}
      pageSizeOptions={PAGE_SIZES}
    />
  );
}

/** A number in the device's number form. */
export function plainNumber(value: unknown, minimumFractionDigits = 0): string {
  const n = Number(value);
  return Number.isFinite(n) ? n.toLocaleString(undefined, { minimumFractionDigits, maximumFractionDigits: 2 }) : '—';
}

/** The first 200 customers, reloaded on demand. */
export function useCustomers() {
  const dispatch = useAppDispatch();
  const [customers, setCustomers] = useState<CustomerRecord[]>([]);
  const reload = useCallback(async () => {
    const r = await dispatch(fetchCustomers({ page: 1, limit: 200 }));
    if (r.meta.requestStatus === 'fulfilled') {
      const list = (r.payload as { items: CustomerRecord[] }).items ?? [];
      setCustomers(list);
      return list;
    }
    return null;
  }, [dispatch]);
  useEffect(() => {
    void reload();
  }, [reload]);
  return { customers, reload };
}

export function useStaffList(): StaffMember[] {
  const dispatch = useAppDispatch();
  const [staff, setStaff] = useState<StaffMember[]>([]);
  useEffect(() => {
    void dispatch(fetchStaff()).then((r) => {
      if (r.meta.requestStatus === 'fulfilled') setStaff(r.payload as StaffMember[]);
    });
  }, [dispatch]);
  return staff;
}

/** Units matching the text, asked 250 ms after typing stops; none on failure. */
export function UnitLookup({
  label,
  value,
  onChange,
  detail = (m) => ` (${m.status})`,
}: {
  label: string;
  value: { id: string; label: string } | null;
  onChange: (u: { id: string; label: string } | null) => void;
  detail?: (m: UnitMatch) => string;
}) {
  const [text, setText] = useState('');
  const [matches, setMatches] = useState<UnitMatch[]>([]);
  useEffect(() => {
    if (!text.trim()) {
      setMatches([]);
      return;
    }
    let live = true;
    const timer = window.setTimeout(() => {
      ApiTransport(`/admin/real-estate/unit-lookup?search=${encodeURIComponent(text.trim())}`)
        .then(async (r) => (r.ok ? readList<UnitMatch>(await r.json()) : []))
        .catch(() => [])
        .then((list) => live && setMatches(list));
    }, 250);
    return () => {
      live = false;
      window.clearTimeout(timer);
    };
  }, [text]);
  return (
    <div>
      <span className={labelClass}>{label}</span>
      {value ? (
        <div className="flex items-center justify-between rounded-md border border-gray-300 px-3 py-2 text-sm">
          <span>{value.label || 'Selected unit'}</span>
          <button type="button" className="text-xs text-blue-600" onClick={() => onChange(null)}>Change</button>
        </div>
      ) : (
        <>
          <input aria-label={label} className={fieldClass} placeholder="Search by property title or unit number..." value={text} onChange={(e) => setText(e.target.value)} />
          {matches.length > 0 && (
            <ul className="mt-1 rounded-md border border-gray-200 text-sm">
              {matches.map((m) => (
                <li key={m.id}>
                  <button type="button" className="w-full px-3 py-1.5 text-left hover:bg-gray-50" onClick={() => { onChange({ id: m.id, label: m.label }); setText(''); }}>
                    {m.label}
                    <span className="text-gray-500">{detail(m)}</span>
                  </button>
                </li>
              ))}
            </ul>
          )}
        </>
      )}
    </div>
  );
}

/** A select over one option list, with " Add new". */
export function OptionSelect({ label, listType, value, onChange, allowEmpty = false }: { label: string; listType: OptionListType; value: string; onChange: (v: string) => void; allowEmpty?: boolean }) {
  const dispatch = useAppDispatch();
  const options = useAppSelector((s) => selectRealEstate(s).realEstatePropertyOptions.byListType[listType]);
  const [adding, setAdding] = useState(false);
  const [name, setName] = useState('');
  const loaded = useRef(false);
  useEffect(() => {
    if (loaded.current) return;
    loaded.current = true;
    void dispatch(fetchOptions(listType));
  }, [dispatch, listType]);
  const add = async () => {
    if (!name.trim()) return;
    const r = await dispatch(createOption({ listType, name: name.trim() }));
    if (r.meta.requestStatus === 'rejected') {
      toast.error(`Failed to add ${label.toLowerCase()}`);
      return;
    }
    onChange(name.trim());
    toast.success(`${label} added`);
    setAdding(false);
    setName('');
  };
  return (
    <div>
      <div className="mb-1 flex items-center justify-between">
        <span className={labelClass}>{label}</span>
        <button type="button" className="inline-flex items-center text-xs text-blue-600" onClick={() => setAdding(true)}>
          <Plus aria-hidden className="h-3 w-3" /> Add new
        </button>
      </div>
      <select aria-label={label} className={fieldClass} value={value} onChange={(e) => onChange(e.target.value)}>
        {allowEmpty || !value ? <option value="">—</option> : null}
        {options.map((o) => (
          <option key={o.id} value={o.name}>{o.name}</option>
        ))}
      </select>
      {adding && (
        <Modal
          title={`Add ${label}`}
          onClose={() => setAdding(false)}
          footer={
            <>
              <button type="button" className={outlineButton} onClick={() => setAdding(false)}>Cancel</button>
              <button type="button" className={primaryButton} disabled={!name.trim()} onClick={() => void add()}>Add</button>
            </>
          }
        >
          <input aria-label={`New ${label}`} className={fieldClass} placeholder={`e.g. ${label}`} value={name} onChange={(e) => setName(e.target.value)} onKeyDown={(e) => e.key === 'Enter' && void add()} />
        </Modal>
      )}
    </div>
  );
}

/** A 340 × 140 drawing surface; `onChange` gets whether anything is drawn. */
export function SignaturePad({ canvasRef, onDrawn }: { canvasRef: React.RefObject<HTMLCanvasElement | null>; onDrawn: (drawn: boolean) => void }) {
  const drawing = useRef(false);
  const point = (e: { clientX: number; clientY: number }) => {
    const canvas = canvasRef.current!;
    const rect = canvas.getBoundingClientRect();
    return { x: ((e.clientX - rect.left) * canvas.width) / (rect.width || canvas.width), y: ((e.clientY - rect.top) * canvas.height) / (rect.height || canvas.height) };
  };
  const start = (e: { clientX: number; clientY: number }) => {
    const ctx = canvasRef.current?.getContext('2d');
    if (!ctx) return;
    drawing.current = true;
    const p = point(e);
    ctx.beginPath();
    ctx.moveTo(p.x, p.y);
  };
  const move = (e: { clientX: number; clientY: number }) => {
    const ctx = canvasRef.current?.getContext('2d');
    if (!drawing.current || !ctx) return;
    const p = point(e);
    ctx.lineWidth = 2;
    ctx.lineCap = 'round';
    ctx.strokeStyle = '#111827';
    ctx.lineTo(p.x, p.y);
    ctx.stroke();
    onDrawn(true);
  };
  const end = () => {
    drawing.current = false;
  };
  return (
    <canvas
      ref={canvasRef}
      width={340}
      height={140}
      aria-label="Signature pad"
      className="w-full rounded border-2 border-dashed border-gray-300 bg-white"
      style={{ height: 140, touchAction: 'none' }}
      onMouseDown={start}
      onMouseMove={move}
      onMouseUp={end}
      onMouseLeave={end}
      onTouchStart={(e) => start(e.touches[0])}
      onTouchMove={(e) => move(e.touches[0])}
      onTouchEnd={end}
    />
  );
}

export function clearPad(canvas: HTMLCanvasElement | null) {
  canvas?.getContext('2d')?.clearRect(0, 0, canvas.width, canvas.height);
}
