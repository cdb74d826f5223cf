// PrescriptionListView: the prescription view of both portals (see prescriptions.tsx).
export { PrescriptionListView as default } from './prescriptions';
