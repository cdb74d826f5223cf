// Leave quotas, the user's usage and leave requests as the service sends them.

export interface LeaveQuota {
  id: string;
  title: string;
  totalDays: number;
}

export interface LeaveQuotaUsage extends LeaveQuota {
  usedDays: number;
  remainingDays: number;
  isFull: boolean;
}

export type DurationType = 'full_day' | 'half_day' | 'custom_hours';

export const DurationKinds: readonly [DurationType, string][] = [
  ['full_day', 'Full Day(s)'],
  ['half_day', 'Half Day'],
  ['custom_hours', 'Custom Hours'],
];

export type LeaveStatus = 'Pending' | 'Approved' | 'Rejected';

export interface LeaveRequest {
  id: string;
  user: { id?: string; name: string; department: string | null; employeeId: string | null };
  quota: { title: string } | null;
  leaveType: string;
  startDate: string;
  endDate: string;
  durationType: DurationType;
  hours: number | null;
  daysConsumed: number;
  reason: string | null;
  status: LeaveStatus;
  adminNotes: string | null;
}

export type StatusCounts = Record<LeaveStatus, number>;
