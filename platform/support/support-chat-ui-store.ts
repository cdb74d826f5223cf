// supportChatUi: lets any view open the owner's support panel, optionally
// with a prepared first message. requestOpenChat raises `nonce`; the panel
// opens whenever it sees a higher nonce than the last it handled.

import { createSlice, type PayloadAction } from '@reduxjs/toolkit';
import { resetStores } from '../../core/store/reset';

export interface SupportChatUiState {
  nonce: number;
  pendingMessage: string | null;
}

const initialState: SupportChatUiState = { nonce: 0, pendingMessage: null };

export const supportChatUiStore = createSlice({
  name: 'supportChatUi',
  initialState,
  reducers: {
    requestOpenChat(state, action: PayloadAction<string | undefined>) {
      state.pendingMessage = action.payload ?? null;
      state.nonce += 1;
    },
    clearPendingChatMessage(state) {
      state.pendingMessage = null;
    },
  },
  extraReducers: (builder) => builder.addCase(resetStores, () => initialState),
});

export const { requestOpenChat, clearPendingChatMessage } = supportChatUiStore.actions;
export const supportChatUiReducer = supportChatUiStore.reducer;
