// The `myBusinesses` DomainStore (admin.myBusinesses): the main location and
// the branches of the business as "/admin/branches" lists them, and the
// operations that add, edit and delete them. Views reload the list after
// every fulfilled change.

import { createSlice } from '@reduxjs/toolkit';
import { isRecord } from '../storage/keys';
import { asRecord, createOperation } from '../store/operation';
import { addAction, addLoad } from '../store/list-store';
import type { LocationList, LocationRecord } from './types';
import { serviceText } from '../store/resource';

export interface MyBusinessesState {
  main: LocationRecord | null;
  branches: LocationRecord[];
  loading: boolean;
  actionLoading: boolean;
  error: string | null;
}

/** Fields of a location; null clears an optional one on an edit. */
export interface LocationFields {
  name: string;
  phone?: string | null;
  country?: string | null;
}

export interface MainFields {
  name: string;
  phone?: string | null;
  address?: string | null;
}

function locationList(body: unknown): LocationList {
  const data = isRecord(body) && isRecord(body.data) ? body.data : {};
  return {
    main: isRecord(data.main) ? (data.main as unknown as LocationRecord) : null,
    branches: Array.isArray(data.branches) ? (data.branches as LocationRecord[]) : [],
  };
}

export const fetchMyBusinesses = createOperation<LocationList>({
  name: 'admin/myBusinesses/fetch',
  path: '/admin/branches',
  failure: 'Failed to load businesses',
  result: locationList,
});

export const addBranch = createOperation<unknown, LocationFields>({
  name: 'admin/myBusinesses/addBranch',
  method: 'POST',
  path: '/admin/branches',
  body: (fields) => fields,
  failure: 'Failed to add branch',
  bodyMessage: serviceText,
  result: asRecord<unknown>(),
});

export const updateBranch = createOperation<unknown, { id: string } & LocationFields>({
  name: 'admin/myBusinesses/updateBranch',
  method: 'PATCH',
  path: ({ id }) => `/admin/branches/${encodeURIComponent(id)}`,
  body: ({ id: _id, ...fields }) => fields,
  failure: 'Failed to update branch',
  bodyMessage: serviceText,
  result: asRecord<unknown>(),
});

export const updateMain = createOperation<unknown, MainFields>({
  name: 'admin/myBusinesses/updateMain',
  method: 'PATCH',
  path: '/admin/settings',
  body: (fields) => fields,
  failure: 'Failed to update business',
  bodyMessage: serviceText,
  result: asRecord<unknown>(),
});

export const deleteBranch = createOperation<string, string>({
  name: 'admin/myBusinesses/delete',
  method: 'DELETE',
  path: (id) => `/admin/branches/${encodeURIComponent(id)}`,
  failure: 'Failed to delete branch',
  result: (_body, id) => id,
});

export const myBusinessesStore = createSlice({
  name: 'myBusinesses',
  initialState: (): MyBusinessesState => ({ main: null, branches: [], loading: true, actionLoading: false, error: null }),
  reducers: {},
  extraReducers: (builder) => {
    addLoad<MyBusinessesState, LocationList>(builder, fetchMyBusinesses, (state, { main, branches }) => {
      state.main = main;
      state.branches = branches;
    });
    for (const action of [addBranch, updateBranch, updateMain, deleteBranch]) addAction(builder, action);
  },
});

export const myBusinessesReducer = myBusinessesStore.reducer;
