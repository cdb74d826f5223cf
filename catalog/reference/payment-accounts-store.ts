// The "paymentAccounts" DomainStore (admin.paymentAccounts): unlike the other
// lists it applies each change to its items instead of reloading.

import { readRecord } from '../../core/api/envelope';
import { addAction } from '../../core/store/list-store';
import { asList, createOperation } from '../../core/store/operation';
import { resourceStore } from '../../core/store/resource';
import type { PaymentAccountRecord, PaymentAccountType } from './types';

export interface PaymentAccountBody {
  type: PaymentAccountType;
  bankName: string;
  accountTitle: string;
  accountNumber: string;
  iban: string | null;
  isActive: boolean;
}

const json = () => ({ 'Content-Type': 'application/json' });

export const fetchPaymentAccounts = createOperation<PaymentAccountRecord[], void>({
  name: 'admin/paymentAccounts/fetch',
  path: '/admin/payment-accounts',
  failure: 'Failed to load payment accounts',
  result: asList<PaymentAccountRecord>(),
});

export const createPaymentAccount = createOperation<PaymentAccountRecord, PaymentAccountBody>({
  name: 'admin/paymentAccounts/create',
  method: 'POST',
  path: '/admin/payment-accounts',
  headers: json,
  body: (body) => body,
  failure: 'Failed to create payment account',
  result: (body) => readRecord<PaymentAccountRecord>(body),
});

export const updatePaymentAccount = createOperation<PaymentAccountRecord, { id: string; body: Partial<PaymentAccountBody> }>({
  name: 'admin/paymentAccounts/update',
  method: 'PATCH',
  path: ({ id }) => `/admin/payment-accounts/${id}`,
  headers: json,
  body: ({ body }) => body,
  failure: 'Failed to update payment account',
  result: (body) => readRecord<PaymentAccountRecord>(body),
});

export const deletePaymentAccount = createOperation<string, string>({
  name: 'admin/paymentAccounts/delete',
  method: 'DELETE',
  path: (id) => `/admin/payment-accounts/${id}`,
  failure: 'Failed to delete payment account',
  result: (_body, id) => id,
});

const slice = resourceStore<PaymentAccountRecord>({
  name: 'paymentAccounts',
  fetch: fetchPaymentAccounts,
  extraReducers: (builder) => {
    addAction(builder, createPaymentAccount, (state, account: PaymentAccountRecord) => {
      if (account) state.items.push(account);
    });
    addAction(builder, updatePaymentAccount, (state, account: PaymentAccountRecord) => {
      const index = account ? state.items.findIndex((a) => String(a.id) === String(account.id)) : -1;
      if (index >= 0) state.items[index] = account;
    });
    addAction(builder, deletePaymentAccount, (state, id: string) => {
      state.items = state.items.filter((a) => String(a.id) !== String(id));
    });
  },
});

export const paymentAccountsReducer = slice.reducer;
export type PaymentAccountsState = ReturnType<typeof paymentAccountsReducer>;
