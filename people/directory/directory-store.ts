// The DomainStores of the HR directory: departments, the organisation
// chart, the document library and its categories, internal jobs with their
// applications, trainings, the HRMS dashboard, and the staff side's
// documents, job board and trainings.

import { createAsyncThunk, createSlice } from '@reduxjs/toolkit';
import { ApiTransport, ApiUpload } from '../../core/api/transport';
import { readList } from '../../core/api/envelope';
import { ApiErrorText } from '../../core/api/error-text';
import { addAction, addLoad } from '../../core/store/list-store';
import { resourceState, serviceText, type ResourceState } from '../../core/store/resource';
import { asList, asRecord, createOperation } from '../../core/store/operation';
import type {
  ApplicationStatus,
  Department,
  DocumentCategory,
  HrDocument,
  HrmsStats,
  InternalJob,
  JobApplication,
  OrgChartNode,
  Training,
  TrainingStatus,
  TrendDay,
  UpcomingEvent,
} from './types';

const byId = (_body: unknown, id: string) => id;

// Departments

export interface DepartmentBody {
  name: string;
  description?: string | null;
}

export const fetchDepartments = createOperation<Department[], void>({
  name: 'admin/departments/fetch',
  path: '/admin/departments',
  failure: 'Failed to load departments',
  result: asList<Department>(),
});
export const createDepartment = createOperation<Department, DepartmentBody>({
  name: 'admin/departments/create',
  method: 'POST',
  path: '/admin/departments',
  body: (b) => b,
  failure: 'Failed to create department',
  bodyMessage: true,
  result: asRecord<Department>(),
});
export const updateDepartment = createOperation<Department, { id: string; body: DepartmentBody }>({
  name: 'admin/departments/update',
  method: 'PATCH',
  path: ({ id }) => `/admin/departments/${id}`,
  body: ({ body }) => body,
  failure: 'Failed to update department',
  bodyMessage: true,
  result: asRecord<Department>(),
});
export const deleteDepartment = createOperation<string, string>({
  name: 'admin/departments/delete',
  method: 'DELETE',
  path: (id) => `/admin/departments/${id}`,
  failure: 'Failed to delete department',
  result: byId,
});

const departmentsSlice = createSlice({
  name: 'adminDepartments',
  initialState: resourceState<Department>(),
  reducers: {},
  extraReducers: (builder) => {
    addLoad<ResourceState<Department>, Department[]>(builder, fetchDepartments, (state, items) => {
      state.items = items;
    });
    for (const op of [createDepartment, updateDepartment, deleteDepartment]) addAction(builder, op);
  },
});
export const departmentsReducer = departmentsSlice.reducer;

// Organisation chart

export const fetchOrgChart = createOperation<OrgChartNode[], void>({
  name: 'admin/orgChart/fetch',
  path: '/admin/hrms/org-chart',
  failure: 'Failed to load organization chart',
  result: asList<OrgChartNode>(),
});

type OrgChartState = { nodes: OrgChartNode[]; loading: boolean; error: string | null };
const orgChartSlice = createSlice({
  name: 'orgChart',
  initialState: { nodes: [], loading: true, error: null } as OrgChartState,
  reducers: {},
  extraReducers: (builder) => {
    addLoad<OrgChartState, OrgChartNode[]>(builder, fetchOrgChart, (state, nodes) => {
      state.nodes = nodes;
    });
  },
});
export const orgChartReducer = orgChartSlice.reducer;

// Document library

export const fetchHrDocuments = createOperation<HrDocument[], void>({
  name: 'admin/hrDocuments/fetch',
  path: '/admin/hr-documents',
  failure: 'Failed to load documents',
  result: asList<HrDocument>(),
});

export interface UploadDocumentArg {
  file: File;
  title: string;
  description?: string;
  category: string;
  sharedWithId?: string;
}

/** Posts the file to "/upload", then the document with the stored file's address. */
export const uploadHrDocument = createAsyncThunk<HrDocument, UploadDocumentArg, { rejectValue: string }>(
  'admin/hrDocuments/upload',
  async ({ file, ...fields }, { rejectWithValue }) => {
    try {
      const uploaded = await ApiUpload('/upload', file);
      const answer: unknown = await uploaded.json().catch(() => undefined);
      if (!uploaded.ok) return rejectWithValue(serviceText(answer, 'Upload failed'));
      const data = (answer as { data?: { url?: string; key?: string } } | undefined)?.data;
      const fileUrl = data?.url || data?.key;
      if (!fileUrl) return rejectWithValue('Upload failed');
      const saved = await ApiTransport('/admin/hr-documents', { method: 'POST', body: JSON.stringify({ ...fields, fileUrl }) });
      const record: unknown = await saved.json().catch(() => undefined);
      if (!saved.ok) return rejectWithValue(ApiErrorText(record, 'Failed to save document'));
      return (record as { data: HrDocument }).data;
    } catch {
      return rejectWithValue('Upload failed. Please try again.');
    }
  },
);

export const deleteHrDocument = createOperation<string, string>({
  name: 'admin/hrDocuments/delete',
  method: 'DELETE',
  path: (id) => `/admin/hr-documents/${id}`,
  failure: 'Failed to delete document',
  result: byId,
});

/**
 * Opens a document's file in a new window: the file is fetched with the
 * session (it has no public address) and shown from a local object address.
 */
export async function openDocumentFile(doc: HrDocument): Promise<boolean> {
  const opened = window.open('', '_blank');
  try {
    const response = await ApiTransport(`/admin/hr-documents/${doc.id}/file`);
    if (!response.ok) throw new Error('refused');
    const url = URL.createObjectURL(await response.blob());
    if (opened) opened.location.href = url;
    else window.open(url, '_blank');
    window.setTimeout(() => URL.revokeObjectURL(url), 60_000);
    return true;
  } catch {
    opened?.close();
    return false;
  }
}

type DocumentsState = { items: HrDocument[]; loading: boolean; actionLoading: boolean; error: string | null };
const hrDocumentsSlice = createSlice({
  name: 'adminHRDocuments',
  initialState: { items: [], loading: true, actionLoading: false, error: null } as DocumentsState,
  reducers: {},
  extraReducers: (builder) => {
    addLoad<DocumentsState, HrDocument[]>(builder, fetchHrDocuments, (state, items) => {
      state.items = items;
    });
    addAction(builder, uploadHrDocument);
    addAction<DocumentsState, string>(builder, deleteHrDocument, (state, id) => {
      state.items = state.items.filter((d) => d.id !== id);
    });
  },
});
export const hrDocumentsReducer = hrDocumentsSlice.reducer;

export const fetchDocumentCategories = createOperation<DocumentCategory[], void>({
  name: 'admin/documentCategories/fetch',
  path: '/admin/document-categories',
  failure: 'Failed to load document categories',
  result: asList<DocumentCategory>(),
});
export const addDocumentCategory = createOperation<DocumentCategory, string>({
  name: 'admin/documentCategories/add',
  method: 'POST',
  path: '/admin/document-categories',
  body: (name) => ({ name }),
  failure: 'Failed to add category',
  result: asRecord<DocumentCategory>(),
});
export const deleteDocumentCategory = createOperation<string, string>({
  name: 'admin/documentCategories/delete',
  method: 'DELETE',
  path: (id) => `/admin/document-categories/${id}`,
  failure: 'Failed to delete category',
  result: byId,
});

const documentCategoriesSlice = createSlice({
  name: 'adminDocumentCategories',
  initialState: resourceState<DocumentCategory>(),
  reducers: {},
  extraReducers: (builder) => {
    addLoad<ResourceState<DocumentCategory>, DocumentCategory[]>(builder, fetchDocumentCategories, (state, items) => {
      state.items = items;
    });
    addAction<ResourceState<DocumentCategory>, DocumentCategory>(builder, addDocumentCategory, (state, c) => {
      state.items.push(c);
    });
    addAction<ResourceState<DocumentCategory>, string>(builder, deleteDocumentCategory, (state, id) => {
      state.items = state.items.filter((c) => c.id !== id);
    });
  },
});
export const documentCategoriesReducer = documentCategoriesSlice.reducer;

export const fetchCompanyDocuments = createAsyncThunk<{ docs: HrDocument[]; categories: DocumentCategory[] }, void, { rejectValue: string }>(
  'employee/documents/fetchAll',
  async (_arg, { rejectWithValue }) => {
    try {
      const [docs, categories] = await Promise.all([ApiTransport('/admin/hr-documents'), ApiTransport('/admin/document-categories')]);
      if (!docs.ok) return rejectWithValue('Failed to fetch documents');
      return {
        docs: readList<HrDocument>(await docs.json()),
        categories: categories.ok ? readList<DocumentCategory>(await categories.json()) : [],
      };
    } catch {
      return rejectWithValue('Failed to fetch documents');
    }
  },
);

type CompanyDocumentsState = { docs: HrDocument[]; categories: DocumentCategory[]; loading: boolean; error: string | null };
const companyDocumentsSlice = createSlice({
  name: 'employee/documents',
  initialState: { docs: [], categories: [], loading: false, error: null } as CompanyDocumentsState,
  reducers: {},
  extraReducers: (builder) => {
    addLoad<CompanyDocumentsState, { docs: HrDocument[]; categories: DocumentCategory[] }>(builder, fetchCompanyDocuments, (state, r) => {
      state.docs = r.docs;
      state.categories = r.categories;
    });
  },
});
export const companyDocumentsReducer = companyDocumentsSlice.reducer;

// Internal jobs

export interface JobBody {
  title: string;
  description: string;
  department?: string;
  requirements?: string;
  deadline?: string;
}

export const fetchInternalJobs = createOperation<InternalJob[], void>({
  name: 'admin/internalJobs/fetch',
  path: '/admin/internal-jobs',
  failure: 'Failed to load jobs',
  result: asList<InternalJob>(),
});
export const createInternalJob = createOperation<InternalJob, JobBody>({
  name: 'admin/internalJobs/create',
  method: 'POST',
  path: '/admin/internal-jobs',
  body: (b) => b,
  failure: 'Failed to post job',
  bodyMessage: true,
  result: asRecord<InternalJob>(),
});
export const closeInternalJob = createOperation<InternalJob, string>({
  name: 'admin/internalJobs/close',
  method: 'PATCH',
  path: (id) => `/admin/internal-jobs/${id}/close`,
  failure: 'Failed to close job',
  bodyMessage: true,
  result: asRecord<InternalJob>(),
});
export const deleteInternalJob = createOperation<string, string>({
  name: 'admin/internalJobs/delete',
  method: 'DELETE',
  path: (id) => `/admin/internal-jobs/${id}`,
  failure: 'Failed to delete job',
  bodyMessage: true,
  result: byId,
});
export const fetchApplications = createOperation<JobApplication[], string>({
  name: 'admin/internalJobs/fetchApplications',
  path: (id) => `/admin/internal-jobs/${id}/applications`,
  failure: 'Failed to load applications',
  result: asList<JobApplication>(),
});
export const updateApplicationStatus = createOperation<JobApplication, { applicationId: string; status: ApplicationStatus }>({
  name: 'admin/internalJobs/updateAppStatus',
  method: 'PATCH',
  path: ({ applicationId }) => `/admin/internal-jobs/applications/${applicationId}`,
  body: ({ status }) => ({ status }),
  failure: 'Failed to update application',
  bodyMessage: true,
  result: asRecord<JobApplication>(),
});

type InternalJobsState = {
  items: InternalJob[];
  loading: boolean;
  actionLoading: boolean;
  applications: JobApplication[];
  appsLoading: boolean;
  error: string | null;
};
const internalJobsSlice = createSlice({
  name: 'adminInternalJobs',
  initialState: { items: [], loading: true, actionLoading: false, applications: [], appsLoading: false, error: null } as InternalJobsState,
  reducers: {
    clearApplications: (state) => {
      state.applications = [];
    },
  },
  extraReducers: (builder) => {
    addLoad<InternalJobsState, InternalJob[]>(builder, fetchInternalJobs, (state, items) => {
      state.items = items;
    });
    addLoad<InternalJobsState, JobApplication[]>(
      builder,
      fetchApplications,
      (state, apps) => {
        state.applications = apps;
      },
      { flag: 'appsLoading' },
    );
    for (const op of [createInternalJob, closeInternalJob, deleteInternalJob]) addAction(builder, op);
    addAction<InternalJobsState, JobApplication>(builder, updateApplicationStatus, (state, app) => {
      const index = state.applications.findIndex((a) => a.id === app.id);
      if (index >= 0) state.applications[index] = app;
    });
  },
});
export const internalJobsReducer = internalJobsSlice.reducer;
export const { clearApplications } = internalJobsSlice.actions;

export const fetchJobBoard = createOperation<InternalJob[], void>({
  name: 'employee/jobBoard/fetchAll',
  path: '/admin/internal-jobs',
  failure: 'Failed to fetch jobs',
  result: (body) => asList<InternalJob>()(body, undefined).filter((j) => j.status === 'open'),
});
export const applyToJob = createOperation<string, { id: string; coverLetter?: string }>({
  name: 'employee/jobBoard/apply',
  method: 'POST',
  path: ({ id }) => `/admin/internal-jobs/${id}/apply`,
  body: ({ coverLetter }) => ({ coverLetter }),
  failure: 'Failed to submit application',
  bodyMessage: true,
  result: (_body, { id }) => id,
});

type JobBoardState = { jobs: InternalJob[]; appliedIds: string[]; loading: boolean; applying: boolean; error: string | null };
const jobBoardSlice = createSlice({
  name: 'employee/jobBoard',
  initialState: { jobs: [], appliedIds: [], loading: false, applying: false, error: null } as JobBoardState,
  reducers: {},
  extraReducers: (builder) => {
    addLoad<JobBoardState, InternalJob[]>(builder, fetchJobBoard, (state, jobs) => {
      state.jobs = jobs;
      for (const j of jobs) if (j.hasApplied && !state.appliedIds.includes(j.id)) state.appliedIds.push(j.id);
    });
    addAction<JobBoardState, string>(
      builder,
      applyToJob,
      (state, id) => {
        if (!state.appliedIds.includes(id)) state.appliedIds.push(id);
      },
      { flag: 'applying' },
    );
  },
});
export const jobBoardReducer = jobBoardSlice.reducer;

// Trainings

export interface TrainingBody {
  title: string;
  description?: string;
  trainerName?: string;
  scheduledDate?: string;
  location?: string;
  maxSeats?: number;
}

export const fetchTrainings = createOperation<Training[], void>({
  name: 'admin/trainings/fetch',
  path: '/admin/trainings',
  failure: 'Failed to load trainings',
  result: asList<Training>(),
});
export const createTraining = createOperation<Training, TrainingBody>({
  name: 'admin/trainings/create',
  method: 'POST',
  path: '/admin/trainings',
  body: (b) => b,
  failure: 'Failed to create training',
  result: asRecord<Training>(),
});
export const updateTrainingStatus = createOperation<Training, { id: string; status: TrainingStatus }>({
  name: 'admin/trainings/updateStatus',
  method: 'PATCH',
  path: ({ id }) => `/admin/trainings/${id}/status`,
  body: ({ status }) => ({ status }),
  failure: 'Failed to update training status',
  result: asRecord<Training>(),
});
export const deleteTraining = createOperation<string, string>({
  name: 'admin/trainings/delete',
  method: 'DELETE',
  path: (id) => `/admin/trainings/${id}`,
  failure: 'Failed to delete training',
  result: byId,
});

const trainingsSlice = createSlice({
  name: 'adminTrainings',
  initialState: resourceState<Training>(),
  reducers: {},
  extraReducers: (builder) => {
    addLoad<ResourceState<Training>, Training[]>(builder, fetchTrainings, (state, items) => {
      state.items = items;
    });
    addAction(builder, createTraining);
    addAction<ResourceState<Training>, Training>(builder, updateTrainingStatus, (state, t) => {
      const index = state.items.findIndex((x) => x.id === t.id);
      if (index >= 0) state.items[index] = t;
    });
    addAction<ResourceState<Training>, string>(builder, deleteTraining, (state, id) => {
      state.items = state.items.filter((t) => t.id !== id);
    });
  },
});
export const trainingsReducer = trainingsSlice.reducer;

export const fetchMyTrainings = createAsyncThunk<{ trainings: Training[]; enrolledIds: string[] }, void, { rejectValue: string }>(
  'employee/trainings/fetchAll',
  async (_arg, { rejectWithValue }) => {
    try {
      const [all, mine] = await Promise.all([ApiTransport('/admin/trainings'), ApiTransport('/admin/trainings/my-enrollments').catch(() => null)]);
      if (!all.ok) return rejectWithValue('Failed to fetch trainings');
      const trainings = readList<Training>(await all.json());
      let enrolledIds: string[] = [];
      if (mine?.ok) enrolledIds = readList<{ trainingId: string }>(await mine.json().catch(() => ({}))).map((e) => String(e.trainingId));
      return { trainings, enrolledIds };
    } catch {
      return rejectWithValue('Failed to fetch trainings');
    }
  },
);
export const enrollTraining = createOperation<string, string>({
  name: 'employee/trainings/enroll',
  method: 'POST',
  path: (id) => `/admin/trainings/${id}/enroll`,
  failure: 'Failed to enroll',
  bodyMessage: true,
  result: byId,
});
export const unenrollTraining = createOperation<string, string>({
  name: 'employee/trainings/unenroll',
  method: 'DELETE',
  path: (id) => `/admin/trainings/${id}/unenroll`,
  failure: 'Failed to unenroll',
  bodyMessage: true,
  result: byId,
});

export type MyTrainingsState = { trainings: Training[]; enrolledIds: string[]; loading: boolean; enrollingId: string | null; error: string | null };
const myTrainingsSlice = createSlice({
  name: 'employee/trainings',
  initialState: { trainings: [], enrolledIds: [], loading: false, enrollingId: null, error: null } as MyTrainingsState,
  reducers: {},
  extraReducers: (builder) => {
    addLoad<MyTrainingsState, { trainings: Training[]; enrolledIds: string[] }>(builder, fetchMyTrainings, (state, r) => {
      state.trainings = r.trainings;
      state.enrolledIds = r.enrolledIds;
    });
    for (const [op, delta] of [
      [enrollTraining, 1],
      [unenrollTraining, -1],
    ] as const) {
      builder
        .addCase(op.pending, (state, action) => {
          state.enrollingId = action.meta.arg;
        })
        .addCase(op.fulfilled, (state, action) => {
          state.enrollingId = null;
          const id = action.payload;
          state.enrolledIds = delta > 0 ? [...state.enrolledIds.filter((x) => x !== id), id] : state.enrolledIds.filter((x) => x !== id);
          const t = state.trainings.find((x) => x.id === id);
          if (t) t.enrolledCount = Math.max(0, t.enrolledCount + delta);
        })
        .addCase(op.rejected, (state) => {
          state.enrollingId = null;
        });
    }
  },
});
export const myTrainingsReducer = myTrainingsSlice.reducer;

/** Full: a seat limit above 0 reached, for a user who is not enrolled. */
export function isFull(t: Training, enrolled: boolean): boolean {
  return (t.maxSeats ?? 0) > 0 && t.enrolledCount >= (t.maxSeats ?? 0) && !enrolled;
}

// HRMS dashboard

export const fetchHrmsStats = createOperation<HrmsStats, void>({
  name: 'admin/hrmsDashboard/fetch',
  path: '/admin/hrms/dashboard',
  failure: 'Failed to load HRMS stats',
  result: asRecord<HrmsStats>(),
});
export const fetchHrmsTrend = createOperation<TrendDay[], void>({
  name: 'admin/hrmsDashboard/fetchTrend',
  path: '/admin/hrms/attendance-trend',
  failure: 'Failed to load attendance trend',
  result: asList<TrendDay>(),
});
export const fetchHrmsEvents = createOperation<UpcomingEvent[], void>({
  name: 'admin/hrmsDashboard/fetchEvents',
  path: '/admin/attendance/upcoming-events',
  failure: 'Failed to load upcoming events',
  result: asList<UpcomingEvent>(),
});

type HrmsDashboardState = { stats: HrmsStats | null; trend: TrendDay[]; events: UpcomingEvent[]; loading: boolean; error: string | null };
const hrmsDashboardSlice = createSlice({
  name: 'hrmsDashboard',
  initialState: { stats: null, trend: [], events: [], loading: true, error: null } as HrmsDashboardState,
  reducers: {},
  extraReducers: (builder) => {
    addLoad<HrmsDashboardState, HrmsStats>(builder, fetchHrmsStats, (state, stats) => {
      state.stats = stats;
    });
    builder.addCase(fetchHrmsTrend.fulfilled, (state, action) => {
      state.trend = action.payload;
    });
    builder.addCase(fetchHrmsEvents.fulfilled, (state, action) => {
      state.events = action.payload;
    });
  },
});
export const hrmsDashboardReducer = hrmsDashboardSlice.reducer;
