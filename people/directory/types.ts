// The records of the HR directory as the service sends them.

export interface Department {
  id: string;
  name: string;
  description: string | null;
  headcount?: number;
}

export interface OrgChartNode {
  id: string;
  fullName: string;
  email: string | null;
  employeeId: string | null;
  designation: string | null;
  department: { name: string } | null;
  joiningDate: string | null;
  reportsToId: string | null;
}

export interface HrDocument {
  id: string;
  title: string;
  description: string | null;
  category: string;
  fileUrl: string;
  fileName?: string;
  sharedWith?: { id: string; name: string } | null;
  createdAt: string;
}

export interface DocumentCategory {
  id: string;
  name: string;
}

export type JobStatus = 'open' | 'closed';

export interface InternalJob {
  id: string;
  title: string;
  description: string;
  department: string;
  requirements: string;
  deadline: string | null;
  status: JobStatus;
  postedBy: { name: string };
  hasApplied?: boolean;
}

export type ApplicationStatus = 'applied' | 'reviewed' | 'accepted' | 'rejected';

export interface JobApplication {
  id: string;
  applicant: { name: string };
  coverLetter: string;
  status: ApplicationStatus;
}

export type TrainingStatus = 'upcoming' | 'ongoing' | 'completed' | 'cancelled';

export interface Training {
  id: string;
  title: string;
  description: string | null;
  trainerName: string | null;
  scheduledDate: string | null;
  location: string | null;
  maxSeats: number | null;
  enrolledCount: number;
  status: TrainingStatus;
}

export interface HrmsStats {
  totalStaff: number;
  todayAttendance: number;
  pendingLeaves: number;
  pendingClaims: number;
  salaryDataIncluded: boolean;
  totalPaidSalaries: number;
  departments: { id: string; name: string; headcount: number }[];
}

export interface TrendDay {
  date: string;
  present: number;
  late: number;
  halfDay: number;
}

export interface UpcomingEvent {
  name: string;
  type: string;
  years?: number;
  daysUntil?: number;
}

/** The categories offered when the business has none of its own. */
export const FixedDocumentCategories = ['Policy', 'Form', 'Handbook', 'Contract', 'Training Material', 'Other'] as const;
