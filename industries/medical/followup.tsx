// The follow-up views: RemindersView (/admin/medical/reminders),
// PatientTrackingView (/admin/medical/patient-tracking) and InsuranceView
// (/admin/medical/insurance).

import { useEffect, useState } from 'react';
import { Check, Loader2, Plus, X } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { fieldClass, labelClass, Modal, ModalButtons, primaryButton, FormField } from '../../core/widgets/Modal';
import { SearchInput } from '../../core/widgets/SearchInput';
import {
  deleteInsurance,
  deleteReminder,
  deleteVisit,
  fetchDoctors,
  fetchInsurance,
  fetchPatients,
  fetchReminders,
  fetchVisits,
  saveInsurance,
  saveReminder,
  saveVisit,
} from './api';
import { longDate, shortDate, todayText } from './clinic';
import { cardClass, Chip, EditDeleteButtons, PageHeader } from './ui';
import type { Doctor, InsurancePolicy, MedicalReminder, Patient, PatientVisit } from './types';

function usePatients(): Patient[] {
  const [list, setList] = useState<Patient[]>([]);
  useEffect(() => {
    void fetchPatients().then((l) => l && setList(l.items));
  }, []);
  return list;
}

const Star = () => <span className="text-red-500">*</span>;

// ---- reminders ----

const ReminderTypes: [string, string][] = [
  ['appointment', 'Appointment'],
  ['follow-up', 'Follow-Up'],
  ['medication', 'Medication'],
  ['other', 'Other'],
];
const typeTone: Record<string, string> = {
  appointment: 'bg-blue-100 text-blue-700',
  'follow-up': 'bg-purple-100 text-purple-700',
  medication: 'bg-orange-100 text-orange-700',
  other: 'bg-gray-100 text-gray-700',
};
const statusTone: Record<string, string> = { pending: 'bg-yellow-100 text-yellow-800', sent: 'bg-green-100 text-green-700', dismissed: 'bg-gray-100 text-gray-600' };

function ReminderDialog({ editing, patients, onClose, onSaved }: { editing: MedicalReminder | null; patients: Patient[]; onClose: () => void; onSaved: () => void }) {
  const [title, setTitle] = useState(editing?.title ?? '');
  const [type, setType] = useState(editing?.type ?? 'appointment');
  const [status, setStatus] = useState(editing?.status ?? 'pending');
  const [when, setWhen] = useState(editing?.reminderDate.slice(0, 16) ?? '');
  const [patientId, setPatientId] = useState(editing?.patient?.id ?? '');
  const [message, setMessage] = useState(editing?.message ?? '');
  const [saving, setSaving] = useState(false);
  const submit = async () => {
    if (!title.trim() || !when) {
      toast.error('Title and reminder date are required');
      return;
    }
    setSaving(true);
    const r = await saveReminder({ title, type, reminderDate: when, message, patientId, status }, editing?.id);
    setSaving(false);
    if (!r.ok) {
      toast.error('Failed to save reminder', r.message);
      return;
    }
    toast.success(editing ? 'Reminder updated' : 'Reminder created');
    onSaved();
  };
  return (
    <Modal title={editing ? 'Edit Reminder' : 'New Reminder'} onClose={onClose} footer={<ModalButtons onCancel={onClose} onConfirm={() => void submit()} disabled={saving} confirm={saving ? 'Saving…' : 'Save'} />}>
      <div className="space-y-3">
        <FormField id="rem-title" label={<>Title <Star /></>}>
          <input id="rem-title" placeholder="e.g. Follow-up call after surgery" className={fieldClass} value={title} onChange={(e) => setTitle(e.target.value)} />
        </FormField>
        <div className="grid grid-cols-2 gap-3">
          <FormField id="rem-type" label="Type">
            <select id="rem-type" className={fieldClass} value={type} onChange={(e) => setType(e.target.value)}>
              {ReminderTypes.map(([v, l]) => (
                <option key={v} value={v}>{l}</option>
              ))}
            </select>
          </FormField>
          <FormField id="rem-status" label="Status">
            <select id="rem-status" className={fieldClass} value={status} onChange={(e) => setStatus(e.target.value)}>
              {['pending', 'sent', 'dismissed'].map((s) => (
                <option key={s} value={s}>{s[0].toUpperCase() + s.slice(1)}</option>
              ))}
            </select>
          </FormField>
        </div>
        <FormField id="rem-when" label={<>Reminder Date &amp; Time <Star /></>}>
          <input id="rem-when" type="datetime-local" className={fieldClass} value={when} onChange={(e) => setWhen(e.target.value)} />
        </FormField>
        <FormField id="rem-patient" label="Patient">
          <select id="rem-patient" aria-placeholder="Select patient (optional)" className={fieldClass} value={patientId} onChange={(e) => setPatientId(e.target.value)}>
            <option value="">— None —</option>
            {patients.map((p) => (
              <option key={p.id} value={p.id}>{p.name}</option>
            ))}
          </select>
        </FormField>
        <FormField id="rem-message" label="Message">
          <textarea id="rem-message" placeholder="Optional note or instruction..." className={fieldClass} value={message} onChange={(e) => setMessage(e.target.value)} />
        </FormField>
      </div>
    </Modal>
  );
}

export function RemindersView() {
  const patients = usePatients();
  const [filter, setFilter] = useState('');
  const [list, setList] = useState<MedicalReminder[] | null>(null);
  const [editing, setEditing] = useState<MedicalReminder | null | undefined>(undefined);
  const load = () => {
    setList(null);
    void fetchReminders(filter).then((l) => setList(l ?? []));
  };
  useEffect(load, [filter]); // eslint-disable-line react-hooks/exhaustive-deps
  const mark = async (r: MedicalReminder, status: string) => {
    const res = await saveReminder({ status }, r.id);
    if (!res.ok) {
      toast.error('Failed to update status');
      return;
    }
    setList((l) => (l ?? []).map((x) => (x.id === r.id ? { ...x, status } : x)));
    toast.success(`Marked as ${status}`);
  };
  const when = (text: string) => {
    const d = new Date(text);
    return Number.isNaN(d.getTime()) ? text : d.toLocaleString('en-US', { dateStyle: 'medium', timeStyle: 'short' });
  };
  return (
    <div className="space-y-6 p-6">
      <PageHeader
        title="Reminders"
        subtitle="Appointment, follow-up, and medication reminders"
        action={
          <button type="button" className={primaryButton} onClick={() => setEditing(null)}>
            <Plus className="h-4 w-4" /> New Reminder
          </button>
        }
      />
      <div className="flex gap-2">
        {[
          ['', 'All'],
          ['pending', 'Pending'],
          ['sent', 'Sent'],
          ['dismissed', 'Dismissed'],
        ].map(([v, l]) => (
          <button key={l} type="button" aria-pressed={filter === v} className={`rounded-full px-3 py-1 text-sm ${filter === v ? 'bg-blue-600 text-white' : 'bg-gray-100'}`} onClick={() => setFilter(v)}>
            {l}
          </button>
        ))}
      </div>
      {list === null ? (
        <Loader2 className="h-6 w-6 animate-spin" aria-label="Loading" />
      ) : list.length === 0 ? (
        <p className="text-gray-500">No reminders found</p>
      ) : (
        list.map((r) => (
          <div key={r.id} className={cardClass} data-testid="reminder-card">
            <div className="flex items-start justify-between">
              <div>
                <div className="flex items-center gap-2">
                  <strong>{r.title}</strong>
                  <Chip tone={typeTone[r.type] ?? typeTone.other}>{ReminderTypes.find(([v]) => v === r.type)?.[1] ?? r.type}</Chip>
                  <Chip tone={statusTone[r.status] ?? ''}>{r.status}</Chip>
                </div>
                {r.patient && <div className="text-sm">Patient: {r.patient.name}</div>}
                <div className="text-xs text-gray-500">{when(r.reminderDate)}</div>
                {r.message && <p className="line-clamp-2 text-sm">{r.message}</p>}
              </div>
              <div className="flex gap-2">
                {r.status === 'pending' && (
                  <>
                    <button type="button" aria-label="Mark sent" onClick={() => void mark(r, 'sent')}>
                      <Check className="h-4 w-4" />
                    </button>
                    <button type="button" aria-label="Dismiss" onClick={() => void mark(r, 'dismissed')}>
                      <X className="h-4 w-4" />
                    </button>
                  </>
                )}
                <EditDeleteButtons
                  what="reminder"
                  confirmText="Delete this reminder?"
                  onEdit={() => setEditing(r)}
                  remove={() => deleteReminder(r.id)}
                  onRemoved={() => setList((l) => (l ?? []).filter((x) => x.id !== r.id))}
                />
              </div>
            </div>
          </div>
        ))
      )}
      {editing !== undefined && (
        <ReminderDialog
          editing={editing}
          patients={patients}
          onClose={() => setEditing(undefined)}
          onSaved={() => {
            setEditing(undefined);
            load();
          }}
        />
      )}
    </div>
  );
}

// ---- patient tracking ----

const numOrNull = (text: string) => (text.trim() === '' || !Number.isFinite(Number(text)) ? null : Number(text));

function VisitDialog({ editing, doctors, onClose, onSave }: { editing: PatientVisit | null; doctors: Doctor[]; onClose: () => void; onSave: (body: Record<string, unknown>) => Promise<boolean> }) {
  const [f, setF] = useState({
    visitDate: editing?.visitDate ?? todayText(),
    doctorId: editing?.doctor?.id ?? '',
    weight: editing?.weight != null ? String(editing.weight) : '',
    bloodPressure: editing?.bloodPressure ?? '',
    temperature: editing?.temperature != null ? String(editing.temperature) : '',
    diagnosis: editing?.diagnosis ?? '',
    treatment: editing?.treatment ?? '',
    prescription: editing?.prescription ?? '',
    notes: editing?.notes ?? '',
    nextVisitDate: editing?.nextVisitDate ?? '',
  });
  const [saving, setSaving] = useState(false);
  const field = (key: keyof typeof f) => ({ value: f[key], onChange: (e: { target: { value: string } }) => setF({ ...f, [key]: e.target.value }) });
  const submit = async () => {
    if (!f.visitDate) {
      toast.error('Visit date is required');
      return;
    }
    setSaving(true);
    const ok = await onSave({
      ...f,
      doctorId: f.doctorId || null,
      weight: numOrNull(f.weight),
      temperature: numOrNull(f.temperature),
      nextVisitDate: f.nextVisitDate || null,
    });
    setSaving(false);
    if (ok) onClose();
  };
  return (
    <Modal wide title={editing ? 'Edit Visit' : 'Record Visit'} onClose={onClose} footer={<ModalButtons onCancel={onClose} onConfirm={() => void submit()} disabled={saving} confirm={saving ? 'Saving…' : 'Save Visit'} />}>
      <div className="grid grid-cols-2 gap-3">
        <FormField id="v-date" label={<>Visit Date <Star /></>}>
          <input id="v-date" type="date" className={fieldClass} {...field('visitDate')} />
        </FormField>
        <FormField id="v-doctor" label="Doctor">
          <select id="v-doctor" className={fieldClass} {...field('doctorId')}>
            <option value="">— None —</option>
            {doctors.map((d) => (
              <option key={d.id} value={d.id}>{d.name}</option>
            ))}
          </select>
        </FormField>
        <h4 className="col-span-2 font-semibold">Vitals</h4>
        <div className="col-span-2 grid grid-cols-3 gap-3">
          <FormField id="v-weight" label="Weight (kg)">
            <input id="v-weight" type="number" step={0.1} placeholder="70.5" className={fieldClass} {...field('weight')} />
          </FormField>
          <FormField id="v-bp" label="Blood Pressure">
            <input id="v-bp" placeholder="120/80" className={fieldClass} {...field('bloodPressure')} />
          </FormField>
          <FormField id="v-temp" label="Temp (°C)">
            <input id="v-temp" type="number" step={0.1} placeholder="37.0" className={fieldClass} {...field('temperature')} />
          </FormField>
        </div>
        <h4 className="col-span-2 font-semibold">Clinical Notes</h4>
        {(
          [
            ['diagnosis', 'Diagnosis', 'e.g. Hypertension, Type 2 Diabetes'],
            ['treatment', 'Treatment', 'e.g. Prescribed medication, therapy...'],
            ['prescription', 'Prescription', 'e.g. Metformin 500mg twice daily'],
            ['notes', 'Additional Notes', 'Any other observations...'],
          ] as const
        ).map(([key, label, hint]) => (
          <div key={key} className="col-span-2">
            <label htmlFor={`v-${key}`} className={labelClass}>{label}</label>
            <textarea id={`v-${key}`} placeholder={hint} className={fieldClass} {...field(key)} />
          </div>
        ))}
        <FormField id="v-next" label="Next Visit Date">
          <input id="v-next" type="date" className={fieldClass} {...field('nextVisitDate')} />
        </FormField>
      </div>
    </Modal>
  );
}

export function PatientTrackingView() {
  const patients = usePatients();
  const [doctors, setDoctors] = useState<Doctor[]>([]);
  const [search, setSearch] = useState('');
  const [chosen, setChosen] = useState<Patient | null>(null);
  const [visits, setVisits] = useState<PatientVisit[] | null>(null);
  const [openId, setOpenId] = useState('');
  const [editing, setEditing] = useState<PatientVisit | null | undefined>(undefined);
  useEffect(() => {
    void fetchDoctors().then((l) => l && setDoctors(l));
  }, []);
  const load = (p: Patient) => {
    setVisits(null);
    void fetchVisits(p.id).then((l) => setVisits(l ?? []));
  };
  const text = search.trim().toLowerCase();
  const shown = patients.filter((p) => !text || p.name.toLowerCase().includes(text) || (p.phone ?? '').includes(search.trim()));
  return (
    <div className="space-y-6 p-6">
      <PageHeader title="Patient Tracking" subtitle="Visit history, vitals, diagnosis, and treatment plans" />
      <div className="grid gap-4 md:grid-cols-3">
        <div className={cardClass}>
          <SearchInput placeholder="Search patients…" onSearch={setSearch} />
          {shown.length === 0 ? (
            <p className="mt-2 text-gray-500">No patients found</p>
          ) : (
            <ul className="mt-2">
              {shown.map((p) => (
                <li key={p.id}>
                  <button
                    type="button"
                    className={`w-full rounded px-2 py-1 text-left ${chosen?.id === p.id ? 'bg-blue-100' : ''}`}
                    onClick={() => {
                      setChosen(p);
                      load(p);
                    }}
                  >
                    <div>{p.name}</div>
                    <div className="text-xs text-gray-500">{p.phone}</div>
                  </button>
                </li>
              ))}
            </ul>
          )}
        </div>
        <div className="md:col-span-2">
          {!chosen ? (
            <p className="text-gray-500">Select a patient to view visit history</p>
          ) : (
            <div className="space-y-3">
              <div className="flex items-center justify-between">
                <div>
                  <h2 className="text-lg font-semibold">{chosen.name}</h2>
                  <p className="text-sm text-gray-500">{`${(visits ?? []).length}${(visits ?? []).length === 1 ? ' visit' : ' visits'} recorded`}</p>
                </div>
                <button type="button" className={primaryButton} onClick={() => setEditing(null)}>
                  <Plus className="h-4 w-4" /> Add Visit
                </button>
              </div>
              {visits === null ? (
                <Loader2 className="h-6 w-6 animate-spin" aria-label="Loading" />
              ) : visits.length === 0 ? (
                <p className="text-gray-500">No visits recorded yet</p>
              ) : (
                visits.map((v) => {
                  const d = new Date(`${v.visitDate}T00:00:00`);
                  return (
                    <div key={v.id} className={cardClass}>
                      <div className="flex items-center justify-between">
                        <button type="button" className="flex items-center gap-3 text-left" onClick={() => setOpenId(openId === v.id ? '' : v.id)}>
                          <span className="rounded-full bg-blue-100 px-2 py-1 text-xs">{`${String(d.getDate()).padStart(2, '0')} ${d.toLocaleDateString('en-US', { month: 'short' })}`}</span>
                          <span>
                            <div>{longDate(v.visitDate)}</div>
                            <div className="text-xs text-gray-500">{v.doctor?.name ?? 'No doctor assigned'}</div>
                          </span>
                        </button>
                        <EditDeleteButtons
                          what="visit"
                          confirmText="Delete this visit record?"
                          onEdit={() => setEditing(v)}
                          remove={() => deleteVisit(v.id)}
                          onRemoved={() => setVisits((l) => (l ?? []).filter((x) => x.id !== v.id))}
                        />
                      </div>
                      {openId === v.id && (
                        <div className="mt-2 space-y-1 text-sm">
                          <div className="font-medium">Vitals</div>
                          <div className="flex gap-3">
                            {v.weight != null && <span>{`${v.weight} kg`}</span>}
                            {v.bloodPressure && <span>{`${v.bloodPressure} mmHg`}</span>}
                            {v.temperature != null && <span>{`${v.temperature}°C`}</span>}
                          </div>
                          {(
                            [
                              ['Diagnosis', v.diagnosis],
                              ['Treatment', v.treatment],
                              ['Prescription', v.prescription],
                              ['Notes', v.notes],
                            ] as const
                          ).map(([label, value]) =>
                            value ? (
                              <div key={label}>
                                <div className="font-medium">{label}</div>
                                <div className="whitespace-pre-line">{value}</div>
                              </div>
                            ) : null,
                          )}
                          {v.nextVisitDate && (
                            <div>
                              <span className="font-medium">Next Visit</span> {longDate(v.nextVisitDate)}
                            </div>
                          )}
                        </div>
                      )}
                    </div>
                  );
                })
              )}
            </div>
          )}
        </div>
      </div>
      {editing !== undefined && chosen && (
        <VisitDialog
          editing={editing}
          doctors={doctors}
          onClose={() => setEditing(undefined)}
          onSave={async (body) => {
            const r = await saveVisit(body, chosen.id, editing?.id);
            if (!r.ok) {
              toast.error('Failed to save visit', r.message);
              return false;
            }
            toast.success(editing ? 'Visit updated' : 'Visit recorded');
            load(chosen);
            return true;
          }}
        />
      )}
    </div>
  );
}

// ---- insurance ----

const Relationships = ['self', 'spouse', 'parent', 'child', 'other'];
const expired = (p: InsurancePolicy, now = Date.now()) => Boolean(p.expirationDate) && new Date(`${p.expirationDate}T00:00:00`).getTime() < now;

function InsuranceDialog({ editing, patients, onClose, onSaved }: { editing: InsurancePolicy | null; patients: Patient[]; onClose: () => void; onSaved: () => void }) {
  const [f, setF] = useState({
    patientId: editing?.patient?.id ?? '',
    providerName: editing?.providerName ?? '',
    policyNumber: editing?.policyNumber ?? '',
    groupNumber: editing?.groupNumber ?? '',
    policyHolderName: editing?.policyHolderName ?? '',
    relationship: editing?.relationship ?? 'self',
    coverageType: editing?.coverageType ?? '',
    effectiveDate: editing?.effectiveDate ?? '',
    expirationDate: editing?.expirationDate ?? '',
    copayAmount: editing?.copayAmount != null ? String(editing.copayAmount) : '',
    deductibleAmount: editing?.deductibleAmount != null ? String(editing.deductibleAmount) : '',
    notes: editing?.notes ?? '',
  });
  const [active, setActive] = useState(editing?.isActive ?? true);
  const [saving, setSaving] = useState(false);
  const field = (key: keyof typeof f) => ({ value: f[key], onChange: (e: { target: { value: string } }) => setF({ ...f, [key]: e.target.value }) });
  const submit = async () => {
    if (!f.patientId || !f.providerName.trim() || !f.policyNumber.trim() || !f.policyHolderName.trim()) {
      toast.error('Patient, provider name, policy number, and policy holder are required');
      return;
    }
    const body: Record<string, unknown> = { isActive: active };
    for (const [k, v] of Object.entries(f)) {
      if (k === 'copayAmount' || k === 'deductibleAmount') {
        if (v.trim() !== '') body[k] = Number(v);
      } else body[k] = v.trim() === '' ? null : v;
    }
    setSaving(true);
    const r = await saveInsurance(body, editing?.id);
    setSaving(false);
    if (!r.ok) {
      toast.error('Failed to save insurance record', r.message);
      return;
    }
    toast.success(editing ? 'Insurance record updated' : 'Insurance record added');
    onSaved();
  };
  return (
    <Modal wide title={`${editing ? 'Edit' : 'Add'} Insurance Record`} onClose={onClose} footer={<ModalButtons onCancel={onClose} onConfirm={() => void submit()} disabled={saving} confirm={saving ? 'Saving…' : 'Save'} />}>
      <div className="grid grid-cols-2 gap-3">
        <FormField id="ins-patient" label={<>Patient <Star /></>}>
          <select id="ins-patient" className={fieldClass} {...field('patientId')}>
            <option value="">— Select —</option>
            {patients.map((p) => (
              <option key={p.id} value={p.id}>{p.name}</option>
            ))}
          </select>
        </FormField>
        {(
          [
            ['providerName', 'Provider Name', true],
            ['policyNumber', 'Policy Number', true],
            ['groupNumber', 'Group Number', false],
            ['policyHolderName', 'Policy Holder Name', true],
          ] as const
        ).map(([key, label, required]) => (
          <div key={key}>
            <label htmlFor={`ins-${key}`} className={labelClass}>
              {label} {required && <Star />}
            </label>
            <input id={`ins-${key}`} placeholder={required ? undefined : 'Optional'} className={fieldClass} {...field(key)} />
          </div>
        ))}
        <FormField id="ins-rel" label="Relationship">
          <select id="ins-rel" className={fieldClass} {...field('relationship')}>
            {Relationships.map((r) => (
              <option key={r} value={r}>{r}</option>
            ))}
          </select>
        </FormField>
        <FormField id="ins-cov" label="Coverage Type">
          <select id="ins-cov" className={fieldClass} {...field('coverageType')}>
            <option value="">— None —</option>
            <option value="individual">Individual</option>
            <option value="family">Family</option>
          </select>
        </FormField>
        <FormField id="ins-eff" label="Effective Date">
          <input id="ins-eff" type="date" className={fieldClass} {...field('effectiveDate')} />
        </FormField>
        <FormField id="ins-exp" label="Expiration Date">
          <input id="ins-exp" type="date" className={fieldClass} {...field('expirationDate')} />
        </FormField>
        <FormField id="ins-copay" label="Co-pay Amount">
          <input id="ins-copay" type="number" step={0.01} placeholder="0.00" className={fieldClass} {...field('copayAmount')} />
        </FormField>
        <FormField id="ins-ded" label="Deductible Amount">
          <input id="ins-ded" type="number" step={0.01} placeholder="0.00" className={fieldClass} {...field('deductibleAmount')} />
        </FormField>
        <div className="col-span-2">
          <label htmlFor="ins-notes" className={labelClass}>Notes</label>
          <textarea id="ins-notes" className={fieldClass} {...field('notes')} />
        </div>
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" checked={active} onChange={(e) => setActive(e.target.checked)} /> Active policy
        </label>
      </div>
    </Modal>
  );
}

export function InsuranceView() {
  const patients = usePatients();
  const [patientId, setPatientId] = useState('');
  const [list, setList] = useState<InsurancePolicy[] | null>(null);
  const [editing, setEditing] = useState<InsurancePolicy | null | undefined>(undefined);
  const load = () => {
    setList(null);
    void fetchInsurance(patientId).then((l) => setList(l ?? []));
  };
  useEffect(load, [patientId]); // eslint-disable-line react-hooks/exhaustive-deps
  return (
    <div className="space-y-6 p-6">
      <PageHeader
        title="Insurance"
        subtitle="Manage patient insurance policies and coverage"
        action={
          <button type="button" className={primaryButton} onClick={() => setEditing(null)}>
            <Plus className="h-4 w-4" /> Add Insurance
          </button>
        }
      />
      <label className="flex items-center gap-2 text-sm">
        Filter by patient:
        <select className={`${fieldClass} max-w-xs`} value={patientId} onChange={(e) => setPatientId(e.target.value)}>
          <option value="">All Patients</option>
          {patients.map((p) => (
            <option key={p.id} value={p.id}>{p.name}</option>
          ))}
        </select>
      </label>
      {list === null ? (
        <Loader2 className="h-6 w-6 animate-spin" aria-label="Loading" />
      ) : list.length === 0 ? (
        <p className="text-gray-500">No insurance records found</p>
      ) : (
        <div className="grid gap-4 md:grid-cols-2">
          {list.map((p) => {
            const gone = expired(p);
            return (
              <div key={p.id} className={cardClass}>
                <div className="flex items-start justify-between">
                  <div className="flex items-center gap-2">
                    <strong>{p.providerName}</strong>
                    <Chip tone={p.isActive ? 'bg-green-100 text-green-700' : 'bg-gray-100 text-gray-600'}>{p.isActive ? 'Active' : 'Inactive'}</Chip>
                    {gone && <Chip tone="bg-red-100 text-red-700">Expired</Chip>}
                  </div>
                  <EditDeleteButtons
                    what="insurance"
                    confirmText="Delete this insurance record?"
                    onEdit={() => setEditing(p)}
                    remove={() => deleteInsurance(p.id)}
                    onRemoved={() => setList((l) => (l ?? []).filter((x) => x.id !== p.id))}
                  />
                </div>
                <dl className="mt-2 grid grid-cols-2 gap-1 text-sm">
                  <dt>Patient</dt>
                  <dd>{p.patient?.name}</dd>
                  <dt>Policy #</dt>
                  <dd>{p.policyNumber}</dd>
                  {p.groupNumber && (
                    <>
                      <dt>Group #</dt>
                      <dd>{p.groupNumber}</dd>
                    </>
                  )}
                  <dt>Holder</dt>
                  <dd>{`${p.policyHolderName} (${p.relationship})`}</dd>
                  {p.coverageType && (
                    <>
                      <dt>Coverage</dt>
                      <dd>{p.coverageType}</dd>
                    </>
                  )}
                  <dt>Effective</dt>
                  <dd>{shortDate(p.effectiveDate)}</dd>
                  <dt>Expires</dt>
                  <dd className={gone ? 'text-red-600' : ''}>{shortDate(p.expirationDate)}</dd>
                  {p.copayAmount != null && (
                    <>
                      <dt>Co-pay</dt>
                      <dd>{`$${p.copayAmount}`}</dd>
                    </>
                  )}
                  {p.deductibleAmount != null && (
                    <>
                      <dt>Deductible</dt>
                      <dd>{`$${p.deductibleAmount}`}</dd>
                    </>
                  )}
                </dl>
                {p.notes && <p className="mt-1 text-sm">{p.notes}</p>}
              </div>
            );
          })}
        </div>
      )}
      {editing !== undefined && (
        <InsuranceDialog
          editing={editing}
          patients={patients}
          onClose={() => setEditing(undefined)}
          onSaved={() => {
            setEditing(undefined);
            load();
          }}
        />
      )}
    </div>
  );
}
