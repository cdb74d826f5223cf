// DoctorPatientsView: a view of the doctor portal (see doctor-portal.tsx).
export { DoctorPatientsView as default } from './doctor-portal';
