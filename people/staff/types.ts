// The records of staff accounts, their HR profile, custom roles, the
// departments and branches the staff editor picks from, and the working
// schedule of medical staff, as the service sends them.

export interface StaffMember {
  id: string;
  fullName: string;
  email: string;
  phoneNumber?: string | null;
  role: string;
  permissionCodes: string[];
  customRoleId?: string | null;
  isActive: boolean;
  employeeId?: string | null;
  employeeType?: string | null;
}

export interface CustomRole {
  id: string;
  name: string;
  description?: string;
  permissionCodes: string[];
}

export interface Department {
  id: string;
  name: string;
}

export interface BranchChoice {
  id: string;
  name: string;
}

export type WeekDay = 'Mon' | 'Tue' | 'Wed' | 'Thu' | 'Fri' | 'Sat' | 'Sun';
export const WeekDays: readonly WeekDay[] = ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'];

export interface MedicalSchedule {
  workingDays: WeekDay[];
  workStartTime: string;
  workEndTime: string;
}

export const EmployeeTypes = [
  ['full_time', 'Full Time'],
  ['part_time', 'Part Time'],
  ['intern', 'Intern'],
  ['probation', 'Probation'],
  ['training_nesting', 'Training & Nesting'],
] as const;

export interface HrmsProfile {
  designation?: string | null;
  employeeId?: string | null;
  dateOfBirth?: string | null;
  joiningDate?: string | null;
  emergencyContact?: string | null;
  baseSalary?: number | string | null;
  department?: { id: string; name?: string } | null;
  shiftStartTime?: string | null;
  shiftEndTime?: string | null;
  reportsTo?: { id: string; fullName?: string } | null;
  employeeType?: string | null;
  gender?: string | null;
  usesCompanyTransport?: boolean;
  transportPickupNote?: string | null;
  workingDaysPerWeek?: number | null;
  salesKpiTargetType?: 'amount' | 'count' | null;
  salesKpiTargetValue?: number | string | null;
  salesKpiCommissionType?: 'percent' | 'flat_per_unit' | null;
  salesKpiCommissionPercent?: number | string | null;
  salesKpiCommissionFlatRate?: number | string | null;
  salesKpiIncentiveAmount?: number | string | null;
  attendanceAdherenceIncentiveAmount?: number | string | null;
}

/** What the employee dialog sends to create an account, with its follow-ups. */
export interface NewStaffDraft {
  fullName: string;
  email: string;
  phoneNumber: string;
  password: string;
  role: string;
  permissionCodes: string[];
  customRoleId: string;
  /** Target branch id, or '' for the main business. */
  branchId: string;
  /** Decimal text, or '' for none. */
  baseSalary: string;
  departmentId: string;
  /** Sent only when the signed-in user holds "access_medical" and a day is ticked. */
  schedule: MedicalSchedule | null;
}

export interface StaffUpdateDraft {
  id: string;
  fullName: string;
  role: string;
  permissionCodes: string[];
  customRoleId: string;
  isActive: boolean;
  /** Sent for a medical business. */
  schedule: MedicalSchedule | null;
}

export interface RoleDraft {
  name: string;
  description?: string;
  permissionCodes: string[];
}
