// RemindersView: a follow-up view of the clinic (see followup.tsx).
export { RemindersView as default } from './followup';
