// The "adminLeave" DomainStore (admin.leave): one page of leave requests with
// the counts per status, the quotas, the user's own usage and the staff
// list, and the apply, add-for-staff and decision operations.

import { createSlice } from '@reduxjs/toolkit';
import { addAction, addLoad } from '../../core/store/list-store';
import { asList, createOperation } from '../../core/store/operation';
import { isRecord } from '../../core/storage/keys';
import { loadStaff, type StaffOption } from '../attendance/staff-list';
import type { DurationType, LeaveQuota, LeaveQuotaUsage, LeaveRequest, LeaveStatus, StatusCounts } from './types';

interface Page {
  data: LeaveRequest[];
  total: number;
  statusCounts: StatusCounts;
}

const zeroCounts: StatusCounts = { Pending: 0, Approved: 0, Rejected: 0 };

export const fetchLeave = createOperation<Page, { status?: LeaveStatus | 'all'; page?: number; limit?: number; mine?: boolean }>({
  name: 'admin/leave/fetch',
  path: ({ status, page = 1, limit = 10, mine }) => `/admin/leave?${status && status !== 'all' ? `status=${status}&` : ''}page=${page}&limit=${limit}${mine ? '&mine=true' : ''}`,
  failure: 'Failed to load leave requests',
  result: (body) => {
    const b = isRecord(body) ? body : {};
    const counts = isRecord(b.statusCounts) ? (b.statusCounts as Partial<StatusCounts>) : {};
    return {
      data: Array.isArray(b.data) ? (b.data as LeaveRequest[]) : [],
      total: Number(b.total) || 0,
      statusCounts: { ...zeroCounts, ...counts },
    };
  },
});

export interface LeaveBody {
  leaveType: string;
  quotaId?: string;
  startDate: string;
  endDate: string;
  reason?: string;
  durationType: DurationType;
  hours?: number;
}

export const applyLeave = createOperation<unknown, LeaveBody>({
  name: 'admin/leave/apply',
  method: 'POST',
  path: '/admin/leave',
  body: (b) => b,
  failure: 'Failed to submit request',
  bodyMessage: true,
  result: (b) => b,
});

export const addLeaveForStaff = createOperation<unknown, LeaveBody & { staffId: string }>({
  name: 'admin/leave/addForStaff',
  method: 'POST',
  path: '/admin/leave/add-for-staff',
  body: (b) => b,
  failure: 'Failed to add leave',
  bodyMessage: true,
  result: (b) => b,
});

export const approveLeave = createOperation<unknown, { id: string; adminNotes: string }>({
  name: 'admin/leave/approve',
  method: 'PATCH',
  path: ({ id }) => `/admin/leave/${id}/approve`,
  body: ({ adminNotes }) => ({ adminNotes }),
  failure: 'Failed to approve leave',
  bodyMessage: true,
  result: (b) => b,
});

export const rejectLeave = createOperation<unknown, { id: string; adminNotes: string }>({
  name: 'admin/leave/reject',
  method: 'PATCH',
  path: ({ id }) => `/admin/leave/${id}/reject`,
  body: ({ adminNotes }) => ({ adminNotes }),
  failure: 'Failed to reject leave',
  bodyMessage: true,
  result: (b) => b,
});

export const fetchQuotas = createOperation<LeaveQuota[], void>({
  name: 'admin/leave/fetchQuotas',
  path: '/admin/leave-quotas',
  failure: 'Failed to load quotas',
  result: asList<LeaveQuota>(),
});

export const fetchMyUsage = createOperation<LeaveQuotaUsage[], void>({
  name: 'admin/leave/fetchMyUsage',
  path: '/admin/leave-quotas/my-usage',
  failure: 'Failed to load quota usage',
  result: asList<LeaveQuotaUsage>(),
});

export const fetchLeaveStaff = createOperation<StaffOption[], void>({
  name: 'admin/leave/fetchStaff',
  path: '/admin/staff',
  failure: 'Failed to load staff',
  result: (body) =>
    asList<Record<string, unknown>>()(body, undefined).map((s) => ({ id: String(s.id), fullName: String(s.fullName ?? ''), email: String(s.email ?? '') })),
});

interface LeaveState {
  requests: LeaveRequest[];
  total: number;
  statusCounts: StatusCounts;
  loading: boolean;
  actionLoading: boolean;
  quotas: LeaveQuota[];
  quotasLoading: boolean;
  myUsage: LeaveQuotaUsage[];
  myUsageLoading: boolean;
  staffList: StaffOption[];
  staffLoading: boolean;
  error: string | null;
}

const initialState: LeaveState = {
  requests: [],
  total: 0,
  statusCounts: zeroCounts,
  loading: true,
  actionLoading: false,
  quotas: [],
  quotasLoading: false,
  myUsage: [],
  myUsageLoading: false,
  staffList: [],
  staffLoading: false,
  error: null,
};

const slice = createSlice({
  name: 'adminLeave',
  initialState,
  reducers: {},
  extraReducers: (builder) => {
    addLoad<LeaveState, Page>(builder, fetchLeave, (state, page) => {
      state.requests = page.data;
      state.total = page.total;
      state.statusCounts = page.statusCounts;
    });
    addLoad<LeaveState, LeaveQuota[]>(builder, fetchQuotas, (state, q) => void (state.quotas = q), { flag: 'quotasLoading' });
    addLoad<LeaveState, LeaveQuotaUsage[]>(builder, fetchMyUsage, (state, q) => void (state.myUsage = q), { flag: 'myUsageLoading' });
    addLoad<LeaveState, StaffOption[]>(builder, fetchLeaveStaff, (state, s) => void (state.staffList = s), { flag: 'staffLoading' });
    for (const op of [applyLeave, addLeaveForStaff, approveLeave, rejectLeave]) addAction<LeaveState, unknown>(builder, op);
  },
});

export const leaveReducer = slice.reducer;
export { loadStaff };
