// The DomainStores of expenses and budgets: "expenseCategories",
// "budgets" (items, aggregate and the open budget's summary) and
// "expenses", with one named operation per request. Changes reject with the
// service's message where it sends one, so a refusal is shown as it is.

import { createSlice } from '@reduxjs/toolkit';
import { withQuery } from '../../core/api/query';
import { isRecord } from '../../core/storage/keys';
import { addAction, addLoad } from '../../core/store/list-store';
import { asList, createOperation } from '../../core/store/operation';
import { resourceOperations, resourceStore } from '../../core/store/resource';
import type { Budget, BudgetAggregate, BudgetSummary, Expense, ExpenseCategory } from './types';

export interface CategoryBody {
  name: string;
  description?: string | null;
  color: string;
}

export const categoryOperations = resourceOperations<ExpenseCategory, CategoryBody>(
  'expenseCategories',
  'expense-categories',
  { fetch: 'Failed to load', create: 'Failed to create', update: 'Failed to update', delete: 'Failed to delete' },
  true,
);

const categoriesSlice = resourceStore<ExpenseCategory>({
  name: 'expenseCategories',
  fetch: categoryOperations.fetch,
  actions: [categoryOperations.create, categoryOperations.update, categoryOperations.remove],
  extra: { loading: true },
});
export const expenseCategoriesReducer = categoriesSlice.reducer;

// Budgets

export interface BudgetBody {
  name: string;
  period: string;
  startDate: string;
  endDate: string;
  amount: number;
  currency: string;
  notes: string;
}

const emptyAggregate: BudgetAggregate = { totalBudgetUSD: 0, totalSpentAllUSD: 0, totalRemainingUSD: 0 };

function readBudgets(body: unknown): { items: Budget[]; aggregate: BudgetAggregate } {
  const data = isRecord(body) && isRecord(body.data) ? body.data : {};
  const items = Array.isArray(data.items) ? (data.items as Budget[]) : [];
  const source = isRecord(data.aggregate) ? data.aggregate : data;
  const figure = (key: keyof BudgetAggregate) => Number(source[key]) || 0;
  return {
    items,
    aggregate: { totalBudgetUSD: figure('totalBudgetUSD'), totalSpentAllUSD: figure('totalSpentAllUSD'), totalRemainingUSD: figure('totalRemainingUSD') },
  };
}

export const fetchBudgets = createOperation<{ items: Budget[]; aggregate: BudgetAggregate }, { from?: string; to?: string } | void>({
  name: 'admin/budgets/fetch',
  path: (range) => withQuery('/admin/budgets', { from: range?.from || undefined, to: range?.to || undefined }),
  failure: 'Failed to load',
  result: readBudgets,
});

export const fetchBudgetSummary = createOperation<BudgetSummary, string>({
  name: 'admin/budgets/fetchSummary',
  path: (id) => `/admin/budgets/${encodeURIComponent(id)}/summary`,
  failure: 'Failed to load summary',
  result: (body) => (isRecord(body) ? body.data : null) as BudgetSummary,
});

export const createBudget = createOperation<unknown, BudgetBody>({
  name: 'admin/budgets/create',
  method: 'POST',
  path: '/admin/budgets',
  body: (b) => b,
  failure: 'Failed to create',
  bodyMessage: true,
  result: (body) => body,
});

export const updateBudget = createOperation<unknown, { id: string; body: BudgetBody }>({
  name: 'admin/budgets/update',
  method: 'PATCH',
  path: ({ id }) => `/admin/budgets/${encodeURIComponent(id)}`,
  body: ({ body }) => body,
  failure: 'Failed to update',
  bodyMessage: true,
  result: (body) => body,
});

export const deleteBudget = createOperation<string, string>({
  name: 'admin/budgets/delete',
  method: 'DELETE',
  path: (id) => `/admin/budgets/${encodeURIComponent(id)}`,
  failure: 'Failed to delete',
  bodyMessage: true,
  result: (_body, id) => id,
});

export const deleteBudgets = createOperation<unknown, string[]>({
  name: 'admin/budgets/bulkDelete',
  method: 'DELETE',
  path: '/admin/budgets/bulk',
  body: (ids) => ({ ids }),
  failure: 'Bulk delete failed',
  bodyMessage: true,
  result: (body) => body,
});

export interface BudgetsState {
  items: Budget[];
  aggregate: BudgetAggregate;
  summary: BudgetSummary | null;
  loading: boolean;
  summaryLoading: boolean;
  actionLoading: boolean;
  error: string | null;
}

const budgetsInitial: BudgetsState = {
  items: [],
  aggregate: emptyAggregate,
  summary: null,
  loading: true,
  summaryLoading: false,
  actionLoading: false,
  error: null,
};

const budgetsSlice = createSlice({
  name: 'budgets',
  initialState: budgetsInitial,
  reducers: {
    clearSummary: (state) => {
      state.summary = null;
    },
  },
  extraReducers: (builder) => {
    addLoad<BudgetsState, { items: Budget[]; aggregate: BudgetAggregate }>(builder, fetchBudgets, (state, result) => {
      state.items = result.items;
      state.aggregate = result.aggregate;
    });
    builder
      .addCase(fetchBudgetSummary.pending, (state) => {
        state.summaryLoading = true;
        state.summary = null;
      })
      .addCase(fetchBudgetSummary.fulfilled, (state, action) => {
        state.summaryLoading = false;
        state.summary = action.payload;
      })
      .addCase(fetchBudgetSummary.rejected, (state, action) => {
        state.summaryLoading = false;
        state.error = action.payload ?? 'Failed to load summary';
      });
    for (const op of [createBudget, updateBudget, deleteBudget, deleteBudgets]) addAction<BudgetsState, unknown>(builder, op);
  },
});
export const budgetsReducer = budgetsSlice.reducer;
export const { clearSummary } = budgetsSlice.actions;

// Expenses

export interface ExpenseFilters {
  budgetId?: string;
  categoryId?: string;
  status?: string;
  from?: string;
  to?: string;
}

export interface ExpenseBody {
  title: string;
  amount: number;
  expenseDate: string;
  categoryId?: string | null;
  budgetId?: string | null;
  notes?: string | null;
  receiptUrl?: string | null;
  status: string;
  currency: string;
}

export const fetchExpenses = createOperation<Expense[], ExpenseFilters | void>({
  name: 'admin/expenses/fetch',
  path: (f) =>
    withQuery('/admin/expenses', {
      budgetId: f?.budgetId || undefined,
      categoryId: f?.categoryId || undefined,
      status: f?.status || undefined,
      from: f?.from || undefined,
      to: f?.to || undefined,
    }),
  failure: 'Failed to load',
  result: asList<Expense>(),
});

export const createExpense = createOperation<unknown, ExpenseBody>({
  name: 'admin/expenses/create',
  method: 'POST',
  path: '/admin/expenses',
  body: (b) => b,
  failure: 'Failed to create',
  bodyMessage: true,
  result: (body) => body,
});

export const updateExpense = createOperation<unknown, { id: string; body: ExpenseBody }>({
  name: 'admin/expenses/update',
  method: 'PATCH',
  path: ({ id }) => `/admin/expenses/${encodeURIComponent(id)}`,
  body: ({ body }) => body,
  failure: 'Failed to update',
  bodyMessage: true,
  result: (body) => body,
});

export const approveExpense = createOperation<unknown, { id: string; adminNotes?: string }>({
  name: 'admin/expenses/approve',
  method: 'PATCH',
  path: ({ id }) => `/admin/expenses/${encodeURIComponent(id)}/approve`,
  body: ({ adminNotes }) => (adminNotes ? { adminNotes } : {}),
  failure: 'Failed to approve',
  bodyMessage: true,
  result: (body) => body,
});

export const rejectExpense = createOperation<unknown, { id: string; adminNotes?: string }>({
  name: 'admin/expenses/reject',
  method: 'PATCH',
  path: ({ id }) => `/admin/expenses/${encodeURIComponent(id)}/reject`,
  body: ({ adminNotes }) => ({ adminNotes: adminNotes ?? '' }),
  failure: 'Failed to reject',
  bodyMessage: true,
  result: (body) => body,
});

export const deleteExpense = createOperation<string, string>({
  name: 'admin/expenses/delete',
  method: 'DELETE',
  path: (id) => `/admin/expenses/${encodeURIComponent(id)}`,
  failure: 'Failed to delete',
  bodyMessage: true,
  result: (_body, id) => id,
});

export const deleteExpenses = createOperation<unknown, string[]>({
  name: 'admin/expenses/bulkDelete',
  method: 'DELETE',
  path: '/admin/expenses/bulk',
  body: (ids) => ({ ids }),
  failure: 'Bulk delete failed',
  bodyMessage: true,
  result: (body) => body,
});

const expensesSlice = resourceStore<Expense>({
  name: 'expenses',
  fetch: fetchExpenses,
  actions: [createExpense, updateExpense, approveExpense, rejectExpense, deleteExpense, deleteExpenses],
  extra: { loading: true },
});
export const expensesReducer = expensesSlice.reducer;
