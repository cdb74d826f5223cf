// PatientTrackingView: a follow-up view of the clinic (see followup.tsx).
export { PatientTrackingView as default } from './followup';
