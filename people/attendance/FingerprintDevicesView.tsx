// FingerprintDevicesView ("/admin/fingerprint-devices"): the business's time
// clocks, their connection check and sync, and the mappings of machine users
// to staff. The service dials a clock over TCP or UDP; a clock set to push
// gets a secret for its push client, shown once after it is added.

import { useCallback, useEffect, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { format } from 'date-fns';
import { ArrowLeft, Pencil, Plus, Power, Trash2 } from 'lucide-react';
import { ApiTransport } from '../../core/api/transport';
import { readList, readRecord } from '../../core/api/envelope';
import { toast } from '../../core/feedback/toast';
import { AccessDeniedPanel } from '../../core/portals/guards';
import { permits } from '../../core/portals/permission-codes';
import { useAppSelector } from '../../core/store/hooks';
import { serviceText } from '../../core/store/resource';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { fieldClass, FormField, labelClass, Modal, outlineButton, primaryButton, ModalButtons } from '../../core/widgets/Modal';
import { useStaffList } from './staff-list';
import type { ConnectionTestResult, DeviceConnection, DeviceStaffMapping, DeviceSyncResult, DeviceUser, FingerprintDevice } from './types';
import { StaffSelect } from './StaffSelect';

const address = (d: Pick<FingerprintDevice, 'ip' | 'port'>) => `${d.ip}:${d.port}`;

async function send(path: string, method: string, body?: unknown): Promise<{ ok: boolean; body: unknown }> {
  try {
    const response = await ApiTransport(path, { method, ...(body === undefined ? {} : { body: JSON.stringify(body) }) });
    const text = await response.text();
    return { ok: response.ok, body: text ? (JSON.parse(text) as unknown) : undefined };
  } catch {
    return { ok: false, body: undefined };
  }
}

/** The save body: trimmed texts, empty optional ones left out, port 4370 when it does not parse. */
export function deviceBody(form: { ip: string; port: string; deviceModel: string; serialNumber: string; adminPassword: string; connection?: DeviceConnection }) {
  const port = Number.parseInt(form.port, 10);
  const body: Record<string, unknown> = { ip: form.ip.trim(), port: Number.isFinite(port) ? port : 4370 };
  if (form.connection) body.connection = form.connection;
  for (const key of ['deviceModel', 'serialNumber', 'adminPassword'] as const) {
    const value = form[key].trim();
    if (value) body[key] = value;
  }
  return body;
}

function TestBox({ result }: { result: ConnectionTestResult | null }) {
  if (!result) return null;
  return <div className={`rounded-md px-3 py-2 text-sm ${result.ok ? 'bg-green-50 text-green-700' : 'bg-red-50 text-red-700'}`}>{result.message}</div>;
}

function DeviceDialog({ device, onClose, onSaved }: { device: FingerprintDevice | null; onClose: () => void; onSaved: (created?: FingerprintDevice) => void }) {
  const [form, setForm] = useState({
    ip: device?.ip ?? '',
    port: device ? String(device.port) : '',
    deviceModel: device?.deviceModel ?? '',
    serialNumber: device?.serialNumber ?? '',
    adminPassword: '',
    connection: device?.connection ?? ('tcp' as DeviceConnection),
  });
  const [test, setTest] = useState<ConnectionTestResult | null>(null);
  const [busy, setBusy] = useState(false);
  const runTest = async () => {
    const body = deviceBody(form);
    const r = await send('/admin/fingerprint-devices/test-connection/raw', 'POST', { ip: body.ip, port: body.port, password: body.adminPassword, connection: body.connection });
    setTest(r.ok ? readRecord<ConnectionTestResult>(r.body) : { ok: false, message: 'Request failed' });
  };
  const save = async () => {
    setBusy(true);
    const r = await send(device ? `/admin/fingerprint-devices/${device.id}` : '/admin/fingerprint-devices', device ? 'PATCH' : 'POST', deviceBody(form));
    setBusy(false);
    if (!r.ok) return toast.error(serviceText(r.body, 'Failed to save device'));
    toast.success(device ? 'Device updated' : 'Device added');
    onSaved(device ? undefined : readRecord<FingerprintDevice>(r.body));
  };
  const field = (key: Exclude<keyof typeof form, 'connection'>, label: string, placeholder: string, type = 'text') => (
    <div>
      <label className={labelClass} htmlFor={`device-${key}`}>
        {label}
      </label>
      <input id={`device-${key}`} type={type} className={fieldClass} placeholder={placeholder} value={form[key]} onChange={(e) => setForm({ ...form, [key]: e.target.value })} />
    </div>
  );
  return (
    <Modal
      title={device ? 'Edit Device' : 'Add Fingerprint Device'}
      onClose={onClose}
      footer={
        <>
          <button type="button" className={outlineButton} disabled={!form.ip.trim()} onClick={() => void runTest()}>
            Test Connection
          </button>
          <button type="button" className={outlineButton} onClick={onClose}>
            Cancel
          </button>
          <button type="button" className={primaryButton} disabled={busy || !form.ip.trim()} onClick={() => void save()}>
            {busy ? 'Saving...' : device ? 'Save Changes' : 'Add Device'}
          </button>
        </>
      }
    >
      <div className="space-y-3">
        {field('ip', 'IP Address *', '192.168.1.100')}
        {field('port', 'Port', '4370')}
        <FormField id="device-connection" label="Connection">
          <select id="device-connection" className={fieldClass} value={form.connection} onChange={(e) => setForm({ ...form, connection: e.target.value as DeviceConnection })}>
            <option value="tcp">TCP — the service dials the clock</option>
            <option value="udp">UDP — the service dials the clock</option>
            <option value="push">Push — the clock sends its log</option>
          </select>
        </FormField>
        {field('deviceModel', 'Device Model', 'e.g. ZKTeco K40, ZKTeco F22')}
        {field('serialNumber', 'Serial Number', 'Optional — from device settings')}
        {field('adminPassword', 'Admin Password', 'Leave blank if not set', 'password')}
        <TestBox result={test} />
      </div>
    </Modal>
  );
}

function MappingsDialog({ device, onClose }: { device: FingerprintDevice; onClose: () => void }) {
  const staff = useStaffList(device.id);
  const [mappings, setMappings] = useState<DeviceStaffMapping[]>([]);
  const [users, setUsers] = useState<DeviceUser[] | null>(null);
  const [adding, setAdding] = useState(false);
  const [machineUserId, setMachineUserId] = useState('');
  const [staffId, setStaffId] = useState('');
  const [busy, setBusy] = useState(false);
  const [removing, setRemoving] = useState<DeviceStaffMapping | null>(null);
  const load = useCallback(async () => {
    const r = await send(`/admin/fingerprint-devices/${device.id}/mappings`, 'GET');
    setMappings(r.ok ? readList<DeviceStaffMapping>(r.body) : []);
  }, [device.id]);
  useEffect(() => {
    void load();
  }, [load]);
  const loadUsers = async () => {
    const r = await send(`/admin/fingerprint-devices/${device.id}/users`, 'GET');
    if (r.ok) setUsers(readList<DeviceUser>(r.body));
    else toast.error(serviceText(r.body, 'Failed to load device users'));
  };
  const add = async () => {
    setBusy(true);
    const r = await send(`/admin/fingerprint-devices/${device.id}/mappings`, 'POST', { machineUserId, staffId });
    setBusy(false);
    if (!r.ok) return toast.error(serviceText(r.body, 'Failed to add mapping'));
    toast.success('Mapping added');
    setAdding(false);
    setMachineUserId('');
    setStaffId('');
    void load();
  };
  const remove = async () => {
    if (!removing) return;
    const r = await send(`/admin/fingerprint-devices/${device.id}/mappings/${removing.id}`, 'DELETE');
    if (!r.ok) return toast.error('Failed to remove mapping');
    toast.success('Mapping removed');
    setRemoving(null);
    void load();
  };
  return (
    <Modal title={`Staff Mappings — ${address(device)}`} onClose={onClose} wide footer={<button type="button" className={outlineButton} onClick={onClose}>Close</button>}>
      <div className="space-y-4">
        <p className="text-sm text-gray-500">Map each machine user ID (from the fingerprint device) to a staff member so synced punches are correctly attributed.</p>
        <div className="flex gap-2">
          <button type="button" className={outlineButton} onClick={() => void loadUsers()}>
            Load Device Users
          </button>
          <button type="button" className={primaryButton} onClick={() => setAdding(true)}>
            <Plus className="h-4 w-4" />
            {' Add Mapping'}
          </button>
        </div>
        {users ? (
          <div>
            <p className="text-sm font-medium">{`Device Users (${users.length})`}</p>
            {users.length === 0 ? (
              <p className="text-sm text-gray-500">No users enrolled on this device yet.</p>
            ) : (
              <div className="mt-1 flex flex-wrap gap-1">
                {users.map((u) => (
                  <span key={u.userId} className="rounded-full bg-gray-100 px-2 py-0.5 text-xs dark:bg-gray-800">{`#${u.userId} — ${u.name}`}</span>
                ))}
              </div>
            )}
          </div>
        ) : null}
        {mappings.length === 0 ? (
          <p className="text-sm text-gray-500">No mappings yet. Add one to link device users to staff.</p>
        ) : (
          <table className="w-full text-sm">
            <thead>
              <tr className="text-left text-gray-500">
                <th className="py-1">Machine ID</th>
                <th>Staff</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {mappings.map((m) => (
                <tr key={m.id} className="border-t border-gray-100 dark:border-gray-800">
                  <td className="py-1">{`#${m.machineUserId}`}</td>
                  <td>
                    <p>{m.staffName}</p>
                    <p className="text-xs text-gray-500">{m.staffEmail}</p>
                  </td>
                  <td className="text-right">
                    <button type="button" aria-label={`Remove mapping ${m.machineUserId}`} className="rounded p-1 text-red-600 hover:bg-red-50" onClick={() => setRemoving(m)}>
                      <Trash2 className="h-4 w-4" />
                    </button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </div>
      {adding ? (
        <Modal
          title="Add Staff Mapping"
          onClose={() => setAdding(false)}
          footer={<ModalButtons onCancel={() => setAdding(false)} onConfirm={() => void add()} disabled={busy || !machineUserId || !staffId} confirm={busy ? 'Saving…' : 'Save Mapping'} />}
        >
          <div className="space-y-3">
            <FormField id="map-machine" label="Machine User ID *">
              {users ? (
                <select id="map-machine" className={fieldClass} value={machineUserId} onChange={(e) => setMachineUserId(e.target.value)}>
                  <option value="">Select device user</option>
                  {users.map((u) => (
                    <option key={u.userId} value={u.userId}>{`#${u.userId} — ${u.name}`}</option>
                  ))}
                </select>
              ) : (
                <>
                  <input id="map-machine" className={fieldClass} placeholder="Enter machine user ID (e.g. 1, 2, 3…)" value={machineUserId} onChange={(e) => setMachineUserId(e.target.value)} />
                  <p className="mt-1 text-xs text-gray-500">Load device users above to pick from a dropdown instead.</p>
                </>
              )}
            </FormField>
            <FormField id="map-staff" label="Staff Member *">
              <StaffSelect id="map-staff" staff={staff} value={staffId} onChange={setStaffId} />
            </FormField>
          </div>
        </Modal>
      ) : null}
      <DeleteDialog
        open={removing !== null}
        onOpenChange={(open) => !open && setRemoving(null)}
        onConfirm={() => void remove()}
        title="Remove Mapping"
        confirmLabel="Remove"
        description={`Remove the mapping for machine user #${removing?.machineUserId ?? ''} → ${removing?.staffName ?? ''}? Future syncs will ignore this device user until re-mapped.`}
      />
    </Modal>
  );
}

export default function FingerprintDevicesView() {
  const navigate = useNavigate();
  const codes = useAppSelector((state) => state.auth.user?.permissionCodes) ?? [];
  const [devices, setDevices] = useState<FingerprintDevice[]>([]);
  const [loading, setLoading] = useState(true);
  const [editing, setEditing] = useState<FingerprintDevice | null | 'new'>(null);
  const [created, setCreated] = useState<FingerprintDevice | null>(null);
  const [tests, setTests] = useState<Record<string, ConnectionTestResult>>({});
  const [synced, setSynced] = useState<{ device: FingerprintDevice; result: DeviceSyncResult } | null>(null);
  const [mapping, setMapping] = useState<FingerprintDevice | null>(null);
  const [deleting, setDeleting] = useState<FingerprintDevice | null>(null);
  const load = useCallback(async () => {
    const r = await send('/admin/fingerprint-devices', 'GET');
    setDevices(r.ok ? readList<FingerprintDevice>(r.body) : []);
    setLoading(false);
  }, []);
  useEffect(() => {
    void load();
  }, [load]);

  if (!permits(codes, 'device_attendance')) return <AccessDeniedPanel title="Access Denied" />;

  const test = async (d: FingerprintDevice) => {
    const r = await send(`/admin/fingerprint-devices/${d.id}/test-connection`, 'POST');
    setTests({ ...tests, [d.id]: r.ok ? readRecord<ConnectionTestResult>(r.body) : { ok: false, message: 'Request failed' } });
  };
  const sync = async (d: FingerprintDevice) => {
    const r = await send(`/admin/fingerprint-devices/${d.id}/sync`, 'POST');
    if (!r.ok) return toast.error(serviceText(r.body, 'Sync failed'));
    setSynced({ device: d, result: readRecord<DeviceSyncResult>(r.body) });
    void load();
  };
  const toggle = async (d: FingerprintDevice) => {
    const r = await send(`/admin/fingerprint-devices/${d.id}`, 'PATCH', { isActive: !d.isActive });
    if (!r.ok) return toast.error('Failed to update device status');
    toast.success(d.isActive ? 'Device deactivated' : 'Device activated');
    void load();
  };
  const remove = async () => {
    if (!deleting) return;
    const r = await send(`/admin/fingerprint-devices/${deleting.id}`, 'DELETE');
    if (!r.ok) return toast.error('Failed to delete device');
    toast.success('Device deleted');
    setDeleting(null);
    void load();
  };
  const addButton = (
    <button type="button" className={primaryButton} onClick={() => setEditing('new')}>
      <Plus className="h-4 w-4" />
      Add Device
    </button>
  );

  return (
    <div className="space-y-6 p-6">
      <button type="button" className="flex items-center gap-1 text-sm text-gray-600 hover:underline" onClick={() => navigate(-1)}>
        <ArrowLeft className="h-4 w-4" />
        Back
      </button>
      <div className="flex flex-wrap items-center justify-between gap-2">
        <div>
          <h1 className="text-2xl font-bold">Fingerprint Devices</h1>
          <p className="text-sm text-gray-500">Manage fingerprint machines, sync attendance logs, and map staff to device users.</p>
        </div>
        {addButton}
      </div>
      {loading ? (
        <div className="grid gap-4 md:grid-cols-2">
          {[0, 1, 2].map((n) => (
            <div key={n} className="h-40 animate-pulse rounded-xl bg-gray-100 dark:bg-gray-800" />
          ))}
        </div>
      ) : devices.length === 0 ? (
        <div className="rounded-xl border border-dashed border-gray-300 p-10 text-center">
          <p className="font-medium">No fingerprint devices added yet</p>
          <p className="mt-1 text-sm text-gray-500">Add your first device using the device's IP address and port.</p>
          <div className="mt-4 flex justify-center">{addButton}</div>
        </div>
      ) : (
        <div className="grid gap-4 md:grid-cols-2">
          {devices.map((d) => (
            <article key={d.id} aria-label={`Device ${address(d)}`} className="space-y-3 rounded-xl border border-gray-200 bg-white p-5 dark:border-gray-700 dark:bg-gray-900">
              <div className="flex items-start justify-between">
                <div>
                  <p className="font-semibold">{address(d)}</p>
                  <p className="text-sm text-gray-500">{[d.deviceModel, d.serialNumber].filter(Boolean).join(' · ') || 'No model info'}</p>
                </div>
                <span className={`rounded-full px-2 py-0.5 text-xs ${d.isActive ? 'bg-green-100 text-green-700' : 'bg-gray-100 text-gray-600'}`}>{d.isActive ? 'Active' : 'Inactive'}</span>
              </div>
              <p className="text-xs text-gray-500">{d.lastSyncAt ? `Last sync: ${format(new Date(d.lastSyncAt), 'dd MMM yyyy, HH:mm')}` : 'Never synced'}</p>
              <TestBox result={tests[d.id] ?? null} />
              <div className="flex flex-wrap gap-2">
                <button type="button" className={outlineButton} onClick={() => void test(d)}>
                  Test
                </button>
                <button type="button" className={outlineButton} disabled={!d.isActive} onClick={() => void sync(d)}>
                  Sync
                </button>
                <button type="button" className={outlineButton} onClick={() => setMapping(d)}>
                  Mappings
                </button>
                <button type="button" className={outlineButton} title={d.isActive ? 'Deactivate' : 'Activate'} aria-label={d.isActive ? 'Deactivate' : 'Activate'} onClick={() => void toggle(d)}>
                  <Power className="h-4 w-4" />
                </button>
                <button type="button" className={outlineButton} aria-label="Edit device" onClick={() => setEditing(d)}>
                  <Pencil className="h-4 w-4" />
                </button>
                <button type="button" className={outlineButton} aria-label="Delete device" onClick={() => setDeleting(d)}>
                  <Trash2 className="h-4 w-4 text-red-600" />
                </button>
              </div>
            </article>
          ))}
        </div>
      )}
      {editing ? (
        <DeviceDialog
          device={editing === 'new' ? null : editing}
          onClose={() => setEditing(null)}
          onSaved={(device) => {
            setEditing(null);
            if (device?.deviceSecret && device.connection === 'push') setCreated(device);
            void load();
          }}
        />
      ) : null}
      {created ? (
        <Modal title="Device Secret" onClose={() => setCreated(null)} footer={<button type="button" className={primaryButton} onClick={() => setCreated(null)}>Done</button>}>
          <div className="space-y-2 text-sm">
            <p>Set the clock's push client (or its bridge) to send its users and punch log to this service with this secret. It is shown only now.</p>
            <p className="font-medium">Push address</p>
            <code className="block rounded bg-gray-100 p-2 text-xs dark:bg-gray-800">{`${window.location.origin}/api/v1/fingerprint/push`}</code>
            <p className="font-medium">Header X-Device-Secret</p>
            <code data-testid="device-secret" className="block break-all rounded bg-gray-100 p-2 text-xs dark:bg-gray-800">
              {created.deviceSecret}
            </code>
          </div>
        </Modal>
      ) : null}
      {synced ? (
        <Modal title="Sync Complete" onClose={() => setSynced(null)} footer={<button type="button" className={primaryButton} onClick={() => setSynced(null)}>Done</button>}>
          <p className="text-sm text-gray-500">{`${address(synced.device)}${synced.device.deviceModel ? ` (${synced.device.deviceModel})` : ''}`}</p>
          <div className="mt-3 grid grid-cols-3 gap-2 text-center">
            {(
              [
                ['Records pulled', synced.result.pulled],
                ['New punches', synced.result.newPunches],
                ['Attendance rows', synced.result.attendanceWritten],
              ] as const
            ).map(([label, value]) => (
              <div key={label} className="rounded-lg bg-gray-50 p-3 dark:bg-gray-800">
                <p className="text-xl font-semibold">{value}</p>
                <p className="text-xs text-gray-500">{label}</p>
              </div>
            ))}
          </div>
          {synced.result.errors.length ? (
            <div className="mt-3 text-sm text-red-700">
              <p className="font-medium">Errors:</p>
              {synced.result.errors.map((e) => (
                <p key={e}>{e}</p>
              ))}
            </div>
          ) : null}
        </Modal>
      ) : null}
      {mapping ? <MappingsDialog device={mapping} onClose={() => setMapping(null)} /> : null}
      <DeleteDialog
        open={deleting !== null}
        onOpenChange={(open) => !open && setDeleting(null)}
        onConfirm={() => void remove()}
        title="Delete Device"
        description={`Delete device ${deleting ? address(deleting) : ''}? All staff mappings and punch logs for this device will also be removed.`}
      />
    </div>
  );
}
