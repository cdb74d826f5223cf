// The signed-in user as the service returns it and the client extends it.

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
