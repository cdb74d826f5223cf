// Attendance records, breaks, the policy and fingerprint time clocks as the
// service sends them.

export interface AttendanceBreak {
  id: string;
  breakStart: string;
  breakEnd: string | null;
}

export interface AttendanceRecord {
  id: string;
  user?: { id: string; name: string; email: string };
  date: string;
  clockIn: string | null;
  clockOut: string | null;
  hoursWorked: number | null;
  scheduledHours: number | null;
  totalBreakMinutes: number;
  breakMinutesAllowed: number | null;
  isOnBreak: boolean;
  breaks?: AttendanceBreak[];
  lateClockIn: boolean | null;
  earlyClockOut: boolean | null;
  status: string | null;
  notes: string | null;
  isLeave?: boolean;
}

export const Weekdays = ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday'] as const;

export interface AttendancePolicy {
  lateGraceMinutes: number;
  lateDeductionMultiplier: number;
  halfDayShiftCutoffTime: string;
  shortLeaveCutoffTime: string;
  sandwichLeaveEnabled: boolean;
  dailyBreakMinutesAllowed: number;
  weeklyOffDays: string[];
  defaultShiftStartTime?: string;
  defaultShiftEndTime?: string;
}

/** How the service reaches a clock: it dials it, or the clock pushes its log. */
export type DeviceConnection = 'tcp' | 'udp' | 'push';

export interface FingerprintDevice {
  id: string;
  ip: string;
  port: number;
  connection?: DeviceConnection;
  deviceModel: string | null;
  serialNumber: string | null;
  adminPassword: string | null;
  hasPassword?: boolean;
  isActive: boolean;
  lastSyncAt: string | null;
  lastPushAt?: string | null;
  deviceSecret?: string;
}

export interface DeviceStaffMapping {
  id: string;
  machineUserId: string;
  staffId?: string;
  staffName: string;
  staffEmail: string;
}

export interface DeviceUser {
  userId: string;
  name: string;
}

export interface DeviceSyncResult {
  pulled: number;
  newPunches: number;
  attendanceWritten: number;
  errors: string[];
}

export interface ConnectionTestResult {
  ok: boolean;
  message: string;
}

export const AttendanceStatuses = ['Present', 'Late', 'Absent', 'Half Day', 'Short Leave', 'Paid Leave', 'Unpaid Leave', 'Sick Leave'] as const;
