// The "adminRoles" store: the business's custom roles, with the operations
// of the role view.

import { createSlice } from '@reduxjs/toolkit';
import { asList, createOperation } from '../../core/store/operation';
import { addAction, addLoad } from '../../core/store/list-store';
import type { CustomRole, RoleDraft } from './types';

export interface RolesState {
  roles: CustomRole[];
  loading: boolean;
  actionLoading: boolean;
  error: string | null;
}

const initialState: RolesState = { roles: [], loading: true, actionLoading: false, error: null };

const messageOnly = (body: unknown, failure: string) => {
  const message = typeof body === 'object' && body !== null ? (body as { message?: unknown }).message : undefined;
  return typeof message === 'string' && message.trim() ? message.trim() : failure;
};

export const fetchRoles = createOperation<CustomRole[], void>({
  name: 'admin/roles/fetch',
  path: '/admin/custom-roles',
  failure: 'Failed to load roles',
  result: asList<CustomRole>(),
});

export const createRole = createOperation<void, RoleDraft>({
  name: 'admin/roles/create',
  method: 'POST',
  path: '/admin/custom-roles',
  body: (draft) => draft,
  failure: 'Failed to create role',
  bodyMessage: messageOnly,
  result: () => undefined,
});

export const updateRole = createOperation<void, RoleDraft & { id: string }>({
  name: 'admin/roles/update',
  method: 'PATCH',
  path: ({ id }) => `/admin/custom-roles/${id}`,
  body: ({ id: _id, ...draft }) => draft,
  failure: 'Failed to update role',
  bodyMessage: messageOnly,
  result: () => undefined,
});

export const deleteRole = createOperation<void, string>({
  name: 'admin/roles/delete',
  method: 'DELETE',
  path: (id) => `/admin/custom-roles/${id}`,
  failure: 'Failed to delete role',
  result: () => undefined,
});

export const rolesStore = createSlice({
  name: 'adminRoles',
  initialState,
  reducers: {},
  extraReducers: (builder) => {
    addLoad<RolesState, CustomRole[]>(builder, fetchRoles, (state, roles) => {
      state.roles = roles;
    });
    addAction(builder, createRole);
    addAction(builder, updateRole);
    addAction(builder, deleteRole);
  },
});

export const rolesReducer = rolesStore.reducer;
