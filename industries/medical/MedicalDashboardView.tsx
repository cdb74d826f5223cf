// MedicalDashboardView (/admin/medical/dashboard, /staff/medical/dashboard):
// the clinic's figures, today's first appointments and the latest patients.

import { useEffect, useState } from 'react';
import { Link } from 'react-router-dom';
import { permits } from '../../core/portals/permission-codes';
import { useAppSelector } from '../../core/store/hooks';
import { fetchAppointments, fetchPatients, fetchSummary } from './api';
import { todayText } from './clinic';
import { cardClass, PageHeader } from './ui';
import type { Appointment, MedicalSummary, Patient } from './types';

export default function MedicalDashboardView() {
  const user = useAppSelector((s) => s.auth.user);
  const [summary, setSummary] = useState<MedicalSummary | null | undefined>(undefined);
  const [today, setToday] = useState<Appointment[] | null>(null);
  const [patients, setPatients] = useState<Patient[] | null>(null);
  useEffect(() => {
    void fetchSummary().then((s) => setSummary(s));
    void fetchAppointments({ date: todayText() }).then((l) => setToday(l?.items ?? []));
    void fetchPatients().then((l) => setPatients(l?.items ?? []));
  }, []);
  const figure = (v: number | undefined) => (summary === undefined ? '...' : v === undefined || v === null ? '—' : v.toLocaleString('en-US'));
  const cards: [string, number | undefined, string][] = [
    ["Today's Appointments", summary?.todayAppointments, 'scheduled today'],
    ['Total Patients', summary?.totalPatients, 'registered'],
    ['Active Doctors', summary?.totalDoctors, 'on staff'],
    ['Pending Appointments', summary?.pendingAppointments, 'awaiting'],
  ];
  if (permits(user?.permissionCodes, 'manage_staff')) cards.push(['Total Staff', summary?.totalStaff, 'active members']);
  return (
    <div className="space-y-6 p-6">
      <PageHeader title="Medical Dashboard" subtitle="Healthcare management overview" />
      <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-5">
        {cards.map(([label, value, note]) => (
          <div key={label} className={cardClass}>
            <div className="text-sm text-gray-500">{label}</div>
            <div className="text-2xl font-bold">{figure(value)}</div>
            <div className="text-xs text-gray-400">{note}</div>
          </div>
        ))}
      </div>
      <div className="flex flex-wrap gap-2">
        <Link className="rounded-lg border px-3 py-2 text-sm" to="/admin/medical/appointments">Appointments</Link>
        <Link className="rounded-lg border px-3 py-2 text-sm" to="/admin/medical/patients">Patients</Link>
        <Link className="rounded-lg border px-3 py-2 text-sm" to="/admin/medical/doctors">Doctors</Link>
        {permits(user?.permissionCodes, 'manage_attendance') && (
          <Link className="rounded-lg border px-3 py-2 text-sm" to="/admin/medical/staff-checkin">Staff Check-In</Link>
        )}
      </div>
      <div className="grid gap-4 lg:grid-cols-2">
        <div className={cardClass}>
          <h2 className="mb-2 font-semibold">Upcoming Appointments</h2>
          {today === null ? (
            <p>Loading...</p>
          ) : today.length === 0 ? (
            <p className="text-gray-500">No appointments today</p>
          ) : (
            today.slice(0, 4).map((a) => (
              <div key={a.id} className="border-b py-2 text-sm">
                <div className="flex justify-between">
                  <strong>{a.patient?.name || 'Unknown'}</strong>
                  <span className="rounded bg-blue-50 px-2 text-xs">{a.appointmentTime}</span>
                </div>
                <div>Doctor: {a.doctor?.name || 'Unassigned'}</div>
                <div>Type: {a.reason}</div>
              </div>
            ))
          )}
          <Link className="mt-2 block text-sm text-blue-600" to="/admin/medical/appointments">View All Appointments</Link>
        </div>
        <div className={cardClass}>
          <h2 className="mb-2 font-semibold">Recent Patients</h2>
          {patients === null ? (
            <p>Loading...</p>
          ) : patients.length === 0 ? (
            <p className="text-gray-500">No patients found</p>
          ) : (
            patients.slice(0, 4).map((p) => (
              <div key={p.id} className="border-b py-2 text-sm">
                <strong>{p.name}</strong>
                <div>{p.dateOfBirth ? p.dateOfBirth.slice(0, 10) : '—'}</div>
                <div className="text-gray-500">{p.medicalHistory || 'No history'}</div>
              </div>
            ))
          )}
          <Link className="mt-2 block text-sm text-blue-600" to="/admin/medical/patients">View All Patients</Link>
        </div>
      </div>
    </div>
  );
}
