// The `branch` DomainStore: the active location and the list the switcher
// offers. At store creation the active record is restored from
// "pos_active_branch" (none when absent or not valid JSON).

import { createSlice } from '@reduxjs/toolkit';
import { StorageKeys, isRecord, readStoredJson } from '../storage/keys';
import type { ActiveBranch } from './types';

export interface BranchState {
  activeBranch: ActiveBranch | null;
  branches: ActiveBranch[];
}

export function restoredBranch(): ActiveBranch | null {
  const branch = readStoredJson(StorageKeys.activeBranch);
  return isRecord(branch) ? (branch as unknown as ActiveBranch) : null;
}

export const branchStore = createSlice({
  name: 'branch',
  initialState: (): BranchState => ({ activeBranch: restoredBranch(), branches: [] }),
  reducers: {},
  extraReducers: (builder) => {
    // Ending an impersonation leaves the business whose branch was active.
    builder.addMatcher(
      (action) => action.type === 'auth/stopImpersonating/pending',
      (state) => {
        state.activeBranch = null;
      },
    );
  },
});

export const branchReducer = branchStore.reducer;
