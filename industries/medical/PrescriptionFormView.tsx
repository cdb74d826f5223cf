// PrescriptionFormView: the prescription view of both portals (see prescriptions.tsx).
export { PrescriptionFormView as default } from './prescriptions';
