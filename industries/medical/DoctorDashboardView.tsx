// DoctorDashboardView: a view of the doctor portal (see doctor-portal.tsx).
export { DoctorDashboardView as default } from './doctor-portal';
