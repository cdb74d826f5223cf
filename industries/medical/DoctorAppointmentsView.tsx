// DoctorAppointmentsView: a view of the doctor portal (see doctor-portal.tsx).
export { DoctorAppointmentsView as default } from './doctor-portal';
