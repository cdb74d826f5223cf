// The prescription views of both portals: PrescriptionListView and
// PrescriptionFormView under /admin/medical/patients/:patientId/... and
// /doctor/patients/:patientId/...; the portal is read from the address.

import { useEffect, useState } from 'react';
import { useLocation, useNavigate, useParams, useSearchParams } from 'react-router-dom';
import { ArrowLeft, Pencil, Plus, Printer, Trash2, X } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { fieldClass, labelClass, outlineButton, primaryButton, FormField } from '../../core/widgets/Modal';
import { sendJson } from '../../core/api/calls';
import { AdminRx, DoctorRx, fetchDoctorPatients, fetchPatient, fetchPrescriptions, type RxEndpoints } from './api';
import { namedMedications, shortDate, todayText } from './clinic';
import { printPrescription, type PrintPatient } from './print';
import { cardClass, usePrintContext } from './ui';
import type { Patient, Prescription, PrescriptionMedication } from './types';

interface Portal {
  api: RxEndpoints;
  base: string; // "/admin/medical/patients" or "/doctor/patients"
  doctor: boolean;
}

export function usePortal(): Portal {
  const doctor = useLocation().pathname.startsWith('/doctor/');
  return doctor ? { api: DoctorRx, base: '/doctor/patients', doctor } : { api: AdminRx, base: '/admin/medical/patients', doctor };
}

/** The patient of the route: the record (admin) or the doctor's own list entry; null when unknown. */
function usePatient(portal: Portal, patientId: string): Patient | null {
  const [patient, setPatient] = useState<Patient | null>(null);
  useEffect(() => {
    if (portal.doctor) void fetchDoctorPatients().then((list) => setPatient(list?.find((p) => p.id === patientId) ?? null));
    else void fetchPatient(patientId).then(setPatient);
  }, [portal.doctor, patientId]);
  return patient;
}

const emptyMedication = (): PrescriptionMedication => ({ name: '', dosage: '', frequency: '', duration: '', instructions: '' });

export function PrescriptionListView() {
  const portal = usePortal();
  const navigate = useNavigate();
  const { patientId = '' } = useParams();
  const [query] = useSearchParams();
  const queryName = query.get('name') ?? '';
  const patient = usePatient(portal, patientId);
  const ctx = usePrintContext();
  const [list, setList] = useState<Prescription[] | null>(null);
  const [deleting, setDeleting] = useState<Prescription | null>(null);
  const load = () => void fetchPrescriptions(portal.api, patientId).then((l) => setList(l ?? []));
  useEffect(load, [patientId]); // eslint-disable-line react-hooks/exhaustive-deps
  const name = patient?.name || queryName || 'Patient';
  const withName = `?name=${encodeURIComponent(name)}`;
  const printPatient: PrintPatient = { name, phone: patient?.phone, dateOfBirth: patient?.dateOfBirth, gender: patient?.gender };

  return (
    <div className="space-y-6 p-6">
      <button type="button" className={outlineButton} onClick={() => navigate(portal.base)}>
        <ArrowLeft className="h-4 w-4" /> Back to Patients
      </button>
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-2xl font-bold">Prescriptions</h1>
          <p className="text-sm text-gray-500">Patient: {name}</p>
        </div>
        <button type="button" className={primaryButton} onClick={() => navigate(`${portal.base}/${encodeURIComponent(patientId)}/prescriptions/new${withName}`)}>
          <Plus className="h-4 w-4" /> New Prescription
        </button>
      </div>
      {list === null ? (
        <p>Loading...</p>
      ) : list.length === 0 ? (
        <div className="text-center text-gray-500">
          <p className="font-medium">No prescriptions yet</p>
          <p className="text-sm">Add the first prescription for this patient.</p>
        </div>
      ) : (
        list.map((rx) => (
          <div key={rx.id} className={cardClass} data-testid="prescription-card">
            <div className="flex items-start justify-between">
              <div>
                <div className="font-bold">{rx.diagnosis || 'No diagnosis'}</div>
                <div className="text-xs text-gray-500">
                  {shortDate(rx.prescribedDate)}
                  {rx.doctor && <span className="ml-2">· Dr. {rx.doctor.name}</span>}
                </div>
              </div>
              <div className="flex gap-2">
                <button type="button" className={outlineButton} onClick={() => printPrescription(rx, printPatient, ctx)}>
                  <Printer className="h-4 w-4" /> Print
                </button>
                <button type="button" aria-label="Edit prescription" onClick={() => navigate(`${portal.base}/${encodeURIComponent(patientId)}/prescriptions/${encodeURIComponent(rx.id)}${withName}`)}>
                  <Pencil className="h-4 w-4" />
                </button>
                <button type="button" aria-label="Delete prescription" className="text-red-600" onClick={() => setDeleting(rx)}>
                  <Trash2 className="h-4 w-4" />
                </button>
              </div>
            </div>
            {namedMedications(rx.medications).length > 0 && (
              <ul className="mt-2 space-y-1 rounded bg-blue-50 p-2 text-sm">
                {namedMedications(rx.medications).map((m, i) => (
                  <li key={i}>
                    <strong>{m.name}</strong>
                    {m.dosage && ` · ${m.dosage}`}
                    {m.frequency && ` · ${m.frequency}`}
                    {m.duration && ` for ${m.duration}`}
                    {m.instructions && <div className="text-xs text-gray-500">{m.instructions}</div>}
                  </li>
                ))}
              </ul>
            )}
            {rx.notes && <p className="mt-2 text-sm">{rx.notes}</p>}
            {rx.nextVisitDate && <span className="mt-2 inline-block rounded-full bg-green-100 px-2 py-0.5 text-xs text-green-700">Next visit: {shortDate(rx.nextVisitDate)}</span>}
          </div>
        ))
      )}
      <DeleteDialog
        open={deleting !== null}
        onOpenChange={(o) => !o && setDeleting(null)}
        title="Delete Prescription"
        description="Are you sure you want to delete this prescription? This cannot be undone."
        onConfirm={() => {
          const rx = deleting;
          if (!rx) return;
          void sendJson('DELETE', portal.api.one(rx.id)).then((r) => {
            if (!r.ok) {
              toast.error('Failed to delete prescription');
              return;
            }
            toast.success('Prescription deleted');
            setDeleting(null);
            load();
          });
        }}
      />
    </div>
  );
}

export function PrescriptionFormView() {
  const portal = usePortal();
  const navigate = useNavigate();
  const { patientId = '', rxId } = useParams();
  const [query] = useSearchParams();
  const queryName = query.get('name') ?? '';
  const patient = usePatient(portal, patientId);
  const [loading, setLoading] = useState(Boolean(rxId));
  const [diagnosis, setDiagnosis] = useState('');
  const [prescribedDate, setPrescribedDate] = useState(todayText());
  const [nextVisitDate, setNextVisitDate] = useState('');
  const [medications, setMedications] = useState<PrescriptionMedication[]>([emptyMedication()]);
  const [notes, setNotes] = useState('');
  const [saving, setSaving] = useState(false);
  useEffect(() => {
    if (!rxId) return;
    void fetchPrescriptions(portal.api, patientId).then((list) => {
      const rx = list?.find((r) => r.id === rxId);
      if (rx) {
        setDiagnosis(rx.diagnosis);
        setPrescribedDate((rx.prescribedDate || '').slice(0, 10));
        setNextVisitDate((rx.nextVisitDate || '').slice(0, 10));
        setMedications(rx.medications.length ? rx.medications.map((m) => ({ ...emptyMedication(), ...m })) : [emptyMedication()]);
        setNotes(rx.notes);
      }
      setLoading(false);
    });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [rxId, patientId]);
  const name = (portal.doctor ? patient?.name : undefined) || queryName || 'Patient';
  const back = () => navigate(`${portal.base}/${encodeURIComponent(patientId)}/prescriptions${portal.doctor ? '' : `?name=${encodeURIComponent(name)}`}`);

  const save = async () => {
    if (!diagnosis.trim()) {
      toast.error('Diagnosis is required');
      return;
    }
    setSaving(true);
    const body = { diagnosis, medications, notes, prescribedDate, nextVisitDate };
    const r = rxId ? await sendJson('PATCH', portal.api.one(rxId), body) : await sendJson('POST', portal.api.create(patientId), body);
    setSaving(false);
    if (!r.ok) {
      toast.error('Failed to save prescription', r.message);
      return;
    }
    toast.success(rxId ? 'Prescription updated' : 'Prescription added');
    back();
  };
  const setMed = (i: number, field: keyof PrescriptionMedication, value: string) => setMedications(medications.map((m, k) => (k === i ? { ...m, [field]: value } : m)));

  if (loading) return <p className="p-6">Loading...</p>;
  return (
    <div className="space-y-6 p-6">
      <button type="button" className={outlineButton} onClick={back}>
        <ArrowLeft className="h-4 w-4" /> Back
      </button>
      <div>
        <h1 className="text-2xl font-bold">{rxId ? 'Edit Prescription' : 'New Prescription'}</h1>
        <p className="text-sm text-gray-500">Patient: {name}</p>
      </div>
      <div className={`${cardClass} space-y-4`}>
        <FormField id="rx-diagnosis" label={<>Diagnosis <span className="text-red-500">*</span></>}>
          <input id="rx-diagnosis" placeholder="e.g. Hypertension, Upper respiratory infection" className={fieldClass} value={diagnosis} onChange={(e) => setDiagnosis(e.target.value)} />
        </FormField>
        <div className="grid grid-cols-2 gap-3">
          <FormField id="rx-date" label="Prescribed Date">
            <input id="rx-date" type="date" className={fieldClass} value={prescribedDate} onChange={(e) => setPrescribedDate(e.target.value)} />
          </FormField>
          <FormField id="rx-next" label="Next Visit Date">
            <input id="rx-next" type="date" className={fieldClass} value={nextVisitDate} onChange={(e) => setNextVisitDate(e.target.value)} />
          </FormField>
        </div>
        <div className="flex items-center justify-between">
          <span className="font-semibold">Medications</span>
          <button type="button" className="text-sm text-blue-600" onClick={() => setMedications([...medications, emptyMedication()])}>
            Add medication
          </button>
        </div>
        {medications.map((m, i) => (
          <fieldset key={i} className="rounded border p-3">
            <div className="mb-2 flex items-center justify-between">
              <legend className="font-medium">{`Medication ${i + 1}`}</legend>
              {medications.length > 1 && (
                <button type="button" aria-label={`Remove medication ${i + 1}`} onClick={() => setMedications(medications.filter((_, k) => k !== i))}>
                  <X className="h-4 w-4" />
                </button>
              )}
            </div>
            <div className="grid grid-cols-2 gap-2">
              {(
                [
                  ['name', 'Drug Name *', 'e.g. Paracetamol'],
                  ['dosage', 'Dosage', 'e.g. 500mg'],
                  ['frequency', 'Frequency', 'e.g. Twice daily'],
                  ['duration', 'Duration', 'e.g. 5 days'],
                  ['instructions', 'Special Instructions', 'e.g. Take after meals'],
                ] as const
              ).map(([field, label, hint]) => (
                <div key={field}>
                  <label htmlFor={`rx-${field}-${i}`} className={labelClass}>{label}</label>
                  <input id={`rx-${field}-${i}`} placeholder={hint} className={fieldClass} value={m[field]} onChange={(e) => setMed(i, field, e.target.value)} />
                </div>
              ))}
            </div>
          </fieldset>
        ))}
        <FormField id="rx-notes" label="Additional Notes">
          <textarea id="rx-notes" rows={3} placeholder="Any additional observations or instructions..." className={fieldClass} value={notes} onChange={(e) => setNotes(e.target.value)} />
        </FormField>
        <div className="flex justify-end gap-2">
          <button type="button" className={outlineButton} onClick={back}>Cancel</button>
          <button type="button" className={primaryButton} disabled={saving} onClick={() => void save()}>
            {saving ? 'Saving...' : rxId ? 'Update Prescription' : 'Save Prescription'}
          </button>
        </div>
      </div>
    </div>
  );
}
