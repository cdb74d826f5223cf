// The records of the HR desks as the service sends them.

export interface PersonRef {
  id?: string;
  name: string;
}

export type ClaimStatus = 'Pending' | 'Approved' | 'Rejected';

export interface Claim {
  id: string;
  user: PersonRef | null;
  title: string;
  description: string | null;
  amount: number;
  receiptUrl: string | null;
  status: ClaimStatus;
  adminNotes: string | null;
  createdAt: string;
}

export type StatusCounts = Record<ClaimStatus, number>;

export interface ClaimCategory {
  id: string;
  name: string;
  description: string | null;
  amount: number;
}

export interface Announcement {
  id: string;
  title: string;
  content: string;
  postedBy: PersonRef;
  createdAt: string;
}

export type TaskStatus = 'pending' | 'in_progress' | 'completed';
export type TaskPriority = 'low' | 'medium' | 'high';

export interface HrTask {
  id: string;
  title: string;
  description: string | null;
  priority: TaskPriority;
  dueDate: string | null;
  status: TaskStatus;
  assignedTo: PersonRef | null;
  createdBy: PersonRef;
}

export type ReviewStatus = 'draft' | 'submitted' | 'acknowledged';

export interface PerformanceReview {
  id: string;
  employee: PersonRef;
  reviewYear: number;
  rating: number | null;
  comments: string | null;
  goals: string | null;
  status: ReviewStatus;
  reviewedBy: PersonRef;
}

/** A staff account as the assignee and employee pickers list it. */
export interface StaffOption {
  id: string;
  name: string;
}
