// The "adminAttendancePolicy" DomainStore (admin.attendancePolicy): the
// business's one attendance policy, loaded and saved whole.

import { createSlice } from '@reduxjs/toolkit';
import { readRecord } from '../../core/api/envelope';
import { createOperation } from '../../core/store/operation';
import type { AttendancePolicy } from './types';

export const fetchAttendancePolicy = createOperation<AttendancePolicy, void>({
  name: 'admin/attendancePolicy/fetch',
  path: '/admin/attendance-policy',
  failure: 'Failed to load attendance policy',
  result: (body) => readRecord<AttendancePolicy>(body),
});

export const updateAttendancePolicy = createOperation<AttendancePolicy, AttendancePolicy>({
  name: 'admin/attendancePolicy/update',
  method: 'PATCH',
  path: '/admin/attendance-policy',
  body: (policy) => policy,
  failure: 'Failed to update attendance policy',
  bodyMessage: true,
  result: (body) => readRecord<AttendancePolicy>(body),
});

interface PolicyState {
  policy: AttendancePolicy | null;
  loading: boolean;
  actionLoading: boolean;
  error: string | null;
}

const initialState: PolicyState = { policy: null, loading: false, actionLoading: false, error: null };

const slice = createSlice({
  name: 'adminAttendancePolicy',
  initialState,
  reducers: {},
  extraReducers: (builder) => {
    builder
      .addCase(fetchAttendancePolicy.pending, (state) => {
        state.loading = true;
        state.error = null;
      })
      .addCase(fetchAttendancePolicy.fulfilled, (state, action) => {
        state.loading = false;
        state.policy = action.payload;
      })
      .addCase(fetchAttendancePolicy.rejected, (state, action) => {
        state.loading = false;
        state.error = action.payload ?? 'Error';
      })
      .addCase(updateAttendancePolicy.pending, (state) => {
        state.actionLoading = true;
        state.error = null;
      })
      .addCase(updateAttendancePolicy.fulfilled, (state, action) => {
        state.actionLoading = false;
        state.policy = action.payload;
      })
      .addCase(updateAttendancePolicy.rejected, (state, action) => {
        state.actionLoading = false;
        state.error = action.payload ?? 'Error';
      });
  },
});

export const attendancePolicyReducer = slice.reducer;
