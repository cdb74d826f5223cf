// The "staff" store: the business's staff accounts and the custom roles the
// employee editor applies, with the operations that load, create, update and
// remove accounts. Creating an account follows up with its HR profile
// (salary, department) and, for medical staff, its working schedule; the
// outcomes of those follow-ups are not waited on for the result.

import { createAsyncThunk, createSlice } from '@reduxjs/toolkit';
import { ApiErrorText, ApiTransport, readRecord } from '../../core/api';
import { asList, createOperation } from '../../core/store/operation';
import { addAction, addLoad } from '../../core/store/list-store';
import type { CustomRole, MedicalSchedule, NewStaffDraft, StaffMember, StaffUpdateDraft } from './types';

export interface StaffState {
  items: StaffMember[];
  customRoles: CustomRole[];
  loading: boolean;
  actionLoading: boolean;
  error: string | null;
}

const initialState: StaffState = { items: [], customRoles: [], loading: true, actionLoading: false, error: null };

type Config = { rejectValue: string };

async function bodyOf(response: Response): Promise<unknown> {
  try {
    const text = await response.text();
    return text.trim() ? (JSON.parse(text) as unknown) : undefined;
  } catch {
    return undefined;
  }
}

const json = (method: string, body?: unknown, headers?: HeadersInit) => ({
  method,
  ...(body === undefined ? {} : { body: JSON.stringify(body) }),
  ...(headers ? { headers } : {}),
});

function sendSchedule(id: string, schedule: MedicalSchedule): Promise<unknown> {
  return ApiTransport(`/admin/medical/staff/${id}/schedule`, json('POST', schedule)).catch(() => undefined);
}

export const fetchStaff = createOperation<StaffMember[], void>({
  name: 'admin/staff/fetch',
  path: '/admin/staff',
  failure: 'Failed to load employees',
  result: asList<StaffMember>(),
});

export const fetchCustomRoles = createOperation<CustomRole[], void>({
  name: 'admin/staff/fetchCustomRoles',
  path: '/admin/custom-roles',
  failure: 'Failed to load roles',
  result: asList<CustomRole>(),
});

/** The body of a create: optional fields left out when empty. */
export function createBody(draft: NewStaffDraft): Record<string, unknown> {
  return {
    fullName: draft.fullName,
    email: draft.email,
    ...(draft.phoneNumber ? { phoneNumber: draft.phoneNumber } : {}),
    password: draft.password,
    role: draft.role,
    permissionCodes: draft.permissionCodes,
    ...(draft.customRoleId ? { customRoleId: draft.customRoleId } : {}),
  };
}

export const createStaff = createAsyncThunk<string, NewStaffDraft, Config>('admin/staff/create', async (draft, { rejectWithValue }) => {
  const failure = 'Failed to create employee';
  try {
    const response = await ApiTransport(
      '/admin/staff',
      json('POST', createBody(draft), draft.branchId ? { 'X-Branch-Id': draft.branchId } : undefined),
    );
    const body = await bodyOf(response);
    if (!response.ok) return rejectWithValue(ApiErrorText(body, failure));
    const id = String(readRecord<{ id?: string | number }>(body)?.id ?? '');

    const salary = draft.baseSalary.trim();
    const profile = {
      ...(salary !== '' && Number.isFinite(Number(salary)) ? { baseSalary: Number(salary) } : {}),
      ...(draft.departmentId ? { departmentId: draft.departmentId } : {}),
    };
    if (id && Object.keys(profile).length > 0) {
      await ApiTransport(`/admin/hrms/staff/${id}`, json('PATCH', profile)).catch(() => undefined);
    }
    if (id && draft.schedule && draft.schedule.workingDays.length > 0) await sendSchedule(id, draft.schedule);
    return id;
  } catch {
    return rejectWithValue(failure);
  }
});

export const updateStaff = createAsyncThunk<void, StaffUpdateDraft, Config>('admin/staff/update', async (draft, { rejectWithValue }) => {
  const failure = 'Failed to update employee';
  try {
    const response = await ApiTransport(
      `/admin/staff/${draft.id}`,
      json('PATCH', {
        fullName: draft.fullName,
        role: draft.role,
        permissionCodes: draft.permissionCodes,
        customRoleId: draft.customRoleId || null,
        isActive: draft.isActive,
      }),
    );
    if (!response.ok) return rejectWithValue(ApiErrorText(await bodyOf(response), failure));
    if (draft.schedule) await sendSchedule(draft.id, draft.schedule);
  } catch {
    return rejectWithValue(failure);
  }
});

export const deleteStaff = createOperation<void, string>({
  name: 'admin/staff/delete',
  method: 'DELETE',
  path: (id) => `/admin/staff/${id}`,
  failure: 'Failed to remove employee',
  result: () => undefined,
});

export const staffStore = createSlice({
  name: 'staff',
  initialState,
  reducers: {},
  extraReducers: (builder) => {
    addLoad<StaffState, StaffMember[]>(builder, fetchStaff, (state, items) => {
      state.items = items;
    });
    // A failed roles load leaves the list as it was.
    builder.addCase(fetchCustomRoles.fulfilled, (state, action) => {
      state.customRoles = action.payload;
    });
    addAction(builder, createStaff);
    addAction(builder, updateStaff);
    addAction(builder, deleteStaff);
  },
});

export const staffReducer = staffStore.reducer;
