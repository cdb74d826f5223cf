// The "googleSheets" store: the business's Google account link, its
// spreadsheets and tabs, and the sheet links of modules (one per module, or
// per project for projects). The service does the Google side; the client
// only drives the flow.

import { createSlice, type PayloadAction } from '@reduxjs/toolkit';
import { isRecord } from '../../core/storage/keys';
import { readList, readRecord } from '../../core/api/envelope';
import { addAction, addLoad } from '../../core/store/list-store';
import { asDeletedId, asList, createOperation } from '../../core/store/operation';
import type { ColumnMapping, SheetConnection, SpreadsheetEntry, TabEntry } from './types';
import { serviceText } from '../../core/store/resource';

export interface SheetStatus {
  connected: boolean;
  email: string | null;
  /** The service's reason when no account can be linked on it (no connector configured). */
  unavailable: string | null;
}

export const fetchSheetStatus = createOperation<SheetStatus, void>({
  name: 'admin/googleSheets/status',
  path: '/admin/google-sheets/status',
  failure: 'Failed',
  result: (body) => {
    const data = readRecord<unknown>(body);
    if (!isRecord(data)) return { connected: false, email: null, unavailable: null };
    const unavailable = data.configured === false ? (typeof data.reason === 'string' && data.reason ? data.reason : 'Google Sheets is not configured on this service') : null;
    return { connected: data.connected === true, email: typeof data.email === 'string' ? data.email : null, unavailable };
  },
});

export const fetchSheetAuthUrl = createOperation<string, string>({
  name: 'admin/googleSheets/authUrl',
  path: (returnTo) => `/admin/google-sheets/auth-url?returnTo=${encodeURIComponent(returnTo)}`,
  failure: 'Failed to get Google auth URL',
  bodyMessage: true,
  result: (body) => {
    const data = readRecord<unknown>(body);
    return isRecord(data) && typeof data.url === 'string' ? data.url : '';
  },
});

export const disconnectSheetAccount = createOperation<void, void>({
  name: 'admin/googleSheets/disconnect',
  method: 'DELETE',
  path: '/admin/google-sheets/disconnect',
  failure: 'Failed',
  result: () => undefined,
});

export const fetchSpreadsheets = createOperation<SpreadsheetEntry[], void>({
  name: 'admin/googleSheets/spreadsheets',
  path: '/admin/google-sheets/spreadsheets',
  failure: 'Failed',
  result: asList<SpreadsheetEntry>(),
});

export const fetchSheetTabs = createOperation<TabEntry[], string>({
  name: 'admin/googleSheets/tabs',
  path: (id) => `/admin/google-sheets/spreadsheets/${encodeURIComponent(id)}/tabs`,
  failure: 'Failed',
  result: asList<TabEntry>(),
});

export const fetchSheetPreview = createOperation<unknown[], { spreadsheetId: string; tab: string }>({
  name: 'admin/googleSheets/preview',
  path: ({ spreadsheetId, tab }) =>
    `/admin/google-sheets/spreadsheets/${encodeURIComponent(spreadsheetId)}/preview?tab=${encodeURIComponent(tab)}`,
  failure: 'Failed',
  result: (body) => readList<unknown>(body),
});

export const fetchOwnerConnections = createOperation<SheetConnection[], string>({
  name: 'admin/googleSheets/connection',
  path: (ownerId) => `/admin/google-sheets/connections/${encodeURIComponent(ownerId)}`,
  failure: 'Failed',
  result: asList<SheetConnection>(),
});

export const fetchModuleConnection = createOperation<SheetConnection | null, string>({
  name: 'admin/googleSheets/moduleConnection',
  path: (module) => `/admin/google-sheets/module-connections/${encodeURIComponent(module)}`,
  failure: 'Failed',
  result: (body) => {
    const data = readRecord<unknown>(body);
    return isRecord(data) ? (data as unknown as SheetConnection) : null;
  },
});

export interface SaveConnectionArgs {
  module: string;
  spreadsheetId: string;
  spreadsheetName: string;
  sheetName: string;
  /** Field key -> letter; a project's category fields inside "extra". */
  columnMapping: ColumnMapping | Record<string, string | ColumnMapping>;
  projectId?: string;
  /** Every tab a project's link syncs. */
  sheetNames?: string[];
}

export const saveSheetConnection = createOperation<SheetConnection[] | SheetConnection | null, SaveConnectionArgs>({
  name: 'admin/googleSheets/save',
  method: 'POST',
  path: '/admin/google-sheets/connections',
  body: (args) => args,
  failure: 'Failed to connect',
  bodyMessage: serviceText,
  result: (body) => {
    const data = readRecord<unknown>(body);
    if (Array.isArray(data)) return data as SheetConnection[];
    return isRecord(data) ? (data as unknown as SheetConnection) : null;
  },
});

export const removeSheetConnection = createOperation<string, string>({
  name: 'admin/googleSheets/remove',
  method: 'DELETE',
  path: (id) => `/admin/google-sheets/connections/${encodeURIComponent(id)}`,
  failure: 'Failed',
  result: asDeletedId<string>(),
});

export const syncSheetConnection = createOperation<number, string>({
  name: 'admin/googleSheets/sync',
  method: 'POST',
  path: (id) => `/admin/google-sheets/connections/${encodeURIComponent(id)}/sync`,
  failure: 'Sync failed',
  result: (body) => {
    const data = readRecord<unknown>(body);
    return isRecord(data) && typeof data.count === 'number' ? data.count : 0;
  },
});

export interface GoogleSheetsState {
  oauthConnected: boolean;
  oauthEmail: string | null;
  /** Why the service cannot link an account, when it says so. */
  oauthUnavailable: string | null;
  oauthStatusLoading: boolean;
  spreadsheets: SpreadsheetEntry[];
  spreadsheetsLoading: boolean;
  tabs: TabEntry[];
  tabsLoading: boolean;
  connections: SheetConnection[];
  connectionLoading: boolean;
  moduleConnection: SheetConnection | null;
  moduleConnectionLoading: boolean;
  saving: boolean;
  syncing: boolean;
  error: string | null;
}

const initialState: GoogleSheetsState = {
  oauthConnected: false,
  oauthEmail: null,
  oauthUnavailable: null,
  oauthStatusLoading: false,
  spreadsheets: [],
  spreadsheetsLoading: false,
  tabs: [],
  tabsLoading: false,
  connections: [],
  connectionLoading: false,
  moduleConnection: null,
  moduleConnectionLoading: false,
  saving: false,
  syncing: false,
  error: null,
};

export const googleSheetsStore = createSlice({
  name: 'googleSheets',
  initialState,
  reducers: {
    clearTabs: (state) => {
      state.tabs = [];
    },
    clearConnection: (state) => {
      state.connections = [];
    },
    clearModuleConnection: (state) => {
      state.moduleConnection = null;
    },
    setOauthConnected: (state, action: PayloadAction<string | null | undefined>) => {
      state.oauthConnected = true;
      state.oauthEmail = action.payload ?? null;
    },
  },
  extraReducers: (builder) => {
    addLoad<GoogleSheetsState, SheetStatus>(builder, fetchSheetStatus, (state, status) => {
      state.oauthConnected = status.connected;
      state.oauthEmail = status.email;
      state.oauthUnavailable = status.unavailable;
    }, { flag: 'oauthStatusLoading', defaultError: 'Failed' });
    addAction<GoogleSheetsState, void>(builder, disconnectSheetAccount, (state) => {
      state.oauthConnected = false;
      state.oauthEmail = null;
    }, { flag: 'saving' });
    addLoad<GoogleSheetsState, SpreadsheetEntry[]>(builder, fetchSpreadsheets, (state, list) => {
      state.spreadsheets = list;
    }, { flag: 'spreadsheetsLoading', defaultError: 'Failed' });
    addLoad<GoogleSheetsState, TabEntry[]>(builder, fetchSheetTabs, (state, list) => {
      state.tabs = list;
    }, { flag: 'tabsLoading', defaultError: 'Failed' });
    addLoad<GoogleSheetsState, SheetConnection[]>(builder, fetchOwnerConnections, (state, list) => {
      state.connections = list;
    }, { flag: 'connectionLoading', defaultError: 'Failed' });
    addLoad<GoogleSheetsState, SheetConnection | null>(builder, fetchModuleConnection, (state, record) => {
      state.moduleConnection = record;
    }, { flag: 'moduleConnectionLoading', defaultError: 'Failed' });
    addAction<GoogleSheetsState, SheetConnection[] | SheetConnection | null>(builder, saveSheetConnection, (state, saved) => {
      if (Array.isArray(saved)) state.connections = saved;
      else if (saved && saved.module && saved.module !== 'projects') state.moduleConnection = saved;
      else if (saved) state.connections = [saved];
    }, { flag: 'saving' });
    addAction<GoogleSheetsState, string>(builder, removeSheetConnection, (state, id) => {
      state.connections = state.connections.filter((c) => String(c.id) !== String(id));
      if (state.moduleConnection && String(state.moduleConnection.id) === String(id)) state.moduleConnection = null;
    }, { flag: 'saving' });
    addAction<GoogleSheetsState, number>(builder, syncSheetConnection, undefined, { flag: 'syncing' });
    // Failed status and list loads leave nothing behind; tabs empty while they load.
    builder
      .addMatcher(fetchSheetStatus.rejected.match, (state) => {
        state.oauthConnected = false;
        state.oauthEmail = null;
      })
      .addMatcher(fetchSpreadsheets.rejected.match, (state) => {
        state.spreadsheets = [];
      })
      .addMatcher(fetchSheetTabs.pending.match, (state) => {
        state.tabs = [];
      });
  },
});

export const { clearTabs, clearConnection, clearModuleConnection, setOauthConnected } = googleSheetsStore.actions;
export const googleSheetsReducer = googleSheetsStore.reducer;

export const selectGoogleSheets = (state: { admin: { googleSheets: unknown } }) =>
  state.admin.googleSheets as GoogleSheetsState;
