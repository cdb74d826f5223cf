// The "employee/attendance" DomainStore (employee.attendance): the signed-in
// user's history, leave usage and upcoming events, today's record, and the
// four clock actions, which reload today and the history when they succeed.

import { createAsyncThunk, createSlice } from '@reduxjs/toolkit';
import { ApiTransport } from '../../core/api/transport';
import { readList, readRecord } from '../../core/api/envelope';
import { serviceText } from '../../core/store/resource';
import type { LeaveQuotaUsage } from '../leave/types';
import { clientDate } from './format';
import type { AttendanceRecord } from './types';

export interface UpcomingEvent {
  id: string;
  type: string;
  title: string;
  name?: string;
  date: string;
}

async function listOf<T>(path: string): Promise<T[]> {
  try {
    const response = await ApiTransport(path);
    return response.ok ? readList<T>(await response.json()) : [];
  } catch {
    return [];
  }
}

export const fetchMyAttendance = createAsyncThunk<
  { history: AttendanceRecord[]; quotas: LeaveQuotaUsage[]; events: UpcomingEvent[] },
  { from?: string; to?: string } | void,
  { rejectValue: string }
>('employee/attendance/fetchAll', async (range, { rejectWithValue }) => {
  const query = range && range.from && range.to ? `?from=${range.from}&to=${range.to}` : '';
  try {
    const [historyResponse, quotas, events] = await Promise.all([
      ApiTransport(`/admin/attendance/history${query}`),
      listOf<LeaveQuotaUsage>('/admin/leave-quotas/my-usage'),
      listOf<UpcomingEvent>('/admin/attendance/upcoming-events'),
    ]);
    if (!historyResponse.ok) return rejectWithValue('Failed to load attendance data');
    return { history: readList<AttendanceRecord>(await historyResponse.json()), quotas, events };
  } catch {
    return rejectWithValue('Failed to load attendance data');
  }
});

export const fetchToday = createAsyncThunk<AttendanceRecord | null, void, { rejectValue: string }>(
  'employee/attendance/fetchToday',
  async (_arg, { rejectWithValue }) => {
    try {
      const response = await ApiTransport(`/admin/attendance/current?clientDate=${clientDate()}`);
      if (!response.ok) return rejectWithValue("Failed to load today's attendance");
      return readRecord<AttendanceRecord | null>(await response.json()) ?? null;
    } catch {
      return rejectWithValue("Failed to load today's attendance");
    }
  },
);

function clockAction(name: string, path: string, failure: string) {
  return createAsyncThunk<void, void, { rejectValue: string }>(`employee/attendance/${name}`, async (_arg, { dispatch, rejectWithValue }) => {
    let response: Response;
    try {
      response = await ApiTransport(path, { method: 'POST', body: JSON.stringify({ clientDate: clientDate() }) });
    } catch {
      return rejectWithValue(failure);
    }
    if (!response.ok) {
      const body = await response.json().catch(() => undefined);
      return rejectWithValue(serviceText(body, failure));
    }
    await Promise.all([dispatch(fetchToday()), dispatch(fetchMyAttendance())]);
  });
}

export const clockIn = clockAction('clockIn', '/admin/attendance/clock-in', 'Clock-in failed');
export const clockOut = clockAction('clockOut', '/admin/attendance/clock-out', 'Clock-out failed');
export const breakStart = clockAction('breakStart', '/admin/attendance/break-start', 'Failed to start break');
export const breakEnd = clockAction('breakEnd', '/admin/attendance/break-end', 'Failed to end break');

interface EmployeeAttendanceState {
  history: AttendanceRecord[];
  quotas: LeaveQuotaUsage[];
  events: UpcomingEvent[];
  today: AttendanceRecord | null;
  loading: boolean;
  actionLoading: boolean;
  error: string | null;
}

const initialState: EmployeeAttendanceState = { history: [], quotas: [], events: [], today: null, loading: false, actionLoading: false, error: null };

const slice = createSlice({
  name: 'employee/attendance',
  initialState,
  reducers: {
    clearError(state) {
      state.error = null;
    },
  },
  extraReducers: (builder) => {
    builder
      .addCase(fetchMyAttendance.pending, (state) => {
        state.loading = true;
        state.error = null;
      })
      .addCase(fetchMyAttendance.fulfilled, (state, action) => {
        state.loading = false;
        state.history = action.payload.history;
        state.quotas = action.payload.quotas;
        state.events = action.payload.events;
        const today = clientDate();
        const row = action.payload.history.find((r) => String(r.date).slice(0, 10) === today);
        if (row) state.today = row;
      })
      .addCase(fetchMyAttendance.rejected, (state, action) => {
        state.loading = false;
        state.error = action.payload ?? 'Error';
      })
      .addCase(fetchToday.pending, (state) => {
        state.error = null;
      })
      .addCase(fetchToday.fulfilled, (state, action) => {
        state.today = action.payload;
      })
      .addCase(fetchToday.rejected, (state, action) => {
        state.error = action.payload ?? 'Error';
      });
    for (const action of [clockIn, clockOut, breakStart, breakEnd]) {
      builder
        .addCase(action.pending, (state) => {
          state.actionLoading = true;
          state.error = null;
        })
        .addCase(action.fulfilled, (state) => {
          state.actionLoading = false;
        })
        .addCase(action.rejected, (state, a) => {
          state.actionLoading = false;
          state.error = a.payload ?? 'Error';
        });
    }
  },
});

export const { clearError } = slice.actions;
export const employeeAttendanceReducer = slice.reducer;
