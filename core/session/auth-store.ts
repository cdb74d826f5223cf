// The `auth` DomainStore: who is signed in. At store creation the user is
// restored from "pos_user" (none when absent or not valid JSON).

import { createSlice } from '@reduxjs/toolkit';
import { StorageKeys, isRecord, readStoredJson } from '../storage/keys';
import type { SessionUser } from './types';

export interface AuthState {
  user: SessionUser | null;
  loading: boolean;
  error: string | null;
  otpResult: unknown;
}

export function restoredUser(): SessionUser | null {
  const user = readStoredJson(StorageKeys.user);
  return isRecord(user) ? (user as unknown as SessionUser) : null;
}

export const authStore = createSlice({
  name: 'auth',
  initialState: (): AuthState => ({ user: restoredUser(), loading: false, error: null, otpResult: null }),
  reducers: {},
});

export const authReducer = authStore.reducer;
