// ManufacturersView ("/admin/manufacturers"): manufacturers on the left
// (search, add, edit, delete with their devices), the device models of the
// selected one on the right (add, edit, delete).

import { useCallback, useEffect, useRef, useState, type FormEvent } from 'react';
import { Pencil, Plus, Trash2 } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { PermissionGuard } from '../../core/portals/guards';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DataTable, type DataTableColumn } from '../../core/widgets/DataTable';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { isPhoneValid, PhoneInput } from '../../core/widgets/PhoneInput';
import { SearchInput } from '../../core/widgets/SearchInput';
import {
  clearDevices,
  createDevice,
  createManufacturer,
  deleteDevice,
  deleteManufacturer,
  fetchDevices,
  fetchManufacturers,
  updateDevice,
  updateManufacturer,
  type DeviceBody,
  type ManufacturerBody,
  type ManufacturersState,
} from './manufacturers-store';
import type { DeviceModelRecord, ManufacturerRecord } from './types';
import { Dialog, DialogButtons, Field, ListPage, fieldClass, iconButton, outlineButton } from '../../core/widgets/ListPage';
import { changeBody, optional } from '../../core/store/resource';

type Root = { admin: { manufacturers: ManufacturersState } };

function ManufacturerDialog({ editing, busy, onClose, onSave }: { editing: ManufacturerRecord | null; busy: boolean; onClose: () => void; onSave: (body: ManufacturerBody) => void }) {
  const [name, setName] = useState(editing?.name ?? '');
  const [phone, setPhone] = useState(editing?.phone ?? '');
  const ready = name.trim() !== '' && isPhoneValid(phone);
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (!ready || busy) return;
    onSave(changeBody({ name: name.trim(), phone: optional(phone) }, editing !== null));
  };
  return (
    <Dialog title={editing ? 'Edit Manufacturer' : 'Add Manufacturer'} onClose={onClose}>
      <form onSubmit={submit} className="space-y-3">
        <Field label="Name *">{(id) => <input id={id} className={fieldClass} placeholder="Manufacturer name" value={name} onChange={(e) => setName(e.target.value)} />}</Field>
        <Field label="Phone">{(id) => <PhoneInput id={id} value={phone} onChange={setPhone} placeholder="+1 234 567 8900" />}</Field>
        <DialogButtons onCancel={onClose} confirm={editing ? 'Save Changes' : 'Add'} disabled={!ready || busy} />
      </form>
    </Dialog>
  );
}

function DeviceDialog({
  manufacturer,
  editing,
  busy,
  onClose,
  onSave,
}: {
  manufacturer: ManufacturerRecord;
  editing: DeviceModelRecord | null;
  busy: boolean;
  onClose: () => void;
  onSave: (body: DeviceBody) => void;
}) {
  const [name, setName] = useState(editing?.name ?? '');
  const [model, setModel] = useState(editing?.model ?? '');
  const [deviceType, setDeviceType] = useState(editing?.deviceType ?? '');
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (!name.trim() || busy) return;
    onSave(changeBody({ name: name.trim(), model: optional(model), deviceType: optional(deviceType) }, editing !== null));
  };
  return (
    <Dialog title={editing ? 'Edit Device' : `Add Device — ${manufacturer.name}`} onClose={onClose}>
      <form onSubmit={submit} className="space-y-3">
        <Field label="Device Name *">{(id) => <input id={id} className={fieldClass} placeholder="e.g. iPhone 14" value={name} onChange={(e) => setName(e.target.value)} />}</Field>
        <Field label="Model">{(id) => <input id={id} className={fieldClass} placeholder="e.g. A2649" value={model} onChange={(e) => setModel(e.target.value)} />}</Field>
        <Field label="Type">{(id) => <input id={id} className={fieldClass} placeholder="e.g. Smartphone" value={deviceType} onChange={(e) => setDeviceType(e.target.value)} />}</Field>
        <DialogButtons onCancel={onClose} confirm={editing ? 'Save Changes' : 'Add Device'} disabled={busy} />
      </form>
    </Dialog>
  );
}

function Manufacturers() {
  const dispatch = useAppDispatch();
  const { items, loading, actionLoading, devices, devicesLoading } = useAppSelector((s) => (s as unknown as Root).admin.manufacturers);
  const searchRef = useRef('');
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [mfrDialog, setMfrDialog] = useState<{ editing: ManufacturerRecord | null } | null>(null);
  const [deviceDialog, setDeviceDialog] = useState<{ editing: DeviceModelRecord | null } | null>(null);
  const [removingMfr, setRemovingMfr] = useState<ManufacturerRecord | null>(null);
  const [removingDevice, setRemovingDevice] = useState<DeviceModelRecord | null>(null);

  const reload = useCallback(() => dispatch(fetchManufacturers(searchRef.current || undefined)), [dispatch]);
  useEffect(() => {
    void reload();
    return () => {
      dispatch(clearDevices());
    };
  }, [reload, dispatch]);

  const selected = items.find((m) => String(m.id) === selectedId) ?? null;
  const select = (m: ManufacturerRecord) => {
    setSelectedId(String(m.id));
    void dispatch(fetchDevices(String(m.id)));
  };

  const saveManufacturer = async (body: ManufacturerBody) => {
    const editing = mfrDialog?.editing;
    const result = editing ? await dispatch(updateManufacturer({ id: String(editing.id), body })) : await dispatch(createManufacturer(body));
    if (result.meta.requestStatus === 'fulfilled') {
      toast.success(editing ? 'Manufacturer updated' : 'Manufacturer added');
      setMfrDialog(null);
      void reload();
    } else toast.error('Failed to save manufacturer');
  };
  const removeManufacturer = async () => {
    if (!removingMfr) return;
    const id = String(removingMfr.id);
    const result = await dispatch(deleteManufacturer(id));
    setRemovingMfr(null);
    if (deleteManufacturer.fulfilled.match(result)) {
      toast.success('Manufacturer deleted');
      if (selectedId === id) {
        setSelectedId(null);
        dispatch(clearDevices());
      }
      void reload();
    } else toast.error('Failed to delete manufacturer');
  };
  const saveDevice = async (body: DeviceBody) => {
    if (!selected) return;
    const editing = deviceDialog?.editing;
    const result = editing
      ? await dispatch(updateDevice({ id: String(editing.id), body }))
      : await dispatch(createDevice({ mfrId: String(selected.id), ...body }));
    if (result.meta.requestStatus === 'fulfilled') {
      toast.success(editing ? 'Device updated' : 'Device added');
      setDeviceDialog(null);
      void dispatch(fetchDevices(String(selected.id)));
    } else toast.error('Failed to save device');
  };
  const removeDevice = async () => {
    if (!removingDevice || !selected) return;
    const result = await dispatch(deleteDevice(String(removingDevice.id)));
    setRemovingDevice(null);
    if (deleteDevice.fulfilled.match(result)) {
      toast.success('Device deleted');
      void dispatch(fetchDevices(String(selected.id)));
    } else toast.error('Failed to delete device');
  };

  const columns: DataTableColumn<DeviceModelRecord>[] = [
    { key: 'name', header: 'Device Name', cell: (d) => <span className="font-medium">{d.name}</span> },
    { key: 'model', header: 'Model', cell: (d) => d.model || '—' },
    { key: 'type', header: 'Type', cell: (d) => d.deviceType || '—' },
    {
      key: 'actions',
      header: 'Actions',
      pinned: true,
      cell: (d) => (
        <div className="flex gap-1">
          <button type="button" className={iconButton} aria-label={`Edit ${d.name}`} onClick={() => setDeviceDialog({ editing: d })}>
            <Pencil aria-hidden className="h-4 w-4" />
          </button>
          <button type="button" className={iconButton} aria-label={`Delete ${d.name}`} onClick={() => setRemovingDevice(d)}>
            <Trash2 aria-hidden className="h-4 w-4 text-red-600" />
          </button>
        </div>
      ),
    },
  ];

  return (
    <ListPage title="Manufacturers & Devices" subtitle="Manage manufacturers and their device models">
      <div className="grid gap-4 md:grid-cols-[20rem_1fr]">
        <section className="space-y-3 rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
          <div className="flex items-center justify-between">
            <h2 className="font-semibold">Manufacturers</h2>
            <button type="button" className={outlineButton} onClick={() => setMfrDialog({ editing: null })}>
              <Plus aria-hidden className="h-4 w-4" /> Add Manufacturer
            </button>
          </div>
          <SearchInput
            placeholder="Search manufacturers..."
            onSearch={(text) => {
              searchRef.current = text;
              void reload();
            }}
          />
          {loading && items.length === 0 ? (
            <p className="text-sm text-gray-500">Loading…</p>
          ) : items.length === 0 ? (
            <p className="text-sm text-gray-500">No manufacturers yet</p>
          ) : (
            <ul className="space-y-1">
              {items.map((m) => (
                <li key={m.id} className={`flex items-center justify-between rounded-md px-2 py-1 ${String(m.id) === selectedId ? 'bg-blue-50 dark:bg-blue-950/40' : ''}`}>
                  <button type="button" className="flex-1 truncate text-left text-sm font-medium" aria-pressed={String(m.id) === selectedId} onClick={() => select(m)}>
                    {m.name}
                  </button>
                  <button type="button" className={iconButton} aria-label={`Edit ${m.name}`} onClick={() => setMfrDialog({ editing: m })}>
                    <Pencil aria-hidden className="h-4 w-4" />
                  </button>
                  <button type="button" className={iconButton} aria-label={`Delete ${m.name}`} onClick={() => setRemovingMfr(m)}>
                    <Trash2 aria-hidden className="h-4 w-4 text-red-600" />
                  </button>
                </li>
              ))}
            </ul>
          )}
        </section>
        <section className="space-y-3 rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
          {!selected ? (
            <p className="py-10 text-center text-sm text-gray-500">Select a manufacturer to view its devices</p>
          ) : (
            <>
              <div className="flex items-center justify-between">
                <div>
                  <h2 className="font-semibold">{selected.name} — Devices</h2>
                  <p className="text-sm text-gray-500">
                    {devices.length}
                    {devices.length === 1 ? ' device' : ' devices'}
                  </p>
                </div>
                <button type="button" className={outlineButton} onClick={() => setDeviceDialog({ editing: null })}>
                  <Plus aria-hidden className="h-4 w-4" /> Add Device
                </button>
              </div>
              <DataTable columns={columns} rows={devices} rowKey={(d) => String(d.id)} loading={devicesLoading && devices.length === 0} emptyText={`No devices yet for ${selected.name}`} />
            </>
          )}
        </section>
      </div>
      {mfrDialog && <ManufacturerDialog editing={mfrDialog.editing} busy={actionLoading} onClose={() => setMfrDialog(null)} onSave={saveManufacturer} />}
      {deviceDialog && selected && (
        <DeviceDialog manufacturer={selected} editing={deviceDialog.editing} busy={actionLoading} onClose={() => setDeviceDialog(null)} onSave={saveDevice} />
      )}
      <DeleteDialog
        open={removingMfr !== null}
        onOpenChange={(open) => !open && setRemovingMfr(null)}
        onConfirm={removeManufacturer}
        loading={actionLoading}
        title="Delete Manufacturer"
        description={removingMfr ? `Delete ${removingMfr.name} and all its devices? This cannot be undone.` : undefined}
      />
      <DeleteDialog
        open={removingDevice !== null}
        onOpenChange={(open) => !open && setRemovingDevice(null)}
        onConfirm={removeDevice}
        loading={actionLoading}
        title="Delete Device"
        description={removingDevice ? `Delete ${removingDevice.name}? This cannot be undone.` : undefined}
      />
    </ListPage>
  );
}

export default function ManufacturersView() {
  return (
    <PermissionGuard codes="manage_manufacturers">
      <Manufacturers />
    </PermissionGuard>
  );
}
