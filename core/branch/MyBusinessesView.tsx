// MyBusinessesView ("/admin/my-businesses"): the main location and the
// branches as cards, searched by name or location, 11 to a page, exported as
// CSV, switched to, added, edited and deleted. After every change the list and
// the branch switcher's list are loaded again.

import { useEffect, useId, useMemo, useState, type FormEvent } from 'react';
import { useSelector } from 'react-redux';
import { Download, MapPin, Pencil, Phone, Plus, Trash2, X } from 'lucide-react';
import { toast } from '../feedback/toast';
import { useAppDispatch, useAppSelector } from '../store/hooks';
import { CsvExport } from '../widgets/CsvExport';
import { DeleteDialog } from '../widgets/DeleteDialog';
import { PhoneInput, isPhoneValid } from '../widgets/PhoneInput';
import { SearchInput } from '../widgets/SearchInput';
import { TablePagination } from '../widgets/TablePagination';
import { clearBranch, refreshBranches, setActiveBranch } from './branch-store';
import { isCurrentLocation } from './BranchSwitcher';
import {
  addBranch,
  deleteBranch,
  fetchMyBusinesses,
  updateBranch,
  updateMain,
  type MyBusinessesState,
} from './my-businesses-store';
import type { LocationRecord } from './types';
import { PermissionGuard } from '../portals/guards';

export const BUSINESSES_PER_PAGE = 11;

type MyBusinessesRoot = { admin: { myBusinesses: MyBusinessesState } };

interface ShownLocation extends LocationRecord {
  isMain: boolean;
}

const buttonClass =
  'inline-flex items-center gap-2 rounded-lg bg-blue-600 px-4 py-2 text-sm font-medium text-white hover:bg-blue-700 disabled:cursor-not-allowed disabled:opacity-60';
const outlineClass =
  'inline-flex items-center gap-2 rounded-lg border border-gray-300 px-3 py-1.5 text-sm font-medium text-gray-700 hover:bg-gray-50 dark:border-gray-600 dark:text-gray-200 dark:hover:bg-gray-800';
const fieldClass =
  'w-full rounded-md border border-gray-300 bg-white px-3 py-2 text-sm text-gray-900 outline-none focus:border-blue-500 focus:ring-1 focus:ring-blue-500 dark:border-gray-600 dark:bg-gray-800 dark:text-gray-100';

/** The rows of the "businesses" CSV: every location, main first. */
export function businessesCsvRows(list: readonly ShownLocation[]): string[][] {
  return list.map((record) => [record.name, record.businessType || '—', record.status ?? '', record.isMain ? 'Yes' : 'No']);
}

function matches(record: LocationRecord, search: string): boolean {
  const needle = search.trim().toLowerCase();
  if (!needle) return true;
  return [record.name, record.country].some((text) => (text ?? '').toLowerCase().includes(needle));
}

function optional(text: string): string | undefined {
  const trimmed = text.trim();
  return trimmed ? trimmed : undefined;
}

type DialogState = { mode: 'add' } | { mode: 'edit'; record: ShownLocation };

function LocationDialog({
  dialog,
  mainLocation,
  onClose,
  onSaved,
}: {
  dialog: DialogState;
  mainLocation: string;
  onClose: () => void;
  onSaved: () => void;
}) {
  const dispatch = useAppDispatch();
  const editing = dialog.mode === 'edit' ? dialog.record : null;
  const [name, setName] = useState(editing?.name ?? '');
  const [phone, setPhone] = useState(editing?.phone ?? '');
  const [location, setLocation] = useState(editing ? (editing.country ?? '') : mainLocation);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const ids = { title: useId(), name: useId(), phone: useId(), location: useId() };

  const title = editing ? (editing.isMain ? 'Edit Primary Business' : 'Edit Branch') : 'Add Branch Location';
  const canSave = name.trim() !== '' && isPhoneValid(phone) && !saving;

  const save = async (event: FormEvent) => {
    event.preventDefault();
    if (!isPhoneValid(phone)) {
      toast.error('Please enter a valid phone number');
      return;
    }
    if (!name.trim()) return;
    setSaving(true);
    setError(null);
    const place = optional(location);
    // A new location leaves blanks out; an edit sends null for a cleared field so the service clears it.
    const outcome = !editing
      ? await dispatch(addBranch({ name: name.trim(), ...(phone ? { phone } : {}), ...(place ? { country: place } : {}) }))
      : editing.isMain
        ? await dispatch(updateMain({ name: name.trim(), phone: phone || null, address: place ?? null }))
        : await dispatch(updateBranch({ id: editing.id, name: name.trim(), phone: phone || null, country: place ?? null }));
    setSaving(false);
    if (outcome.meta.requestStatus === 'rejected') {
      const message = typeof outcome.payload === 'string' ? outcome.payload : undefined;
      const fixed = ['Failed to update branch', 'Failed to update business'];
      const shown = !editing ? message || 'Failed to add branch' : !message || fixed.includes(message) ? 'Failed to save changes' : message;
      setError(shown);
      toast.error(shown);
      return;
    }
    toast.success(!editing ? 'Branch added' : editing.isMain ? 'Business updated' : 'Branch updated');
    onSaved();
  };

  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-4"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget && !saving) onClose();
      }}
    >
      <form
        role="dialog"
        aria-modal="true"
        aria-labelledby={ids.title}
        onSubmit={save}
        className="w-full max-w-md space-y-4 rounded-xl bg-white p-6 shadow-xl dark:bg-gray-900"
      >
        <div className="flex items-center justify-between">
          <h2 id={ids.title} className="text-lg font-semibold text-gray-900 dark:text-gray-100">
            {title}
          </h2>
          <button type="button" aria-label="Close" onClick={onClose} className="rounded p-1 text-gray-500 hover:bg-gray-100 dark:hover:bg-gray-800">
            <X aria-hidden="true" className="h-4 w-4" />
          </button>
        </div>
        <div className="space-y-1">
          <label htmlFor={ids.name} className="text-sm font-medium text-gray-700 dark:text-gray-300">
            {editing ? 'Name *' : 'Branch Name *'}
          </label>
          <input
            id={ids.name}
            value={name}
            onChange={(event) => setName(event.target.value)}
            placeholder={editing ? undefined : 'e.g. Downtown Branch'}
            className={fieldClass}
          />
        </div>
        <div className="space-y-1">
          <label htmlFor={ids.phone} className="text-sm font-medium text-gray-700 dark:text-gray-300">
            Phone
          </label>
          <PhoneInput id={ids.phone} value={phone} onChange={setPhone} placeholder="e.g. 03XX-XXXXXXX" />
        </div>
        <div className="space-y-1">
          <label htmlFor={ids.location} className="text-sm font-medium text-gray-700 dark:text-gray-300">
            Location / City
          </label>
          <input
            id={ids.location}
            value={location}
            onChange={(event) => setLocation(event.target.value)}
            placeholder="City or address"
            className={fieldClass}
          />
        </div>
        {error && <p className="text-sm text-red-600 dark:text-red-400">{error}</p>}
        <div className="flex justify-end gap-2">
          <button type="button" onClick={onClose} disabled={saving} className={outlineClass}>
            Cancel
          </button>
          <button type="submit" disabled={!canSave} className={buttonClass}>
            {editing ? (saving ? 'Saving...' : 'Save Changes') : saving ? 'Adding...' : 'Add Branch'}
          </button>
        </div>
      </form>
    </div>
  );
}

function StatusTag({ status }: { status: string | null | undefined }) {
  if (!status) return null;
  const tone =
    status === 'Active'
      ? 'bg-green-100 text-green-700 dark:bg-green-900/40 dark:text-green-300'
      : 'bg-gray-100 text-gray-600 dark:bg-gray-800 dark:text-gray-300';
  return <span className={`rounded-full px-2 py-0.5 text-xs font-medium ${tone}`}>{status}</span>;
}

function LocationCard({
  record,
  current,
  onSwitch,
  onEdit,
  onDelete,
}: {
  record: ShownLocation;
  current: boolean;
  onSwitch: () => void;
  onEdit: () => void;
  onDelete: () => void;
}) {
  return (
    <article
      aria-label={record.name}
      className="flex flex-col gap-3 rounded-xl border border-gray-200 bg-white p-5 shadow-sm dark:border-gray-700 dark:bg-gray-900"
    >
      <div className="flex items-start justify-between gap-2">
        <div className="min-w-0">
          <h3 className="flex items-center gap-2 truncate font-semibold text-gray-900 dark:text-gray-100">
            {record.name}
            {record.isMain && (
              <span className="rounded bg-blue-100 px-1.5 py-0.5 text-xs font-medium text-blue-700 dark:bg-blue-900/40 dark:text-blue-300">
                Primary
              </span>
            )}
          </h3>
          <p className="text-sm text-gray-500 dark:text-gray-400">{record.businessType || '—'}</p>
        </div>
        <StatusTag status={record.status} />
      </div>
      <div className="space-y-1 text-sm text-gray-600 dark:text-gray-300">
        {record.country && (
          <p className="flex items-center gap-2">
            <MapPin aria-hidden="true" className="h-4 w-4" />
            {record.country}
          </p>
        )}
        {record.phone && (
          <p className="flex items-center gap-2">
            <Phone aria-hidden="true" className="h-4 w-4" />
            {record.phone}
          </p>
        )}
      </div>
      <div className="mt-auto flex items-center gap-2">
        {current ? (
          <button type="button" disabled className="rounded-lg bg-blue-600 px-3 py-1.5 text-sm font-medium text-white">
            Active
          </button>
        ) : (
          <button type="button" onClick={onSwitch} className={outlineClass}>
            Switch
          </button>
        )}
        <button type="button" onClick={onEdit} className={outlineClass}>
          <Pencil aria-hidden="true" className="h-4 w-4" />
          Edit
        </button>
        {!record.isMain && (
          <button
            type="button"
            aria-label={`Delete ${record.name}`}
            onClick={onDelete}
            className="ml-auto rounded-lg p-2 text-red-600 hover:bg-red-50 dark:text-red-400 dark:hover:bg-red-900/30"
          >
            <Trash2 aria-hidden="true" className="h-4 w-4" />
          </button>
        )}
      </div>
    </article>
  );
}

function MyBusinesses() {
  const dispatch = useAppDispatch();
  const { main, branches, loading, actionLoading } = useSelector((state: MyBusinessesRoot) => state.admin.myBusinesses);
  const activeBranch = useAppSelector((state) => state.branch.activeBranch);
  const [search, setSearch] = useState('');
  const [page, setPage] = useState(1);
  const [dialog, setDialog] = useState<DialogState | null>(null);
  const [deleting, setDeleting] = useState<ShownLocation | null>(null);

  const load = () => dispatch(fetchMyBusinesses());
  useEffect(() => {
    void load();
  }, [dispatch]);

  const all = useMemo<ShownLocation[]>(
    () => [...(main ? [{ ...main, isMain: true }] : []), ...branches.map((record) => ({ ...record, isMain: false }))],
    [main, branches],
  );
  const found = useMemo(() => all.filter((record) => matches(record, search)), [all, search]);
  const pages = Math.max(1, Math.ceil(found.length / BUSINESSES_PER_PAGE));
  const shown = found.slice((page - 1) * BUSINESSES_PER_PAGE, page * BUSINESSES_PER_PAGE);

  const afterChange = () => {
    void load();
    void dispatch(refreshBranches());
  };

  const switchTo = (record: ShownLocation) => {
    dispatch(record.isMain ? clearBranch() : setActiveBranch({ id: String(record.id), name: record.name, isMain: false }));
  };

  const confirmDelete = async () => {
    if (!deleting) return;
    const outcome = await dispatch(deleteBranch(String(deleting.id)));
    if (deleteBranch.fulfilled.match(outcome)) {
      toast.success('Branch deleted');
      setDeleting(null);
      afterChange();
    } else {
      toast.error(outcome.payload || 'Failed to delete branch');
    }
  };

  return (
    <div className="space-y-6 p-6">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="text-2xl font-semibold text-gray-900 dark:text-gray-100">My Businesses</h1>
          <p className="text-sm text-gray-500 dark:text-gray-400">Manage your business and branch locations</p>
        </div>
        <div className="flex gap-2">
          <button
            type="button"
            onClick={() => CsvExport('businesses', ['Name', 'Type', 'Status', 'Main'], businessesCsvRows(all))}
            className={outlineClass}
          >
            <Download aria-hidden="true" className="h-4 w-4" />
            Export
          </button>
          <button type="button" onClick={() => setDialog({ mode: 'add' })} className={buttonClass}>
            <Plus aria-hidden="true" className="h-4 w-4" />
            Add Branch
          </button>
        </div>
      </div>

      <SearchInput
        placeholder="Search by name or location..."
        onSearch={(text) => {
          setSearch(text);
          setPage(1);
        }}
        className="max-w-md"
      />

      {loading ? (
        <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-3" aria-busy="true">
          {Array.from({ length: 6 }, (_, index) => (
            <div key={index} data-testid="business-placeholder" className="h-44 animate-pulse rounded-xl bg-gray-100 dark:bg-gray-800" />
          ))}
        </div>
      ) : shown.length === 0 ? (
        <p className="py-10 text-center text-sm text-gray-500 dark:text-gray-400">No businesses found.</p>
      ) : (
        <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-3">
          {shown.map((record) => (
            <LocationCard
              key={`${record.isMain ? 'main' : 'branch'}-${record.id}`}
              record={record}
              current={isCurrentLocation({ id: String(record.id), name: record.name, isMain: record.isMain }, activeBranch)}
              onSwitch={() => switchTo(record)}
              onEdit={() => setDialog({ mode: 'edit', record })}
              onDelete={() => setDeleting(record)}
            />
          ))}
        </div>
      )}

      <TablePagination page={page} totalPages={pages} onPageChange={setPage} />

      {dialog && (
        <LocationDialog
          dialog={dialog}
          mainLocation={main?.country ?? ''}
          onClose={() => setDialog(null)}
          onSaved={() => {
            setDialog(null);
            afterChange();
          }}
        />
      )}
      <DeleteDialog
        open={deleting !== null}
        onOpenChange={(open) => {
          if (!open) setDeleting(null);
        }}
        onConfirm={() => void confirmDelete()}
        title="Delete Branch"
        description={`Are you sure you want to delete ${deleting?.name ?? ''}? This action cannot be undone.`}
        loading={actionLoading}
      />
    </div>
  );
}

export default function MyBusinessesView() {
  return (
    <PermissionGuard codes="manage_businesses">
      <MyBusinesses />
    </PermissionGuard>
  );
}
