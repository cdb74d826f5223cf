// InsuranceView: a follow-up view of the clinic (see followup.tsx).
export { InsuranceView as default } from './followup';
