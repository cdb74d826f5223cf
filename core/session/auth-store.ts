// The `auth` DomainStore: who is signed in. At store creation the user is
// restored from "pos_user" (none when absent or not valid JSON). Its
// operations sign in, sign up, verify and resend codes, impersonate a
// business and end it, and refresh the user from "/user/profile"; logout,
// updateUser and setCredentials are plain updates. Local storage is written
// by the operations and updates, never by the reducers.

import { createAsyncThunk, createSlice, type PayloadAction, type ThunkAction, type UnknownAction } from '@reduxjs/toolkit';
import { ApiTransport, apiAddress } from '../api/transport';
import { resetStores } from '../store/reset';
import { hostedIdentity } from '../realtime/hosted-identity';
import { StorageKeys, isRecord, readStoredJson } from '../storage/keys';
import { AuthErrorText } from './auth-error-text';
import { rememberCodeSent } from './code-sent';
import { RefreshedUserFields, type OtpFlow, type SessionUser, type SignupRecord } from './types';

export interface LoginResult {
  email: string;
  needsOtp: boolean;
  user?: SessionUser;
  accessToken?: string;
  firebaseToken?: string;
}

export interface VerifyOtpRequest {
  email: string;
  otp: string;
  flow: OtpFlow;
  fcmToken?: string;
}

export interface VerifyOtpResult {
  success: boolean;
  message?: string;
  user?: SessionUser;
  accessToken?: string;
  firebaseToken?: string;
}

export interface AuthState {
  user: SessionUser | null;
  loading: boolean;
  error: string | null;
  otpResult: VerifyOtpResult | null;
}

type SessionState = { auth: AuthState };
type Config = { rejectValue: string; state: SessionState };
export type SessionThunk<R = void> = ThunkAction<R, SessionState, unknown, UnknownAction>;

export function restoredUser(): SessionUser | null {
  const user = readStoredJson(StorageKeys.user);
  return isRecord(user) ? (user as unknown as SessionUser) : null;
}

function keepUser(user: SessionUser): void {
  localStorage.setItem(StorageKeys.user, JSON.stringify(user));
}

function keepToken(token: string): void {
  localStorage.setItem(StorageKeys.accessToken, token);
}

function text(value: unknown): string | undefined {
  return typeof value === 'string' && value !== '' ? value : undefined;
}

/** The parsed body; an empty body is the empty record, a body that is not JSON throws. */
async function readJson(response: Response): Promise<Record<string, unknown>> {
  const raw = await response.text();
  if (raw.trim() === '') return {};
  const body: unknown = JSON.parse(raw);
  return isRecord(body) ? body : {};
}

function post(path: string, body?: unknown): Promise<Response> {
  return ApiTransport(path, { method: 'POST', ...(body === undefined ? {} : { body: JSON.stringify(body) }) });
}

/**
 * Ends the service's session of `token` ("/user/logout"). Sent with the token
 * itself rather than through ApiTransport, whose 401 rule would clear the
 * session being kept; a failure leaves the token to expire on its own.
 */
async function endServiceSession(token: string | null): Promise<void> {
  if (!token) return;
  try {
    await fetch(apiAddress('/user/logout'), {
      method: 'POST',
      headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
      body: '{}',
    });
  } catch {
    // Offline: nothing more to do.
  }
}

function signInHosted(firebaseToken: string | undefined): void {
  if (firebaseToken) void hostedIdentity.signInWithCustomToken(firebaseToken);
}

export const login = createAsyncThunk<LoginResult, { email: string; password: string }, Config>(
  'auth/login',
  async ({ email, password }, { rejectWithValue }) => {
    try {
      const response = await post('/user/login', { email, password });
      if (!response.ok) return rejectWithValue(await AuthErrorText(response));
      const body = await readJson(response);
      const data = isRecord(body.data) ? body.data : {};
      const signedInEmail = text(data.email) ?? email;
      const token = text(data.access_token) ?? text(data.accessToken);
      if (data.loggedIn === true && isRecord(data.user) && token) {
        const user = data.user as unknown as SessionUser;
        const firebaseToken = text(data.firebaseToken);
        keepToken(token);
        keepUser(user);
        signInHosted(firebaseToken);
        return { email: signedInEmail, needsOtp: false, user, accessToken: token, firebaseToken };
      }
      rememberCodeSent(signedInEmail, 'login');
      return { email: signedInEmail, needsOtp: true };
    } catch {
      return rejectWithValue('Login failed');
    }
  },
);

export const signup = createAsyncThunk<{ email: string }, SignupRecord, Config>(
  'auth/signup',
  async (record, { rejectWithValue }) => {
    try {
      const response = await post('/user/register', record);
      if (!response.ok) return rejectWithValue(await AuthErrorText(response));
      const body = await readJson(response);
      const data = isRecord(body.data) ? body.data : {};
      const registered = text(data.email) ?? text(body.email) ?? record.email;
      rememberCodeSent(registered, 'signup');
      return { email: registered };
    } catch {
      return rejectWithValue('Signup failed');
    }
  },
);

/**
 * Accepts the result fields inside `data` or at the top level of the answer.
 * An ok answer without `success` counts as a success; with a session (user and
 * token) the user is signed in.
 */
export const verifyOTP = createAsyncThunk<VerifyOtpResult, VerifyOtpRequest, Config>(
  'auth/verifyOTP',
  async ({ email, otp, flow, fcmToken }, { rejectWithValue }) => {
    try {
      const response = await post('/user/verify-otp', { email, otp, flow, ...(fcmToken ? { fcmToken } : {}) });
      if (!response.ok) return rejectWithValue(await AuthErrorText(response));
      const body = await readJson(response);
      const data = isRecord(body.data) ? body.data : {};
      const field = (name: string) => data[name] ?? body[name];
      const success = field('success') === undefined ? true : field('success') === true;
      const result: VerifyOtpResult = { success };
      const message = text(field('message'));
      if (message) result.message = message;
      if (!success) return result;
      const user = field('user');
      const token = text(field('accessToken')) ?? text(field('access_token'));
      const firebaseToken = text(field('firebaseToken'));
      if (token) {
        result.accessToken = token;
        keepToken(token);
      }
      if (isRecord(user)) {
        result.user = user as unknown as SessionUser;
        keepUser(result.user);
      }
      if (firebaseToken) result.firebaseToken = firebaseToken;
      if (result.user && token) signInHosted(firebaseToken);
      return result;
    } catch {
      return rejectWithValue('OTP verification failed');
    }
  },
);

export const resendOTP = createAsyncThunk<{ success: true; message: string }, { email: string; flow: OtpFlow }, Config>(
  'auth/resendOTP',
  async ({ email, flow }, { rejectWithValue }) => {
    try {
      const response = await post('/user/resendCode', { email, flow });
      if (!response.ok) return rejectWithValue(await AuthErrorText(response));
      const body = await readJson(response);
      const data = isRecord(body.data) ? body.data : {};
      rememberCodeSent(email, flow);
      return { success: true, message: text(body.message) ?? text(data.message) ?? 'Sent' };
    } catch {
      return rejectWithValue('OTP resend failed');
    }
  },
);

/** Enters a business's account; the operator's own token is parked under "pos_original_token". */
export const impersonate = createAsyncThunk<{ user: SessionUser; accessToken: string }, string | number, Config>(
  'auth/impersonate',
  async (businessId, { dispatch, rejectWithValue }) => {
    try {
      const response = await post(`/super-admin/businesses/${encodeURIComponent(String(businessId))}/impersonate`);
      if (!response.ok) return rejectWithValue(await AuthErrorText(response));
      const body = await readJson(response);
      const data = isRecord(body.data) ? body.data : {};
      const token = text(data.access_token) ?? text(data.accessToken);
      if (!isRecord(data.user) || !token) return rejectWithValue('Impersonation failed');
      const user = data.user as unknown as SessionUser;
      const own = localStorage.getItem(StorageKeys.accessToken);
      // While already impersonating, the parked token is still the operator's own.
      if (own && localStorage.getItem(StorageKeys.originalToken) === null) {
        localStorage.setItem(StorageKeys.originalToken, own);
      }
      keepToken(token);
      keepUser(user);
      dispatch(resetStores());
      return { user, accessToken: token };
    } catch {
      return rejectWithValue('Impersonation failed');
    }
  },
);

/**
 * Returns to the operator's own session: the parked token becomes the session
 * token again and "/user/profile" gives the user back. The active branch of
 * the business is dropped from storage first.
 */
export const stopImpersonating = createAsyncThunk<{ user: SessionUser; accessToken: string }, void, Config>(
  'auth/stopImpersonating',
  async (_arg, { dispatch, rejectWithValue }) => {
    try {
      localStorage.removeItem(StorageKeys.activeBranch);
      dispatch(resetStores());
      const parked = localStorage.getItem(StorageKeys.originalToken);
      if (parked) {
        // The business's session ends on the service, not only here.
        const entered = localStorage.getItem(StorageKeys.accessToken);
        if (entered && entered !== parked) await endServiceSession(entered);
        keepToken(parked);
        localStorage.removeItem(StorageKeys.originalToken);
      }
      const token = localStorage.getItem(StorageKeys.accessToken);
      if (!token) return rejectWithValue('No original session found');
      const response = await ApiTransport('/user/profile');
      const body = response.ok ? await readJson(response) : {};
      if (!response.ok || !isRecord(body.data)) {
        localStorage.removeItem(StorageKeys.accessToken);
        localStorage.removeItem(StorageKeys.user);
        dispatch(authStore.actions.userCleared());
        return rejectWithValue('Failed to restore session');
      }
      const user = body.data as unknown as SessionUser;
      keepUser(user);
      return { user, accessToken: token };
    } catch {
      return rejectWithValue('Failed to stop impersonating');
    }
  },
);

/**
 * Merges the permission and business fields of "/user/profile" into the user
 * `userId` (given when the refresh starts, so an answer for a user who has
 * since signed out or changed is dropped). Never rejects.
 */
export const refreshProfile = createAsyncThunk<void, string, Config>(
  'auth/refreshProfile',
  async (userId, { dispatch }) => {
    try {
      const response = await ApiTransport('/user/profile');
      if (!response.ok) return;
      const body = await readJson(response);
      if (!isRecord(body.data)) return;
      const profile = body.data;
      const fields = Object.fromEntries(
        RefreshedUserFields.filter((name) => profile[name] !== undefined).map((name) => [name, profile[name]]),
      ) as Partial<SessionUser>;
      dispatch(updateUser(fields, userId));
    } catch {
      // The user stays as it was.
    }
  },
);

export const authStore = createSlice({
  name: 'auth',
  initialState: (): AuthState => ({ user: restoredUser(), loading: false, error: null, otpResult: null }),
  reducers: {
    signedOut(state) {
      state.user = null;
      state.error = null;
      state.otpResult = null;
    },
    userCleared(state) {
      state.user = null;
    },
    userSet(state, action: PayloadAction<SessionUser>) {
      state.user = action.payload;
    },
    userMerged(state, action: PayloadAction<{ fields: Partial<SessionUser>; userId?: string }>) {
      const { fields, userId } = action.payload;
      if (!state.user) return;
      if (userId !== undefined && String(state.user.id) !== String(userId)) return;
      Object.assign(state.user, fields);
    },
  },
  extraReducers: (builder) => {
    const started = (state: AuthState) => {
      state.loading = true;
      state.error = null;
    };
    const failed = (fallback: string) => (state: AuthState, action: { payload?: string }) => {
      state.loading = false;
      state.error = action.payload || fallback;
    };
    builder
      .addCase(login.pending, started)
      .addCase(login.fulfilled, (state, action) => {
        state.loading = false;
        if (!action.payload.needsOtp && action.payload.user) state.user = action.payload.user;
      })
      .addCase(login.rejected, failed('Login failed'))
      .addCase(signup.pending, started)
      .addCase(signup.fulfilled, (state) => {
        state.loading = false;
      })
      .addCase(signup.rejected, failed('Signup failed'))
      .addCase(verifyOTP.pending, started)
      .addCase(verifyOTP.fulfilled, (state, action) => {
        state.loading = false;
        state.otpResult = action.payload;
        if (action.payload.user) state.user = action.payload.user;
      })
      .addCase(verifyOTP.rejected, failed('Verification failed'))
      .addCase(resendOTP.pending, started)
      .addCase(resendOTP.fulfilled, (state) => {
        state.loading = false;
      })
      .addCase(resendOTP.rejected, failed('Resend failed'))
      .addCase(impersonate.fulfilled, (state, action) => {
        state.user = action.payload.user;
      })
      .addCase(stopImpersonating.fulfilled, (state, action) => {
        state.user = action.payload.user;
      });
  },
});

/**
 * Signs out: the session ends on the service (an operator's parked session
 * too), the user goes, all of local storage is cleared, the hosted identity
 * turns anonymous.
 */
export const logout = (): SessionThunk => (dispatch) => {
  void endServiceSession(localStorage.getItem(StorageKeys.accessToken));
  void endServiceSession(localStorage.getItem(StorageKeys.originalToken));
  dispatch(authStore.actions.signedOut());
  localStorage.clear();
  dispatch(resetStores());
  void hostedIdentity.signInAnonymously();
};

/**
 * Merges fields into the signed-in user and writes "pos_user"; nothing when
 * nobody is signed in or, with userId, when another user is.
 */
export const updateUser =
  (fields: Partial<SessionUser>, userId?: string): SessionThunk =>
  (dispatch, getState) => {
    const before = getState().auth.user;
    dispatch(authStore.actions.userMerged({ fields, userId }));
    const after = getState().auth.user;
    if (after && after !== before) keepUser(after);
  };

/** Signs in with a known user and token (impersonation entry). */
export const setCredentials =
  ({ user, token }: { user: SessionUser; token: string }): SessionThunk =>
  (dispatch) => {
    keepToken(token);
    keepUser(user);
    dispatch(authStore.actions.userSet(user));
  };

export const authReducer = authStore.reducer;
