// The "admin/claims" and "admin/claimCategories" DomainStores: a page of
// expense claims with the counts by status and the approved total, and the
// claim categories with their default amounts.

import { createSlice } from '@reduxjs/toolkit';
import { toNumber } from '../../core/api/envelope';
import { withQuery } from '../../core/api/query';
import { isRecord } from '../../core/storage/keys';
import { addAction, addLoad } from '../../core/store/list-store';
import { resourceState, type ResourceState } from '../../core/store/resource';
import { asList, asRecord, createOperation } from '../../core/store/operation';
import type { Claim, ClaimCategory, ClaimStatus, StatusCounts } from './types';

export const ClaimsPageSize = 10;

export interface ClaimsPage {
  items: Claim[];
  total: number;
  statusCounts: StatusCounts;
  approvedAmount: number;
}

const zeroCounts = (): StatusCounts => ({ Pending: 0, Approved: 0, Rejected: 0 });

export function readClaimsPage(body: unknown): ClaimsPage {
  const record = isRecord(body) ? body : {};
  const counts = isRecord(record.statusCounts) ? record.statusCounts : {};
  const statusCounts = zeroCounts();
  for (const key of Object.keys(statusCounts) as ClaimStatus[]) statusCounts[key] = toNumber(counts[key]) ?? 0;
  return {
    items: Array.isArray(record.data) ? (record.data as Claim[]) : [],
    total: toNumber(record.total) ?? 0,
    statusCounts,
    approvedAmount: toNumber(record.approvedAmount) ?? 0,
  };
}

export interface ClaimsQuery {
  status?: ClaimStatus;
  page: number;
  /** Only the caller's own claims (the staff portal). */
  mine?: boolean;
}

export const fetchClaims = createOperation<ClaimsPage, ClaimsQuery>({
  name: 'admin/claims/fetch',
  path: ({ status, page, mine }) => withQuery('/admin/claims', { status, page, limit: ClaimsPageSize, mine: mine ? 'true' : undefined }),
  failure: 'Failed to load claims',
  result: readClaimsPage,
});

export interface ClaimBody {
  title: string;
  description?: string;
  amount: number;
  receiptUrl?: string;
}

export const submitClaim = createOperation<Claim, ClaimBody>({
  name: 'admin/claims/submit',
  method: 'POST',
  path: '/admin/claims',
  body: (body) => body,
  failure: 'Failed to submit claim',
  bodyMessage: true,
  result: asRecord<Claim>(),
});

export const reviewClaim = createOperation<Claim, { id: string; decision: 'approve' | 'reject'; adminNotes?: string }>({
  name: 'admin/claims/review',
  method: 'PATCH',
  path: ({ id, decision }) => (decision === 'approve' ? `/admin/claims/${id}/approve` : `/admin/claims/${id}/reject`),
  body: ({ adminNotes }) => ({ adminNotes }),
  failure: 'Failed to review claim',
  bodyMessage: true,
  result: asRecord<Claim>(),
});

export interface ClaimsState extends ClaimsPage {
  loading: boolean;
  actionLoading: boolean;
  error: string | null;
}

const initialClaims: ClaimsState = { items: [], total: 0, statusCounts: zeroCounts(), approvedAmount: 0, loading: false, actionLoading: false, error: null };

const claimsSlice = createSlice({
  name: 'admin/claims',
  initialState: initialClaims,
  reducers: {},
  extraReducers: (builder) => {
    addLoad<ClaimsState, ClaimsPage>(builder, fetchClaims, (state, page) => {
      Object.assign(state, page);
    });
    addAction(builder, submitClaim);
    addAction(builder, reviewClaim);
  },
});

export const claimsReducer = claimsSlice.reducer;

export interface ClaimCategoryBody {
  name: string;
  description?: string;
  amount: number;
}

export const fetchClaimCategories = createOperation<ClaimCategory[], void>({
  name: 'admin/claimCategories/fetch',
  path: '/admin/claim-categories',
  failure: 'Failed to load claim categories',
  result: asList<ClaimCategory>(),
});

export const addClaimCategory = createOperation<ClaimCategory, ClaimCategoryBody>({
  name: 'admin/claimCategories/add',
  method: 'POST',
  path: '/admin/claim-categories',
  body: (body) => body,
  failure: 'Failed to add claim category',
  result: asRecord<ClaimCategory>(),
});

export const deleteClaimCategory = createOperation<string, string>({
  name: 'admin/claimCategories/delete',
  method: 'DELETE',
  path: (id) => `/admin/claim-categories/${id}`,
  failure: 'Failed to delete claim category',
  result: (_body, id) => id,
});

const categoriesSlice = createSlice({
  name: 'admin/claimCategories',
  initialState: resourceState<ClaimCategory>(),
  reducers: {},
  extraReducers: (builder) => {
    addLoad<ResourceState<ClaimCategory>, ClaimCategory[]>(builder, fetchClaimCategories, (state, items) => {
      state.items = items;
    });
    addAction<ResourceState<ClaimCategory>, ClaimCategory>(builder, addClaimCategory, (state, record) => {
      if (record) state.items.push(record);
    });
    addAction<ResourceState<ClaimCategory>, string>(builder, deleteClaimCategory, (state, id) => {
      state.items = state.items.filter((c) => c.id !== id);
    });
  },
});

export const claimCategoriesReducer = categoriesSlice.reducer;
