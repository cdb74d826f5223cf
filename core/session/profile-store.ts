// The `profile` DomainStore: the signed-in user's own profile record and
// referral statistics, with loading, saving, photo-upload and password flags.
// Its operations reject with the texts the profile view shows as toasts.

import { createAsyncThunk, createSlice } from '@reduxjs/toolkit';
import { ApiTransport, ApiUpload } from '../api/transport';
import { isRecord } from '../storage/keys';
import { updateUser, type AuthState } from './auth-store';
import type { ProfileRecord, ReferralStats } from './types';

export interface ProfileState {
  data: ProfileRecord | null;
  referral: ReferralStats | null;
  loading: boolean;
  saving: boolean;
  uploadingImg: boolean;
  pwSaving: boolean;
}

type Config = { rejectValue: string; state: { auth: AuthState } };

/** Fields of "profile/update"; a null clears the value. */
export interface ProfileChanges {
  fullName?: string;
  phoneNumber?: string | null;
  address?: string | null;
  bio?: string | null;
  emergencyContact?: string | null;
  requireOtpOnLogin?: boolean;
}

async function readBody(response: Response): Promise<unknown> {
  const raw = await response.text();
  return raw.trim() === '' ? undefined : (JSON.parse(raw) as unknown);
}

/** The error body's `message` when it is a non-blank text, else fallback. */
async function answerMessage(response: Response, fallback: string): Promise<string> {
  try {
    const body = await readBody(response);
    return isRecord(body) && typeof body.message === 'string' && body.message.trim() ? body.message : fallback;
  } catch {
    return fallback;
  }
}

async function recordOf(response: Response): Promise<ProfileRecord> {
  const body = await readBody(response);
  return (isRecord(body) && isRecord(body.data) ? body.data : {}) as ProfileRecord;
}

function patchProfile(changes: Record<string, unknown>): Promise<Response> {
  return ApiTransport('/user/profile', { method: 'PATCH', body: JSON.stringify(changes) });
}

export const fetchProfile = createAsyncThunk<ProfileRecord, void, Config>('profile/fetch', async (_arg, { rejectWithValue }) => {
  try {
    const response = await ApiTransport('/user/profile');
    if (!response.ok) return rejectWithValue('Failed to load profile');
    return await recordOf(response);
  } catch {
    return rejectWithValue('Failed to load profile');
  }
});

/** Saves the changes; a new name also goes to the signed-in user. */
export const updateProfile = createAsyncThunk<ProfileRecord, ProfileChanges, Config>(
  'profile/update',
  async (changes, { dispatch, rejectWithValue }) => {
    try {
      const response = await patchProfile({ ...changes });
      if (!response.ok) return rejectWithValue(await answerMessage(response, 'Failed to update profile'));
      const record = await recordOf(response);
      const name = record.name ?? changes.fullName;
      if (name) dispatch(updateUser({ name }));
      return record;
    } catch {
      return rejectWithValue('Network error');
    }
  },
);

/** Uploads the photo, then stores the upload's `data.key` as `profileImg`. */
export const uploadProfileImg = createAsyncThunk<ProfileRecord, Blob, Config>(
  'profile/uploadImg',
  async (file, { rejectWithValue }) => {
    try {
      const upload = await ApiUpload('/upload', file);
      if (!upload.ok) return rejectWithValue('Upload failed');
      const body = await readBody(upload);
      const key = isRecord(body) && isRecord(body.data) ? body.data.key : undefined;
      if (typeof key !== 'string' || !key) return rejectWithValue('Upload failed');
      const response = await patchProfile({ profileImg: key });
      if (!response.ok) return rejectWithValue('Failed to save photo');
      return await recordOf(response);
    } catch {
      return rejectWithValue('Network error');
    }
  },
);

export const fetchReferral = createAsyncThunk<ReferralStats, void, Config>('profile/fetchReferral', async (_arg, { rejectWithValue }) => {
  try {
    const response = await ApiTransport('/user/referral-stats');
    if (!response.ok) return rejectWithValue('');
    const body = await readBody(response);
    return (isRecord(body) && isRecord(body.data) ? body.data : {}) as ReferralStats;
  } catch {
    return rejectWithValue('');
  }
});

export const changePassword = createAsyncThunk<void, { currentPassword: string; newPassword: string }, Config>(
  'profile/changePassword',
  async (passwords, { rejectWithValue }) => {
    try {
      const response = await ApiTransport('/user/change-password', { method: 'PATCH', body: JSON.stringify(passwords) });
      if (!response.ok) return rejectWithValue(await answerMessage(response, 'Failed to change password'));
    } catch {
      return rejectWithValue('Network error');
    }
  },
);

export const profileStore = createSlice({
  name: 'profile',
  initialState: (): ProfileState => ({
    data: null,
    referral: null,
    loading: true,
    saving: false,
    uploadingImg: false,
    pwSaving: false,
  }),
  reducers: {},
  extraReducers: (builder) => {
    const merge = (state: ProfileState, record: ProfileRecord) => {
      state.data = { ...(state.data ?? {}), ...record };
    };
    builder
      .addCase(fetchProfile.pending, (state) => {
        state.loading = true;
      })
      .addCase(fetchProfile.fulfilled, (state, action) => {
        state.loading = false;
        state.data = action.payload;
      })
      .addCase(fetchProfile.rejected, (state) => {
        state.loading = false;
      })
      .addCase(updateProfile.pending, (state) => {
        state.saving = true;
      })
      .addCase(updateProfile.fulfilled, (state, action) => {
        state.saving = false;
        merge(state, action.payload);
      })
      .addCase(updateProfile.rejected, (state) => {
        state.saving = false;
      })
      .addCase(uploadProfileImg.pending, (state) => {
        state.uploadingImg = true;
      })
      .addCase(uploadProfileImg.fulfilled, (state, action) => {
        state.uploadingImg = false;
        merge(state, action.payload);
      })
      .addCase(uploadProfileImg.rejected, (state) => {
        state.uploadingImg = false;
      })
      .addCase(fetchReferral.fulfilled, (state, action) => {
        state.referral = action.payload;
      })
      .addCase(changePassword.pending, (state) => {
        state.pwSaving = true;
      })
      .addCase(changePassword.fulfilled, (state) => {
        state.pwSaving = false;
      })
      .addCase(changePassword.rejected, (state) => {
        state.pwSaving = false;
      });
  },
});

export const profileReducer = profileStore.reducer;
