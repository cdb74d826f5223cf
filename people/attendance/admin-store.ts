// The "admin/attendance" DomainStore (admin.attendance): the staff records
// of a date range, and the managers' add, update and delete operations.

import { createSlice } from '@reduxjs/toolkit';
import { addAction, addLoad } from '../../core/store/list-store';
import { asList, createOperation } from '../../core/store/operation';
import type { AttendanceRecord } from './types';

export const fetchAttendanceRange = createOperation<AttendanceRecord[], { from: string; to: string }>({
  name: 'admin/attendance/fetchRange',
  path: ({ from, to }) => `/admin/attendance/staff?from=${from}&to=${to}`,
  failure: 'Failed to load attendance',
  result: asList<AttendanceRecord>(),
});

export interface ManualBody {
  userId: string;
  date: string;
  clockIn: string;
  clockOut: string | null;
  notes: string | null;
}

export const addManualAttendance = createOperation<unknown, ManualBody>({
  name: 'admin/attendance/addManual',
  method: 'POST',
  path: '/admin/attendance/manual',
  body: (body) => body,
  failure: 'Failed to add record',
  bodyMessage: true,
  result: (body) => body,
});

export interface UpdateBody {
  clockIn: string | null;
  clockOut: string | null;
  notes: string | null;
  status?: string;
}

export const updateAttendance = createOperation<unknown, { id: string; body: UpdateBody }>({
  name: 'admin/attendance/update',
  method: 'PATCH',
  path: ({ id }) => `/admin/attendance/${id}`,
  body: ({ body }) => body,
  failure: 'Failed to update record',
  bodyMessage: true,
  result: (body) => body,
});

export const deleteAttendance = createOperation<string, string>({
  name: 'admin/attendance/delete',
  method: 'DELETE',
  path: (id) => `/admin/attendance/${id}`,
  failure: 'Failed to delete record',
  result: (_body, id) => id,
});

interface AdminAttendanceState {
  records: AttendanceRecord[];
  loading: boolean;
  actionLoading: boolean;
  error: string | null;
}

const initialState: AdminAttendanceState = { records: [], loading: false, actionLoading: false, error: null };

const slice = createSlice({
  name: 'admin/attendance',
  initialState,
  reducers: {},
  extraReducers: (builder) => {
    addLoad<AdminAttendanceState, AttendanceRecord[]>(builder, fetchAttendanceRange, (state, records) => {
      state.records = records;
    });
    for (const op of [addManualAttendance, updateAttendance, deleteAttendance]) addAction<AdminAttendanceState, unknown>(builder, op);
  },
});

export const adminAttendanceReducer = slice.reducer;
