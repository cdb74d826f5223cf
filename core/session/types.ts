// The signed-in user as the service returns it and the client extends it, the
// user's own profile record, and the records the session views send.

export type UserRole =
  | 'super-admin'
  | 'support-staff'
  | 'admin'
  | 'staff'
  | 'doctor'
  | 'project-client'
  | 'affiliate'
  | 'cashier'
  | 'technician'
  | 'manager';

export interface SessionUser {
  id: string;
  name: string;
  email: string;
  role: UserRole | (string & {});
  permissionCodes: string[];
  businessPermissionCodes: string[];
  primaryDashboard?: string;
  businessName?: string;
  businessType?: string;
  businessCategory?: string;
  currency?: string;
  isImpersonating?: boolean;
}

/** The fields of "/user/profile" that refresh the signed-in user. */
export const RefreshedUserFields = [
  'permissionCodes',
  'businessPermissionCodes',
  'primaryDashboard',
  'businessName',
  'businessType',
  'businessCategory',
  'currency',
] as const satisfies readonly (keyof SessionUser)[];

export interface ProfileRecord {
  id?: string;
  name?: string;
  email?: string;
  role?: string;
  phoneNumber?: string | null;
  address?: string | null;
  bio?: string | null;
  emergencyContact?: string | null;
  /** Image address. */
  profileImg?: string | null;
  requireOtpOnLogin?: boolean;
  designation?: string | null;
  department?: { name?: string } | null;
  employeeId?: string | null;
  reportsTo?: { fullName?: string } | null;
  shiftStartTime?: string | null;
  shiftEndTime?: string | null;
}

export interface ReferralStats {
  referralCode?: string;
  referralLink?: string;
  totalReferrals?: number;
  toNextReward?: number;
}

/** Body of "/user/register". */
export interface SignupRecord {
  businessName: string;
  ownerName: string;
  email: string;
  phone: string;
  password: string;
  /** Name of the primary business type. */
  businessType: string;
  /** Ids of the other chosen types, in the order chosen. */
  additionalBusinessTypeIds: Array<string | number>;
  country: string;
  refCode?: string;
}

export type OtpFlow = 'login' | 'signup' | 'forgot-password' | (string & {});
