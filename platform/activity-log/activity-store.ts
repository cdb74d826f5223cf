// The "activity" DomainStore (superAdmin.activity): one page of the activity
// log with its counts, and the businesses whose names feed the operators'
// business filter.

import { createAsyncThunk, createSlice } from '@reduxjs/toolkit';
import { ApiTransport } from '../../core/api/transport';
import { ApiErrorText } from '../../core/api/error-text';
import { toNumber } from '../../core/api/envelope';
import { isRecord } from '../../core/storage/keys';
import { rejectionMessage } from '../../core/store/list-store';
import type { ActivityLogEntry, ActivityLogQuery } from './types';

export interface ActivityState {
  logs: ActivityLogEntry[];
  total: number;
  totalPages: number;
  loading: boolean;
  error: string | null;
}

export const initialActivityState = (): ActivityState => ({ logs: [], total: 0, totalPages: 0, loading: false, error: null });

export interface ActivityPage {
  logs: ActivityLogEntry[];
  total: number;
  totalPages: number;
}

/** The query string of a load: each filter only when set ("all" counts as not set). */
export function activityQuery(query: ActivityLogQuery): string {
  const params = new URLSearchParams({ page: String(query.page), limit: String(query.limit) });
  for (const name of ['search', 'action', 'entityType', 'businessName', 'from', 'to'] as const) {
    const value = query[name]?.trim();
    if (value && value !== 'all') params.set(name, value);
  }
  return params.toString();
}

/** The list is `data` when a list, else `data.data`; counts from `pagination`, else the list's length and 1. */
export function readActivityPage(body: unknown): ActivityPage {
  const data = isRecord(body) ? body.data : undefined;
  const logs = (Array.isArray(data) ? data : isRecord(data) && Array.isArray(data.data) ? data.data : []) as ActivityLogEntry[];
  const holder = isRecord(body) && isRecord(body.pagination) ? body.pagination : isRecord(data) && isRecord(data.pagination) ? data.pagination : {};
  return { logs, total: toNumber(holder.total) ?? logs.length, totalPages: toNumber(holder.totalPages) ?? 1 };
}

export const fetchActivityLogs = createAsyncThunk<ActivityPage, ActivityLogQuery, { rejectValue: string }>(
  'superAdmin/fetchActivityLogs',
  async (query, { rejectWithValue }) => {
    try {
      const response = await ApiTransport(`/activity-log?${activityQuery(query)}`);
      if (!response.ok) return rejectWithValue('Failed to fetch activity logs');
      return readActivityPage(await response.json());
    } catch (error) {
      return rejectWithValue(error instanceof Error && error.message ? error.message : 'Failed to fetch activity logs');
    }
  },
);

/** The names of the businesses for the operators' filter. */
export const fetchBusinesses = createAsyncThunk<string[], void, { rejectValue: string }>(
  'superAdmin/fetchBusinesses',
  async (_arg, { rejectWithValue }) => {
    try {
      const response = await ApiTransport('/super-admin/businesses?page=1&limit=200');
      const body: unknown = await response.json().catch(() => undefined);
      if (!response.ok) return rejectWithValue(ApiErrorText(body, 'Failed to fetch businesses'));
      const data = isRecord(body) ? body.data : undefined;
      const list = Array.isArray(data) ? data : isRecord(data) && Array.isArray(data.data) ? data.data : [];
      const names = list.map((b) => (isRecord(b) && typeof b.name === 'string' ? b.name.trim() : '')).filter((n) => n !== '');
      return [...new Set(names)].sort((a, b) => a.localeCompare(b));
    } catch (error) {
      return rejectWithValue(error instanceof Error && error.message ? error.message : 'Failed to fetch businesses');
    }
  },
);

export const activityStore = createSlice({
  name: 'activity',
  initialState: initialActivityState,
  reducers: {},
  extraReducers: (builder) => {
    builder
      .addCase(fetchActivityLogs.pending, (state) => {
        state.loading = true;
        state.error = null;
      })
      .addCase(fetchActivityLogs.fulfilled, (state, action) => {
        state.loading = false;
        state.logs = action.payload.logs;
        state.total = action.payload.total;
        state.totalPages = action.payload.totalPages;
      })
      .addCase(fetchActivityLogs.rejected, (state, action) => {
        state.loading = false;
        state.error = rejectionMessage(action, 'Failed to load activity logs');
      });
  },
});

export const activityReducer = activityStore.reducer;
export type ActivityRoot = { superAdmin: { activity: ActivityState } };
