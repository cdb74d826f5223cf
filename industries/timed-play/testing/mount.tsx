// Test mounting of the timed play and gaming ticket views: the real
// AppStore, a memory router, the currency context and the toast area.
export { findToast, mount, signIn } from '../../../catalog/repairs/testing';
