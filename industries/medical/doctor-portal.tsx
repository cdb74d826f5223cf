// The doctor portal's own views: DoctorDashboardView (/doctor/dashboard),
// DoctorAppointmentsView (/doctor/appointments) and DoctorPatientsView
// (/doctor/patients). The service answers only the doctor's own records.

import { useEffect, useState } from 'react';
import { Link, useNavigate } from 'react-router-dom';
import { MoreVertical } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useAppSelector } from '../../core/store/hooks';
import { fieldClass, outlineButton } from '../../core/widgets/Modal';
import { fetchDoctorAppointments, fetchDoctorMe, fetchDoctorPatients, setDoctorAppointmentStatus } from './api';
import { ageOf, DoctorTones, todayText } from './clinic';
import { cardClass, Chip, PageHeader } from './ui';
import type { Appointment, Patient } from './types';

const tone = (status: string) => DoctorTones[status] ?? 'bg-gray-100 text-gray-700';

export function DoctorDashboardView() {
  const user = useAppSelector((s) => s.auth.user);
  const [me, setMe] = useState<{ name: string; specialization: string } | null>(null);
  const [today, setToday] = useState<Appointment[] | null>(null);
  useEffect(() => {
    void fetchDoctorMe().then(setMe);
    void fetchDoctorAppointments({ date: todayText() }).then((l) => setToday(l ?? []));
  }, []);
  const list = today ?? [];
  const cards: [string, string | number][] = [
    ["Today's Appointments", list.length],
    ['Scheduled', list.filter((a) => a.status === 'Scheduled').length],
    ['Completed Today', list.filter((a) => a.status === 'Completed').length],
    ['Specialization', me?.specialization || 'Doctor'],
  ];
  return (
    <div className="space-y-6 p-6">
      <PageHeader
        title={`Welcome, Dr. ${me?.name || user?.name || '—'}`}
        subtitle={me?.specialization || 'Doctor'}
        action={
          <div className="flex gap-2">
            <Link className={outlineButton} to="/doctor/attendance">Attendance</Link>
            <Link className={outlineButton} to="/doctor/appointments">Appointments</Link>
          </div>
        }
      />
      <div className="grid gap-4 sm:grid-cols-4">
        {cards.map(([label, value]) => (
          <div key={label} className={cardClass}>
            <div className="text-sm text-gray-500">{label}</div>
            <div className="text-xl font-bold">{value}</div>
          </div>
        ))}
      </div>
      <div className={cardClass}>
        <div className="mb-2 flex justify-between">
          <h2 className="font-semibold">Today's Schedule</h2>
          <Link className="text-sm text-blue-600" to="/doctor/appointments">View All</Link>
        </div>
        {today === null ? (
          <p>Loading...</p>
        ) : list.length === 0 ? (
          <p className="text-gray-500">No appointments today</p>
        ) : (
          list.map((a) => (
            <div key={a.id} className="flex items-center justify-between border-b py-2 text-sm">
              <span className="font-mono">{a.appointmentTime.slice(0, 5)}</span>
              <span>{a.patient?.name}</span>
              <span>{a.reason}</span>
              <Chip tone={tone(a.status)}>{a.status}</Chip>
            </div>
          ))
        )}
      </div>
      <div className="grid gap-4 sm:grid-cols-2">
        <Link to="/doctor/patients" className={cardClass}>
          <div className="font-semibold">My Patients</div>
          <div className="text-sm text-gray-500">View assigned patients</div>
        </Link>
        <Link to="/doctor/attendance" className={cardClass}>
          <div className="font-semibold">Attendance</div>
          <div className="text-sm text-gray-500">Clock in / Clock out</div>
        </Link>
      </div>
    </div>
  );
}

const weekdayDate = (date: string) =>
  new Date(`${date.slice(0, 10)}T00:00:00`).toLocaleDateString('en-US', { weekday: 'short', month: 'short', day: 'numeric' });

export function DoctorAppointmentsView() {
  const [from, setFrom] = useState('');
  const [to, setTo] = useState('');
  const [status, setStatus] = useState('');
  const [search, setSearch] = useState('');
  const [list, setList] = useState<Appointment[] | null>(null);
  const [menu, setMenu] = useState('');
  const [busy, setBusy] = useState('');
  const load = () => void fetchDoctorAppointments({ from, to, status }).then((l) => setList((old) => l ?? old ?? []));
  useEffect(load, [from, to, status]); // eslint-disable-line react-hooks/exhaustive-deps
  const move = async (a: Appointment, next: string) => {
    setMenu('');
    setBusy(a.id);
    const r = await setDoctorAppointmentStatus(a.id, next);
    setBusy('');
    if (!r.ok) {
      toast.error('Failed to update appointment');
      return;
    }
    toast.success(`Marked as ${next}`);
    load();
  };
  const text = search.trim().toLowerCase();
  const shown = (list ?? []).filter((a) => !text || (a.patient?.name ?? '').toLowerCase().includes(text) || a.reason.toLowerCase().includes(text));
  return (
    <div className="space-y-6 p-6">
      <PageHeader title="My Appointments" subtitle="Your scheduled patient appointments" />
      <div className="flex flex-wrap items-end gap-2">
        <input aria-label="Search appointments" placeholder="Search patient or reason..." className={`${fieldClass} max-w-xs`} value={search} onChange={(e) => setSearch(e.target.value)} />
        <label className="text-sm">
          From
          <input type="date" className={fieldClass} value={from} max={to || undefined} onChange={(e) => setFrom(e.target.value)} />
        </label>
        <label className="text-sm">
          To
          <input type="date" className={fieldClass} value={to} min={from || undefined} onChange={(e) => setTo(e.target.value)} />
        </label>
        <select aria-label="Status" className={`${fieldClass} max-w-[10rem]`} value={status} onChange={(e) => setStatus(e.target.value)}>
          <option value="">All</option>
          {['Scheduled', 'Completed', 'Cancelled', 'No-Show'].map((s) => (
            <option key={s}>{s}</option>
          ))}
        </select>
        {(from || to || status) && (
          <button
            type="button"
            className={outlineButton}
            onClick={() => {
              setFrom('');
              setTo('');
              setStatus('');
            }}
          >
            Clear
          </button>
        )}
      </div>
      {list === null ? (
        <p>Loading...</p>
      ) : shown.length === 0 ? (
        <p className="text-gray-500">No appointments found</p>
      ) : (
        shown.map((a) => (
          <div key={a.id} className={cardClass} data-testid="doctor-appointment">
            <div className="flex items-start justify-between">
              <div>
                <div className="text-sm text-gray-500">
                  {weekdayDate(a.appointmentDate)} · {a.appointmentTime.slice(0, 5)}
                </div>
                <div className="font-semibold">{a.patient?.name}</div>
                {a.appointmentType?.name && <div className="text-xs">{a.appointmentType.name}</div>}
              </div>
              <div className="relative flex items-center gap-2">
                <Chip tone={tone(a.status)}>{a.status}</Chip>
                <button type="button" aria-label={`Actions for ${a.patient?.name ?? 'appointment'}`} disabled={busy === a.id} onClick={() => setMenu(menu === a.id ? '' : a.id)}>
                  <MoreVertical className="h-4 w-4" />
                </button>
                {menu === a.id && (
                  <div role="menu" className="absolute right-0 top-6 z-10 w-44 rounded border bg-white shadow dark:bg-gray-800">
                    {a.status !== 'Completed' && <button type="button" role="menuitem" className="block w-full px-3 py-2 text-left" onClick={() => void move(a, 'Completed')}>Mark Completed</button>}
                    {a.status !== 'No-Show' && <button type="button" role="menuitem" className="block w-full px-3 py-2 text-left" onClick={() => void move(a, 'No-Show')}>Mark No-Show</button>}
                    {a.status !== 'Cancelled' && <button type="button" role="menuitem" className="block w-full px-3 py-2 text-left" onClick={() => void move(a, 'Cancelled')}>Cancel Appointment</button>}
                  </div>
                )}
              </div>
            </div>
            <div className="mt-1 text-sm">{a.reason}</div>
            <div className="text-xs text-gray-500">{a.patient?.phone}</div>
            {a.notes && <div className="text-xs">{a.notes}</div>}
          </div>
        ))
      )}
    </div>
  );
}

export function DoctorPatientsView() {
  const navigate = useNavigate();
  const [list, setList] = useState<Patient[] | null>(null);
  const [search, setSearch] = useState('');
  useEffect(() => {
    void fetchDoctorPatients().then((l) => setList(l ?? []));
  }, []);
  const text = search.trim().toLowerCase();
  const shown = (list ?? []).filter((p) => !text || p.name.toLowerCase().includes(text) || (p.phone ?? '').includes(search.trim()));
  return (
    <div className="space-y-6 p-6">
      <PageHeader title="My Patients" subtitle="Patients assigned through your appointments" />
      <input aria-label="Search patients" placeholder="Search patients..." className={`${fieldClass} max-w-sm`} value={search} onChange={(e) => setSearch(e.target.value)} />
      {list === null ? (
        <p>Loading...</p>
      ) : shown.length === 0 ? (
        <p className="text-gray-500">No patients found</p>
      ) : (
        <div className="grid gap-4 md:grid-cols-2">
          {shown.map((p) => (
            <div key={p.id} className={cardClass} data-testid="doctor-patient">
              <div className="font-semibold">{p.name}</div>
              <div className="text-sm text-gray-500">{`${ageOf(p.dateOfBirth) ?? '—'} yrs · ${p.gender || '—'}`}</div>
              <div className="text-sm">{p.phone}</div>
              {p.allergies && <div className="text-sm text-red-600">Allergies: {p.allergies}</div>}
              <button
                type="button"
                className={`${outlineButton} mt-2`}
                onClick={() => navigate(`/doctor/patients/${encodeURIComponent(p.id)}/prescriptions?name=${encodeURIComponent(p.name)}`)}
              >
                Prescriptions
              </button>
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
