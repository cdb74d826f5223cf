// The session: stores, landing tables, route frames and entries.
export { AuthErrorText } from './auth-error-text';
export {
  authReducer,
  authStore,
  impersonate,
  login,
  logout,
  refreshProfile,
  resendOTP,
  setCredentials,
  signup,
  stopImpersonating,
  updateUser,
  verifyOTP,
  type AuthState,
} from './auth-store';
export { changePassword, fetchProfile, fetchReferral, profileReducer, profileStore, updateProfile, uploadProfileImg, type ProfileState } from './profile-store';
export { LandingRoutes, PrimaryDashboardRoute, PublicPageRedirect, SignInLanding, SignupLanding } from './landing';
export { PublicFrame } from './route-guards';
export { SessionRoot, useSessionSync } from './SessionRoot';
export type { ProfileRecord, ReferralStats, SessionUser, SignupRecord, UserRole } from './types';
