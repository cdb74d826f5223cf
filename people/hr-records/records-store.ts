// The DomainStores of announcements ("admin/announcements"), tasks
// ("adminTasks" and the staff side's "employee/tasks") and reviews
// ("admin/reviews" and "employee/reviews"), with the staff list the task
// and review dialogs pick from.

import { createSlice } from '@reduxjs/toolkit';
import { addAction, addLoad } from '../../core/store/list-store';
import { resourceState, serviceText, type ResourceState } from '../../core/store/resource';
import { asList, asRecord, createOperation } from '../../core/store/operation';
import type { Announcement, HrTask, PerformanceReview, StaffOption, TaskPriority, TaskStatus } from './types';

// Announcements

export const fetchAnnouncements = createOperation<Announcement[], void>({
  name: 'admin/announcements/fetchAll',
  path: '/admin/announcements',
  failure: 'Failed to load announcements',
  result: asList<Announcement>(),
});

export const createAnnouncement = createOperation<Announcement, { title: string; content: string }>({
  name: 'admin/announcements/create',
  method: 'POST',
  path: '/admin/announcements',
  body: (body) => body,
  failure: 'Failed to create announcement',
  bodyMessage: serviceText,
  result: asRecord<Announcement>(),
});

export const deleteAnnouncement = createOperation<string, string>({
  name: 'admin/announcements/delete',
  method: 'DELETE',
  path: (id) => `/admin/announcements/${id}`,
  failure: 'Failed to delete announcement',
  result: (_body, id) => id,
});

const announcementsSlice = createSlice({
  name: 'admin/announcements',
  initialState: resourceState<Announcement>(),
  reducers: {},
  extraReducers: (builder) => {
    addLoad<ResourceState<Announcement>, Announcement[]>(builder, fetchAnnouncements, (state, items) => {
      state.items = items;
    });
    addAction<ResourceState<Announcement>, Announcement>(builder, createAnnouncement, (state, record) => {
      if (record) state.items.unshift(record);
    });
    addAction<ResourceState<Announcement>, string>(builder, deleteAnnouncement, (state, id) => {
      state.items = state.items.filter((a) => a.id !== id);
    });
  },
});

export const announcementsReducer = announcementsSlice.reducer;

// Staff for the pickers

const staffOptions = (body: unknown): StaffOption[] =>
  asList<{ id: string | number; name?: string; fullName?: string }>()(body, undefined).map((s) => ({
    id: String(s.id),
    name: s.name ?? s.fullName ?? '',
  }));

export const fetchTaskStaff = createOperation<StaffOption[], void>({
  name: 'admin/tasks/fetchStaff',
  path: '/admin/staff',
  failure: 'Failed to load staff',
  result: staffOptions,
});

export const fetchReviewStaff = createOperation<StaffOption[], void>({
  name: 'admin/reviews/fetchStaff',
  path: '/admin/staff',
  failure: 'Failed to load staff',
  result: staffOptions,
});

// Tasks

export interface TaskBody {
  title: string;
  description?: string;
  dueDate?: string;
  priority: TaskPriority;
  assignedToId?: string;
}

export const fetchTasks = createOperation<HrTask[], void>({
  name: 'admin/tasks/fetch',
  path: '/admin/tasks',
  failure: 'Failed to load tasks',
  result: asList<HrTask>(),
});

export const createTask = createOperation<HrTask, TaskBody>({
  name: 'admin/tasks/create',
  method: 'POST',
  path: '/admin/tasks',
  body: (body) => body,
  failure: 'Failed to create task',
  bodyMessage: true,
  result: asRecord<HrTask>(),
});

const statusChange = (name: string) =>
  createOperation<HrTask, { id: string; status: TaskStatus }>({
    name,
    method: 'PATCH',
    path: ({ id }) => `/admin/tasks/${id}/status`,
    body: ({ status }) => ({ status }),
    failure: 'Failed to update task status',
    bodyMessage: true,
    result: asRecord<HrTask>(),
  });

export const updateTaskStatus = statusChange('admin/tasks/updateStatus');
export const updateMyTaskStatus = statusChange('employee/tasks/updateStatus');

export const deleteTask = createOperation<string, string>({
  name: 'admin/tasks/delete',
  method: 'DELETE',
  path: (id) => `/admin/tasks/${id}`,
  failure: 'Failed to delete task',
  result: (_body, id) => id,
});

export const fetchMyTasks = createOperation<HrTask[], void>({
  name: 'employee/tasks/fetchAll',
  path: '/admin/tasks?mine=true',
  failure: 'Failed to fetch tasks',
  result: asList<HrTask>(),
});

type AdminTasksState = ResourceState<HrTask> & { staffList: StaffOption[] };

const adminTasksSlice = createSlice({
  name: 'adminTasks',
  initialState: { ...resourceState<HrTask>(), loading: true, staffList: [] } as AdminTasksState,
  reducers: {},
  extraReducers: (builder) => {
    addLoad<AdminTasksState, HrTask[]>(builder, fetchTasks, (state, items) => {
      state.items = items;
    });
    builder.addCase(fetchTaskStaff.fulfilled, (state, action) => {
      state.staffList = action.payload;
    });
    for (const op of [createTask, updateTaskStatus, deleteTask]) addAction<AdminTasksState, unknown>(builder, op);
  },
});

export const adminTasksReducer = adminTasksSlice.reducer;

type MyTasksState = { tasks: HrTask[]; loading: boolean; actionLoading: boolean; error: string | null };

const myTasksSlice = createSlice({
  name: 'employee/tasks',
  initialState: { tasks: [], loading: false, actionLoading: false, error: null } as MyTasksState,
  reducers: {},
  extraReducers: (builder) => {
    addLoad<MyTasksState, HrTask[]>(builder, fetchMyTasks, (state, tasks) => {
      state.tasks = tasks;
    });
    addAction<MyTasksState, HrTask>(builder, updateMyTaskStatus, (state, task) => {
      const index = state.tasks.findIndex((t) => t.id === task.id);
      if (index >= 0) state.tasks[index] = task;
    });
  },
});

export const myTasksReducer = myTasksSlice.reducer;

// Reviews

export interface ReviewBody {
  employeeId?: string;
  reviewYear: number;
  rating?: number;
  comments?: string;
  goals?: string;
}

export const fetchReviews = createOperation<PerformanceReview[], void>({
  name: 'admin/reviews/fetchAll',
  path: '/admin/reviews',
  failure: 'Failed to load reviews',
  result: asList<PerformanceReview>(),
});

export const createReview = createOperation<PerformanceReview, ReviewBody>({
  name: 'admin/reviews/create',
  method: 'POST',
  path: '/admin/reviews',
  body: (body) => body,
  failure: 'Failed to create review',
  bodyMessage: true,
  result: asRecord<PerformanceReview>(),
});

export const updateReview = createOperation<PerformanceReview, { id: string; body: Omit<ReviewBody, 'employeeId' | 'rating'> & { rating: number | null } }>({
  name: 'admin/reviews/update',
  method: 'PATCH',
  path: ({ id }) => `/admin/reviews/${id}`,
  body: ({ body }) => body,
  failure: 'Failed to update review',
  bodyMessage: true,
  result: asRecord<PerformanceReview>(),
});

export const deleteReview = createOperation<string, string>({
  name: 'admin/reviews/delete',
  method: 'DELETE',
  path: (id) => `/admin/reviews/${id}`,
  failure: 'Failed to delete review',
  result: (_body, id) => id,
});

export const fetchMyReviews = createOperation<PerformanceReview[], void>({
  name: 'employee/reviews/fetchAll',
  path: '/admin/reviews?mine=true',
  failure: 'Failed to fetch reviews',
  result: asList<PerformanceReview>(),
});

export const acknowledgeReview = createOperation<PerformanceReview, string>({
  name: 'employee/reviews/acknowledge',
  method: 'PATCH',
  path: (id) => `/admin/reviews/${id}/acknowledge`,
  failure: 'Failed to acknowledge review',
  bodyMessage: true,
  result: asRecord<PerformanceReview>(),
});

type ReviewsState = {
  reviews: PerformanceReview[];
  staffList: StaffOption[];
  loading: boolean;
  staffLoading: boolean;
  actionLoading: boolean;
  error: string | null;
};

const reviewsSlice = createSlice({
  name: 'admin/reviews',
  initialState: { reviews: [], staffList: [], loading: false, staffLoading: false, actionLoading: false, error: null } as ReviewsState,
  reducers: {},
  extraReducers: (builder) => {
    addLoad<ReviewsState, PerformanceReview[]>(builder, fetchReviews, (state, reviews) => {
      state.reviews = reviews;
    });
    builder
      .addCase(fetchReviewStaff.pending, (state) => {
        state.staffLoading = true;
      })
      .addCase(fetchReviewStaff.fulfilled, (state, action) => {
        state.staffLoading = false;
        state.staffList = action.payload;
      })
      .addCase(fetchReviewStaff.rejected, (state) => {
        state.staffLoading = false;
      });
    addAction<ReviewsState, PerformanceReview>(builder, createReview, (state, review) => {
      state.reviews.unshift(review);
    });
    addAction<ReviewsState, PerformanceReview>(builder, updateReview, (state, review) => {
      const index = state.reviews.findIndex((r) => r.id === review.id);
      if (index >= 0) state.reviews[index] = review;
    });
    addAction<ReviewsState, string>(builder, deleteReview, (state, id) => {
      state.reviews = state.reviews.filter((r) => r.id !== id);
    });
  },
});

export const reviewsReducer = reviewsSlice.reducer;

type MyReviewsState = { reviews: PerformanceReview[]; loading: boolean; error: string | null };

const myReviewsSlice = createSlice({
  name: 'employee/reviews',
  initialState: { reviews: [], loading: false, error: null } as MyReviewsState,
  reducers: {},
  extraReducers: (builder) => {
    addLoad<MyReviewsState, PerformanceReview[]>(builder, fetchMyReviews, (state, reviews) => {
      state.reviews = reviews;
    });
    builder.addCase(acknowledgeReview.fulfilled, (state, action) => {
      const index = state.reviews.findIndex((r) => r.id === action.payload.id);
      if (index >= 0) state.reviews[index] = action.payload;
    });
  },
});

export const myReviewsReducer = myReviewsSlice.reducer;
