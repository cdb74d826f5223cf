// DoctorsView (/admin/medical/doctors, /staff/medical/doctors): the doctors
// as cards with their weekly hours and portal status, the doctor dialog, and
// DoctorPortalAccessDialog, which gives a doctor a login to the doctor portal.

import { useEffect, useState } from 'react';
import { Pencil, Plus, Trash2 } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { fieldClass, labelClass, Modal, ModalButtons, outlineButton, primaryButton, FormField } from '../../core/widgets/Modal';
import { PasswordInput } from '../../core/widgets/PasswordInput';
import { isPhoneValid, PhoneInput } from '../../core/widgets/PhoneInput';
import { deleteDoctor, fetchDoctors, fetchPortalStatus, grantPortal, revokePortal, saveDoctor } from './api';
import { cardClass, Chip, PageHeader } from './ui';
import type { Doctor, PortalStatus } from './types';

const Days = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'];

function DoctorDialog({ editing, onClose, onSaved }: { editing: Doctor | null; onClose: () => void; onSaved: () => void }) {
  const [name, setName] = useState(editing?.name ?? '');
  const [specialization, setSpecialization] = useState(editing?.specialization ?? '');
  const [license, setLicense] = useState(editing?.licenseNumber ?? '');
  const [phone, setPhone] = useState(editing?.phone ?? '');
  const [email, setEmail] = useState(editing?.email ?? '');
  const [days, setDays] = useState<string[]>(editing?.schedule?.workingDays ?? []);
  const [start, setStart] = useState(editing?.schedule?.workStartTime || '09:00');
  const [end, setEnd] = useState(editing?.schedule?.workEndTime || '18:00');
  const [saving, setSaving] = useState(false);
  const phoneOk = isPhoneValid(phone);
  const submit = async () => {
    if (!phoneOk) {
      toast.error('Please enter a valid phone number');
      return;
    }
    if (!name.trim()) return;
    setSaving(true);
    const result = await saveDoctor(
      { name: name.trim(), specialization, phone, email, licenseNumber: license, schedule: { workingDays: Days.filter((d) => days.includes(d)), workStartTime: start, workEndTime: end } },
      editing?.id,
    );
    setSaving(false);
    if (!result.ok) {
      toast.error(result.message);
      return;
    }
    onSaved();
  };
  return (
    <Modal
      title={editing ? 'Edit Doctor' : 'Add New Doctor'}
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void submit()} disabled={saving || !phoneOk} confirm={saving ? 'Saving...' : editing ? 'Update Doctor' : 'Add Doctor'} />}
    >
      <div className="space-y-3">
        <FormField id="dr-name" label="Full Name *">
          <input id="dr-name" placeholder="Dr. Jane Smith" className={fieldClass} value={name} onChange={(e) => setName(e.target.value)} />
        </FormField>
        <FormField id="dr-spec" label="Specialization">
          <input id="dr-spec" placeholder="General Physician" className={fieldClass} value={specialization} onChange={(e) => setSpecialization(e.target.value)} />
        </FormField>
        <FormField id="dr-license" label="License Number">
          <input id="dr-license" placeholder="LIC-12345" className={fieldClass} value={license} onChange={(e) => setLicense(e.target.value)} />
        </FormField>
        <FormField id="dr-phone" label="Phone">
          <PhoneInput id="dr-phone" value={phone} onChange={setPhone} />
        </FormField>
        <FormField id="dr-email" label="Email">
          <input id="dr-email" type="email" className={fieldClass} value={email} onChange={(e) => setEmail(e.target.value)} />
        </FormField>
        <h3 className="font-semibold">Availability Schedule</h3>
        <span className={labelClass}>Working Days</span>
        <div className="flex flex-wrap gap-1">
          {Days.map((d) => (
            <button
              key={d}
              type="button"
              aria-pressed={days.includes(d)}
              className={`rounded px-2 py-1 text-sm ${days.includes(d) ? 'bg-blue-600 text-white' : 'bg-gray-100'}`}
              onClick={() => setDays(days.includes(d) ? days.filter((x) => x !== d) : [...days, d])}
            >
              {d}
            </button>
          ))}
        </div>
        <div className="grid grid-cols-2 gap-3">
          <FormField id="dr-start" label="Start Time">
            <input id="dr-start" type="time" className={fieldClass} value={start} onChange={(e) => setStart(e.target.value)} />
          </FormField>
          <FormField id="dr-end" label="End Time">
            <input id="dr-end" type="time" className={fieldClass} value={end} onChange={(e) => setEnd(e.target.value)} />
          </FormField>
        </div>
      </div>
    </Modal>
  );
}

function DoctorPortalAccessDialog({ doctor, status, onClose, onDone }: { doctor: Doctor; status: PortalStatus | undefined; onClose: () => void; onDone: () => void }) {
  const email = status?.email || doctor.email;
  const [password, setPassword] = useState('');
  const [saving, setSaving] = useState(false);
  const grant = async () => {
    setSaving(true);
    const r = await grantPortal(doctor.id, email, password);
    setSaving(false);
    if (!r.ok) {
      toast.error('Failed to grant portal access', r.message);
      return;
    }
    toast.success('Portal access granted');
    onDone();
  };
  return (
    <Modal title={`Doctor Portal Access — ${doctor.name}`} onClose={onClose} footer={<ModalButtons onCancel={onClose} onConfirm={() => void grant()} disabled={!password || saving} confirm={saving ? 'Saving...' : 'Grant Access'} />}>
      <p className="mb-3 text-sm text-gray-600">Set login credentials for the doctor portal. The doctor will be able to log in, view their appointments, patients, and mark attendance.</p>
      <label htmlFor="portal-email" className={labelClass}>Email</label>
      <input id="portal-email" readOnly className={fieldClass} value={email} />
      <label htmlFor="portal-password" className={`${labelClass} mt-3`}>Password *</label>
      <PasswordInput id="portal-password" placeholder="Set a secure password" value={password} onChange={(e) => setPassword(e.target.value)} />
    </Modal>
  );
}

export default function DoctorsView() {
  const [doctors, setDoctors] = useState<Doctor[] | null>(null);
  const [status, setStatus] = useState<Record<string, PortalStatus>>({});
  const [editing, setEditing] = useState<Doctor | null | undefined>(undefined);
  const [deleting, setDeleting] = useState<Doctor | null>(null);
  const [granting, setGranting] = useState<Doctor | null>(null);
  const [revoking, setRevoking] = useState<Doctor | null>(null);

  const loadStatus = (id: string) => void fetchPortalStatus(id).then((s) => s && setStatus((m) => ({ ...m, [id]: s })));
  const load = () =>
    void fetchDoctors().then((list) => {
      if (!list) {
        setDoctors((d) => d ?? []);
        return;
      }
      setDoctors(list);
      list.forEach((d) => {
        if (!status[d.id]) loadStatus(d.id);
      });
    });
  useEffect(load, []); // eslint-disable-line react-hooks/exhaustive-deps

  return (
    <div className="space-y-6 p-6">
      <PageHeader
        title="Doctors"
        subtitle="Manage medical staff"
        action={
          <button type="button" className={primaryButton} onClick={() => setEditing(null)}>
            <Plus className="h-4 w-4" /> Add Doctor
          </button>
        }
      />
      {doctors === null ? (
        <p>Loading doctors...</p>
      ) : doctors.length === 0 ? (
        <p className="text-gray-500">No doctors found</p>
      ) : (
        <div className="grid gap-4 md:grid-cols-2">
          {doctors.map((d) => (
            <div key={d.id} className={cardClass} data-testid="doctor-card">
              <div className="flex items-start justify-between">
                <div>
                  <h3 className="font-semibold">{d.name}</h3>
                  <p className="text-sm text-gray-500">{d.specialization}</p>
                  <p className="font-mono text-xs text-gray-400">{d.id.slice(0, 8)}</p>
                </div>
                <Chip tone={d.isActive ? 'bg-green-100 text-green-700' : 'bg-gray-100 text-gray-600'}>{d.isActive ? 'Active' : 'Inactive'}</Chip>
              </div>
              <div className="mt-2 text-sm">
                <div>Phone: {d.phone || '—'}</div>
                <div>Email: {d.email || '—'}</div>
                <div>License: {d.licenseNumber || '—'}</div>
                <div className="mt-1">
                  <span className="font-medium">Availability</span>{' '}
                  {d.schedule && d.schedule.workingDays.length
                    ? `${d.schedule.workingDays.join(', ')} | ${d.schedule.workStartTime} – ${d.schedule.workEndTime}`
                    : 'No schedule set'}
                </div>
              </div>
              <div className="mt-3 flex flex-wrap gap-2">
                <button type="button" className={outlineButton} onClick={() => setEditing(d)}>View Schedule</button>
                {status[d.id]?.hasPortalAccess ? (
                  <button type="button" className={outlineButton} onClick={() => setRevoking(d)}>Revoke Portal</button>
                ) : (
                  <button type="button" className={outlineButton} onClick={() => setGranting(d)}>Portal Access</button>
                )}
                <button type="button" aria-label={`Edit ${d.name}`} onClick={() => setEditing(d)}>
                  <Pencil className="h-4 w-4" />
                </button>
                <button type="button" aria-label={`Delete ${d.name}`} className="text-red-600" onClick={() => setDeleting(d)}>
                  <Trash2 className="h-4 w-4" />
                </button>
              </div>
            </div>
          ))}
        </div>
      )}
      {editing !== undefined && (
        <DoctorDialog
          editing={editing}
          onClose={() => setEditing(undefined)}
          onSaved={() => {
            setEditing(undefined);
            load();
          }}
        />
      )}
      {granting && (
        <DoctorPortalAccessDialog
          doctor={granting}
          status={status[granting.id]}
          onClose={() => setGranting(null)}
          onDone={() => {
            loadStatus(granting.id);
            setGranting(null);
          }}
        />
      )}
      <DeleteDialog
        open={revoking !== null}
        onOpenChange={(o) => !o && setRevoking(null)}
        title="Revoke Portal Access"
        confirmLabel="Revoke"
        description={revoking ? `Remove portal login for ${revoking.name}? They will no longer be able to log in.` : undefined}
        onConfirm={() => {
          const d = revoking;
          if (!d) return;
          void revokePortal(d.id).then(() => {
            toast.success('Portal access revoked');
            loadStatus(d.id);
            setRevoking(null);
          });
        }}
      />
      <DeleteDialog
        open={deleting !== null}
        onOpenChange={(o) => !o && setDeleting(null)}
        title="Delete Doctor"
        description={deleting ? `Are you sure you want to delete ${deleting.name}? This action cannot be undone.` : undefined}
        onConfirm={() => {
          const d = deleting;
          if (!d) return;
          void deleteDoctor(d.id).then((r) => {
            if (!r.ok) toast.error(r.message);
            setDeleting(null);
            load();
          });
        }}
      />
    </div>
  );
}
