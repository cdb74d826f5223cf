// The desk's calls to the service, for both portals.

import { loadJson, sendJson } from '../../core/api/calls';
import { readList, readPaged, readRecord } from '../../core/api/envelope';
import { withQuery } from '../../core/api/query';
import { ApiTransport } from '../../core/api/transport';
import type {
  Appointment,
  AppointmentType,
  Doctor,
  InsurancePolicy,
  MedicalInstallment,
  MedicalInvoice,
  MedicalReminder,
  MedicalSchedule,
  MedicalSummary,
  Patient,
  PatientVisit,
  PortalStatus,
  Prescription,
} from './types';

const M = '/admin/medical';
const id = (v: string) => encodeURIComponent(v);
const save = (base: string, key: string | undefined, body: unknown) =>
  key ? sendJson('PATCH', `${base}/${id(key)}`, body) : sendJson('POST', base, body);

export const fetchSummary = () => loadJson(`${M}/dashboard`, (b) => readRecord<MedicalSummary>(b) ?? null);
export const fetchPatients = (query: { search?: string; page?: number; limit?: number } = {}) =>
  loadJson(withQuery(`${M}/patients`, { search: query.search || undefined, page: query.page, limit: query.limit }), (b) => readPaged<Patient>(b));
export const fetchPatient = (patientId: string) => loadJson(`${M}/patients/${id(patientId)}`, (b) => readRecord<Patient>(b) ?? null);
export const savePatient = (body: unknown, key?: string) => save(`${M}/patients`, key, body);
export const deletePatient = (key: string) => sendJson('DELETE', `${M}/patients/${id(key)}`);

export const fetchDoctors = () => loadJson(`${M}/doctors`, (b) => readList<Doctor>(b));
export const saveDoctor = (body: unknown, key?: string) => save(`${M}/doctors`, key, body);
export const deleteDoctor = (key: string) => sendJson('DELETE', `${M}/doctors/${id(key)}`);
export const fetchAvailability = (key: string) => loadJson(`${M}/doctors/${id(key)}/availability`, (b) => readRecord<MedicalSchedule | null>(b) ?? null);
export const fetchPortalStatus = (key: string) => loadJson(`${M}/doctors/${id(key)}/portal-status`, (b) => readRecord<PortalStatus>(b) ?? null);
export const grantPortal = (key: string, email: string, password: string) =>
  sendJson('POST', `${M}/doctors/${id(key)}/portal-access`, { email, password });
export const revokePortal = (key: string) => sendJson('DELETE', `${M}/doctors/${id(key)}/portal-access`);

export const fetchTypes = () => loadJson(`${M}/appointment-types`, (b) => readList<AppointmentType>(b));
export const saveType = (body: unknown, key?: string) => save(`${M}/appointment-types`, key, body);
export const deleteType = (key: string) => sendJson('DELETE', `${M}/appointment-types/${id(key)}`);

export const fetchAppointments = (query: { page?: number; limit?: number; search?: string; date?: string }) =>
  loadJson(withQuery(`${M}/appointments`, { page: query.page, limit: query.limit, search: query.search || undefined, date: query.date }), (b) =>
    readPaged<Appointment>(b),
  );
export const saveAppointment = (body: unknown, key?: string) => save(`${M}/appointments`, key, body);

/** The prescription endpoints of a portal. */
export interface RxEndpoints {
  list: (patientId: string) => string;
  create: (patientId: string) => string;
  one: (rxId: string) => string;
}
export const AdminRx: RxEndpoints = {
  list: (p) => `${M}/patients/${id(p)}/prescriptions`,
  create: (p) => `${M}/patients/${id(p)}/prescriptions`,
  one: (rx) => `${M}/prescriptions/${id(rx)}`,
};
export const DoctorRx: RxEndpoints = {
  list: (p) => `/doctor/patients/${id(p)}/prescriptions`,
  create: (p) => `/doctor/patients/${id(p)}/prescriptions`,
  one: (rx) => `/doctor/prescriptions/${id(rx)}`,
};
export const fetchPrescriptions = (api: RxEndpoints, patientId: string) => loadJson(api.list(patientId), (b) => readList<Prescription>(b));

export const fetchInvoices = (patientId: string) => loadJson(withQuery(`${M}/invoices`, { patientId }), (b) => readList<MedicalInvoice>(b));
export const saveInvoice = (body: unknown, key?: string) => save(`${M}/invoices`, key, body);
export const deleteInvoice = (key: string) => sendJson('DELETE', `${M}/invoices/${id(key)}`);
export const fetchInstallments = (key: string) => loadJson(`${M}/invoices/${id(key)}/installments`, (b) => readList<MedicalInstallment>(b));
export const saveInstallments = (key: string, installments: { installmentNumber: number; amount: number; dueDate: string }[]) =>
  sendJson<MedicalInstallment[]>('POST', `${M}/invoices/${id(key)}/installments`, { installments });
export const payInstallment = (invoice: string, installment: string) =>
  sendJson<{ allPaid: boolean }>('PATCH', `${M}/invoices/${id(invoice)}/installments/${id(installment)}/pay`);

export const fetchReminders = (status: string) => loadJson(withQuery(`${M}/reminders`, { status: status || undefined }), (b) => readList<MedicalReminder>(b));
export const saveReminder = (body: unknown, key?: string) => save(`${M}/reminders`, key, body);
export const deleteReminder = (key: string) => sendJson('DELETE', `${M}/reminders/${id(key)}`);

export const fetchVisits = (patientId: string) => loadJson(`${M}/patients/${id(patientId)}/visits`, (b) => readList<PatientVisit>(b));
export const saveVisit = (body: unknown, patientId: string, key?: string) =>
  key ? sendJson('PATCH', `${M}/visits/${id(key)}`, body) : sendJson('POST', `${M}/patients/${id(patientId)}/visits`, body);
export const deleteVisit = (key: string) => sendJson('DELETE', `${M}/visits/${id(key)}`);

export const fetchInsurance = (patientId: string) => loadJson(withQuery(`${M}/insurance`, { patientId: patientId || undefined }), (b) => readList<InsurancePolicy>(b));
export const saveInsurance = (body: unknown, key?: string) => save(`${M}/insurance`, key, body);
export const deleteInsurance = (key: string) => sendJson('DELETE', `${M}/insurance/${id(key)}`);

export const fetchDoctorMe = () => loadJson('/doctor/me', (b) => readRecord<{ name: string; specialization: string }>(b) ?? null);
export const fetchDoctorAppointments = (query: { date?: string; from?: string; to?: string; status?: string }) =>
  loadJson(withQuery('/doctor/appointments', { date: query.date || undefined, from: query.from || undefined, to: query.to || undefined, status: query.status || undefined }), (b) =>
    readList<Appointment>(b),
  );
export const setDoctorAppointmentStatus = (key: string, status: string) => sendJson('PATCH', `/doctor/appointments/${id(key)}/status`, { status });
export const fetchDoctorPatients = () => loadJson('/doctor/patients', (b) => readList<Patient>(b));

/** A stored patient file as a local address the viewer can show (the file needs the session's token). */
export async function fileBlobUrl(url: string): Promise<string | null> {
  if (url.startsWith('blob:')) return url;
  try {
    const response = await ApiTransport(url, { skipContentType: true });
    if (!response.ok) return null;
    return URL.createObjectURL(await response.blob());
  } catch {
    return null;
  }
}
