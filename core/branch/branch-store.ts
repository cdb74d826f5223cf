// The `branch` DomainStore: the active location and the list the switcher
// offers. At store creation the active record is restored from
// "pos_active_branch" (none when absent or not valid JSON). setActiveBranch
// and clearBranch write or remove that key; setBranches replaces the list;
// refreshBranches rebuilds it from "/admin/branches"; branchRefused returns
// to the main location when the service no longer accepts the active branch. Local storage is
// written by these updates, never by the reducers.

import { createAsyncThunk, createSlice, type PayloadAction, type ThunkAction, type UnknownAction } from '@reduxjs/toolkit';
import { ApiTransport } from '../api/transport';
import { StorageKeys, isRecord, readStoredJson } from '../storage/keys';
import type { SessionUser } from '../session/types';
import type { ActiveBranch } from './types';

export interface BranchState {
  activeBranch: ActiveBranch | null;
  branches: ActiveBranch[];
}

type BranchRoot = { branch: BranchState; auth: { user: SessionUser | null } };
type BranchThunk = ThunkAction<void, BranchRoot, unknown, UnknownAction>;

export function restoredBranch(): ActiveBranch | null {
  const branch = readStoredJson(StorageKeys.activeBranch);
  return isRecord(branch) ? (branch as unknown as ActiveBranch) : null;
}

export const branchStore = createSlice({
  name: 'branch',
  initialState: (): BranchState => ({ activeBranch: restoredBranch(), branches: [] }),
  reducers: {
    activeBranchSet(state, action: PayloadAction<ActiveBranch>) {
      state.activeBranch = action.payload;
    },
    activeBranchCleared(state) {
      state.activeBranch = null;
    },
    setBranches(state, action: PayloadAction<ActiveBranch[]>) {
      state.branches = action.payload;
    },
  },
  extraReducers: (builder) => {
    // Ending an impersonation leaves the business whose branch was active.
    builder.addMatcher(
      (action) => action.type === 'auth/stopImpersonating/pending',
      (state) => {
        state.activeBranch = null;
      },
    );
    // Sign-out clears local storage; the next user starts at the main location.
    builder.addMatcher(
      (action) => action.type === 'auth/signedOut',
      (state) => {
        state.activeBranch = null;
        state.branches = [];
      },
    );
  },
});

export const { setBranches } = branchStore.actions;

/** Makes `branch` the active record and writes it to "pos_active_branch". */
export const setActiveBranch =
  (branch: ActiveBranch): BranchThunk =>
  (dispatch) => {
    localStorage.setItem(StorageKeys.activeBranch, JSON.stringify(branch));
    dispatch(branchStore.actions.activeBranchSet(branch));
  };

/** Returns to the main location: no active record, no stored key. */
export const clearBranch = (): BranchThunk => (dispatch) => {
  localStorage.removeItem(StorageKeys.activeBranch);
  dispatch(branchStore.actions.activeBranchCleared());
};

/** True when the user may list the business's locations. */
export function canListBranches(user: SessionUser | null): boolean {
  if (!user) return false;
  return user.role === 'admin' || (user.permissionCodes ?? []).includes('manage_businesses');
}

function switcherEntry(record: unknown, isMain: boolean): ActiveBranch | null {
  if (!isRecord(record) || record.id === undefined || record.id === null) return null;
  return { id: String(record.id), name: typeof record.name === 'string' ? record.name : '', isMain, isSuperAdmin: false };
}

/**
 * Rebuilds the switcher's list: the main record first, then the branches in
 * the service's order. Only for owners and holders of "manage_businesses";
 * any failure, or an answer without `data`, leaves the list as it was.
 */
export const refreshBranches = createAsyncThunk<void, void, { state: BranchRoot }>(
  'branch/refreshBranches',
  async (_arg, { dispatch, getState }) => {
    if (!canListBranches(getState().auth.user)) return;
    try {
      const response = await ApiTransport('/admin/branches');
      if (!response.ok) return;
      const body: unknown = await response.json();
      if (!isRecord(body) || !isRecord(body.data)) return;
      const { main, branches } = body.data;
      const list = [
        switcherEntry(main, true),
        ...(Array.isArray(branches) ? branches.map((record) => switcherEntry(record, false)) : []),
      ].filter((entry): entry is ActiveBranch => entry !== null);
      dispatch(setBranches(list));
    } catch {
      // The switcher keeps what it had.
    }
  },
);

/**
 * The service refused the active branch (it was removed): back to the main
 * location, and the switcher's list read again.
 */
export const branchRefused = (): BranchThunk => (dispatch) => {
  dispatch(clearBranch());
  void dispatch(refreshBranches());
};

/** True when `branch` is a non-main location the user chose (not an operator's entry). */
export function isBranchMode(branch: ActiveBranch | null): boolean {
  return branch !== null && branch.isMain !== true && branch.isSuperAdmin !== true;
}

export const branchReducer = branchStore.reducer;
