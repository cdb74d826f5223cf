// The `adminSettings` DomainStore (admin.settings): the business settings
// record, loaded and saved through three operations. Every edit in the
// settings view goes through updateLocalSettings, so the store holds the
// unsaved form until a save or the next fetch replaces it.

import { createSlice, type PayloadAction } from '@reduxjs/toolkit';
import { asRecord, createOperation } from '../../core/store/operation';
import { addAction, addLoad } from '../../core/store/list-store';
import type { BusinessSettings, GeneralFields, ProfileFields } from './types';

export interface SettingsState {
  settings: BusinessSettings | null;
  loading: boolean;
  savingProfile: boolean;
  savingGeneral: boolean;
  error: string | null;
}

export const initialSettingsState = (): SettingsState => ({
  settings: null,
  loading: true,
  savingProfile: false,
  savingGeneral: false,
  error: null,
});

export const fetchSettings = createOperation<BusinessSettings>({
  name: 'admin/settings/fetch',
  path: '/admin/settings',
  failure: 'Failed to load settings',
  result: asRecord<BusinessSettings>(),
});

export const saveProfile = createOperation<BusinessSettings, ProfileFields>({
  name: 'admin/settings/saveProfile',
  method: 'PATCH',
  path: '/admin/settings/profile',
  body: (fields) => fields,
  failure: 'Failed to save profile',
  bodyMessage: true,
  result: asRecord<BusinessSettings>(),
});

export const saveGeneral = createOperation<BusinessSettings, GeneralFields>({
  name: 'admin/settings/saveGeneral',
  method: 'PATCH',
  path: '/admin/settings',
  body: (fields) => fields,
  failure: 'Failed to save settings',
  bodyMessage: true,
  result: asRecord<BusinessSettings>(),
});

const replace = (state: SettingsState, record: BusinessSettings | undefined) => {
  if (record) state.settings = record;
};

export const settingsStore = createSlice({
  name: 'adminSettings',
  initialState: initialSettingsState,
  reducers: {
    /** Merges `fields` into the loaded record; ignored before it is loaded. */
    updateLocalSettings(state, action: PayloadAction<Partial<BusinessSettings>>) {
      if (state.settings) state.settings = { ...state.settings, ...action.payload };
    },
  },
  extraReducers: (builder) => {
    addLoad<SettingsState, BusinessSettings>(builder, fetchSettings, replace);
    addAction<SettingsState, BusinessSettings>(builder, saveProfile, replace, { flag: 'savingProfile' });
    addAction<SettingsState, BusinessSettings>(builder, saveGeneral, replace, { flag: 'savingGeneral' });
  },
});

export const { updateLocalSettings } = settingsStore.actions;
export const settingsReducer = settingsStore.reducer;

/** Selector root of the views that read the store. */
export type SettingsRoot = { admin: { settings: SettingsState } };
export const selectSettings = (state: SettingsRoot) => state.admin.settings;
