// AppointmentsView (/admin/medical/appointments, /staff/medical/appointments):
// the searched, paged appointments, the booking dialog with the doctor's
// availability note, and "Complete". The service refuses a booking outside
// the doctor's hours or over another appointment; the dialog stays open and
// shows why.

import { useEffect, useRef, useState } from 'react';
import { Eye, Pencil, Plus } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { DataTable } from '../../core/widgets/DataTable';
import { fieldClass, Modal, ModalButtons, outlineButton, primaryButton, FormField } from '../../core/widgets/Modal';
import { SearchInput } from '../../core/widgets/SearchInput';
import { TablePagination } from '../../core/widgets/TablePagination';
import { fetchAppointments, fetchAvailability, fetchDoctors, fetchPatients, fetchTypes, saveAppointment } from './api';
import { AppointmentTones, availabilityHint } from './clinic';
import { Chip, PageHeader } from './ui';
import type { Appointment, AppointmentType, Doctor, MedicalSchedule, Patient } from './types';

const noteTone = { red: 'text-red-600', orange: 'text-orange-600', green: 'text-green-600' } as const;

export function AvailabilityHint({ schedule, date, time }: { schedule: MedicalSchedule | null; date: string; time: string }) {
  const note = availabilityHint(schedule, date, time);
  return note ? <p className={`mt-1 text-xs ${noteTone[note.tone]}`}>{note.text}</p> : null;
}

function AppointmentDialog({
  editing,
  patients,
  doctors,
  types,
  onClose,
  onSaved,
}: {
  editing: Appointment | null;
  patients: Patient[];
  doctors: Doctor[];
  types: AppointmentType[];
  onClose: () => void;
  onSaved: () => void;
}) {
  const [patientId, setPatientId] = useState(editing?.patient?.id ?? '');
  const [doctorId, setDoctorId] = useState(editing?.doctor?.id ?? '');
  const [date, setDate] = useState(editing?.appointmentDate.slice(0, 10) ?? '');
  const [time, setTime] = useState(editing?.appointmentTime ?? '');
  const [reason, setReason] = useState(editing?.reason ?? '');
  const [schedule, setSchedule] = useState<MedicalSchedule | null>(null);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState('');
  useEffect(() => {
    setSchedule(null);
    if (doctorId) void fetchAvailability(doctorId).then(setSchedule);
  }, [doctorId]);

  const submit = async () => {
    if (!patientId || !date) return;
    setSaving(true);
    setError('');
    const body: Record<string, unknown> = { patientId, appointmentDate: date, appointmentTime: time, reason, status: 'Scheduled' };
    if (doctorId) body.doctorId = doctorId;
    else if (editing) body.doctorId = null;
    const result = await saveAppointment(body, editing?.id);
    setSaving(false);
    if (!result.ok) {
      setError(result.message);
      toast.error(result.message);
      return;
    }
    onSaved();
  };
  return (
    <Modal
      title={editing ? 'Edit Appointment' : 'Book New Appointment'}
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void submit()} disabled={saving} confirm={saving ? 'Saving...' : editing ? 'Update Appointment' : 'Book Appointment'} />}
    >
      <div className="space-y-4">
        <FormField id="ap-patient" label="Patient">
          <select id="ap-patient" className={fieldClass} value={patientId} onChange={(e) => setPatientId(e.target.value)}>
            <option value="">Select patient</option>
            {patients.map((p) => (
              <option key={p.id} value={p.id}>{p.name}</option>
            ))}
          </select>
        </FormField>
        <FormField id="ap-doctor" label="Doctor">
          <select id="ap-doctor" className={fieldClass} value={doctorId} onChange={(e) => setDoctorId(e.target.value)}>
            <option value="">Select doctor</option>
            {doctors.map((d) => (
              <option key={d.id} value={d.id}>{d.name}</option>
            ))}
          </select>
          <AvailabilityHint schedule={doctorId ? schedule : null} date={date} time={time} />
        </FormField>
        <div className="grid grid-cols-2 gap-3">
          <FormField id="ap-date" label="Date">
            <input id="ap-date" type="date" className={fieldClass} value={date} onChange={(e) => setDate(e.target.value)} />
          </FormField>
          <FormField id="ap-time" label="Time">
            <input id="ap-time" type="time" className={fieldClass} value={time} onChange={(e) => setTime(e.target.value)} />
          </FormField>
        </div>
        <FormField id="ap-type" label="Appointment Type">
          <select id="ap-type" className={fieldClass} value={reason} onChange={(e) => setReason(e.target.value)}>
            <option value="">{types.length ? 'Select type' : 'No types configured'}</option>
            {types.map((t) => (
              <option key={t.id} value={t.name}>{t.name}</option>
            ))}
          </select>
        </FormField>
        {error && <p className="text-sm text-red-600">{error}</p>}
      </div>
    </Modal>
  );
}

export default function AppointmentsView() {
  const [search, setSearch] = useState('');
  const [page, setPage] = useState(1);
  const [limit, setLimit] = useState(15);
  const [rows, setRows] = useState<Appointment[]>([]);
  const [total, setTotal] = useState(0);
  const [loading, setLoading] = useState(true);
  const [patients, setPatients] = useState<Patient[]>([]);
  const [doctors, setDoctors] = useState<Doctor[]>([]);
  const [types, setTypes] = useState<AppointmentType[]>([]);
  const [editing, setEditing] = useState<Appointment | null | undefined>(undefined);
  const searchTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const load = () => {
    setLoading(true);
    void fetchAppointments({ page, limit, search }).then((list) => {
      setLoading(false);
      if (!list) return;
      setRows(list.items);
      setTotal(list.total);
    });
  };
  useEffect(load, [page, limit, search]); // eslint-disable-line react-hooks/exhaustive-deps
  useEffect(() => {
    void fetchPatients().then((l) => l && setPatients(l.items));
    void fetchDoctors().then((l) => l && setDoctors(l));
    void fetchTypes().then((l) => l && setTypes(l));
  }, []);
  useEffect(() => () => clearTimeout(searchTimer.current), []);

  const complete = async (a: Appointment) => {
    const r = await saveAppointment({ status: 'Completed' }, a.id);
    if (!r.ok) toast.error(r.message);
    load();
  };

  return (
    <div className="space-y-6 p-6">
      <PageHeader
        title="Appointments"
        subtitle="Manage patient appointments"
        action={
          <button type="button" className={primaryButton} onClick={() => setEditing(null)}>
            <Plus className="h-4 w-4" /> Book Appointment
          </button>
        }
      />
      <SearchInput
        placeholder="Search by patient or doctor name..."
        onSearch={(text) => {
          clearTimeout(searchTimer.current);
          searchTimer.current = setTimeout(() => {
            setSearch(text.trim());
            setPage(1);
          }, 300);
        }}
      />
      <DataTable
        rows={rows}
        rowKey={(a) => a.id}
        loading={loading && rows.length === 0}
        emptyText="No appointments found."
        columns={[
          { header: 'ID', cell: (a) => <span className="font-mono text-xs">{a.id.slice(0, 8)}</span> },
          { header: 'Patient', cell: (a) => a.patient?.name ?? '—' },
          { header: 'Doctor', cell: (a) => a.doctor?.name ?? '—' },
          {
            header: 'Date & Time',
            cell: (a) => (
              <div>
                <div>{a.appointmentDate.slice(0, 10)}</div>
                <div className="text-xs text-gray-500">{a.appointmentTime}</div>
              </div>
            ),
          },
          { header: 'Type', cell: (a) => a.reason },
          { header: 'Status', cell: (a) => <Chip tone={AppointmentTones[a.status.toLowerCase()] ?? 'bg-gray-100'}>{a.status}</Chip> },
          {
            header: 'Actions',
            cell: (a) => (
              <div className="flex gap-2">
                <button type="button" aria-label={`View appointment ${a.id.slice(0, 8)}`} onClick={() => setEditing(a)}>
                  <Eye className="h-4 w-4" />
                </button>
                <button type="button" aria-label={`Edit appointment ${a.id.slice(0, 8)}`} onClick={() => setEditing(a)}>
                  <Pencil className="h-4 w-4" />
                </button>
                {a.status === 'Scheduled' && (
                  <button type="button" className={outlineButton} onClick={() => void complete(a)}>
                    Complete
                  </button>
                )}
              </div>
            ),
          },
        ]}
      />
      <TablePagination
        page={page}
        totalPages={Math.max(1, Math.ceil(total / limit))}
        onPageChange={setPage}
        pageSize={limit}
        onPageSizeChange={(n) => {
          setLimit(n);
          setPage(1);
        }}
      />
      {editing !== undefined && (
        <AppointmentDialog
          editing={editing}
          patients={patients}
          doctors={doctors}
          types={types}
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
