// The DomainStores "projects" (the list, the open project's P&L, its board
// and milestones) and "projectMarketplaces", with one named operation per
// request. Changes reject with the service's message when it sends one, so
// a refusal is shown as it is.

import { createSlice } from '@reduxjs/toolkit';
import { withQuery } from '../../core/api/query';
import { isRecord } from '../../core/storage/keys';
import { addAction, addLoad, type AnyOperation } from '../../core/store/list-store';
import { asList, createOperation } from '../../core/store/operation';
import { resourceOperations, resourceStore } from '../../core/store/resource';
import type { KanbanColumn, Marketplace, Milestone, Project, ProjectPL } from './types';

export interface ProjectBody {
  name: string;
  description?: string;
  status?: string;
  startDate?: string;
  endDate?: string;
  estimatedBudget?: number;
  projectClientId?: string;
  marketplace?: string;
  accountCode?: string;
  monthlyRevenuePlan?: number;
  monthlyProfitPlan?: number;
  serviceCharge?: number;
  incomeMode?: string;
  isMilestone?: boolean;
  category: string;
  assigneeIds: string[];
}

const data = (body: unknown) => (isRecord(body) ? body.data : null);
const change = <Arg>(name: string, method: string, path: (arg: Arg) => string, body: ((arg: Arg) => unknown) | undefined, failure: string) =>
  createOperation<unknown, Arg>({ name, method, path, body, failure, bodyMessage: true, result: (b) => data(b) });

export const fetchProjects = createOperation<Project[], { startDate?: string; endDate?: string } | void>({
  name: 'admin/projects/fetch',
  path: (range) => withQuery('/admin/projects', { startDate: range?.startDate || undefined, endDate: range?.endDate || undefined }),
  failure: 'Failed to load',
  result: asList<Project>(),
});
export const createProject = change<ProjectBody>('admin/projects/create', 'POST', () => '/admin/projects', (b) => b, 'Failed to create');
export const updateProject = change<{ id: string; body: ProjectBody }>('admin/projects/update', 'PATCH', ({ id }) => `/admin/projects/${encodeURIComponent(id)}`, ({ body }) => body, 'Failed to update');
export const deleteProject = change<string>('admin/projects/delete', 'DELETE', (id) => `/admin/projects/${encodeURIComponent(id)}`, undefined, 'Failed to delete');

export const fetchPL = createOperation<ProjectPL, { id: string; groupBy?: string; startDate?: string | null; endDate?: string | null }>({
  name: 'admin/projects/fetchPL',
  path: ({ id, groupBy, startDate, endDate }) => withQuery(`/admin/projects/${encodeURIComponent(id)}/pl`, { groupBy: groupBy || 'monthly', startDate, endDate }),
  failure: 'Failed to load P&L',
  result: (b) => data(b) as ProjectPL,
});

export const fetchKanban = createOperation<KanbanColumn[], string>({
  name: 'admin/projects/fetchKanban',
  path: (id) => `/admin/projects/${encodeURIComponent(id)}/kanban`,
  failure: 'Failed to load',
  result: asList<KanbanColumn>(),
});
type ColumnArg = { projectId: string; columnId?: string; name?: string };
export const createColumn = change<ColumnArg>('admin/projects/createColumn', 'POST', (a) => `/admin/projects/${encodeURIComponent(a.projectId)}/columns`, (a) => ({ name: a.name }), 'Failed to create');
export const updateColumn = change<ColumnArg>('admin/projects/updateColumn', 'PATCH', (a) => `/admin/projects/${encodeURIComponent(a.projectId)}/columns/${encodeURIComponent(a.columnId ?? '')}`, (a) => ({ name: a.name }), 'Failed to update');
export const deleteColumn = change<ColumnArg>('admin/projects/deleteColumn', 'DELETE', (a) => `/admin/projects/${encodeURIComponent(a.projectId)}/columns/${encodeURIComponent(a.columnId ?? '')}`, undefined, 'Failed to delete');

export interface TaskBody {
  columnId?: string;
  title?: string;
  description?: string;
  priority?: string;
  dueDate?: string;
  assignedToId?: string | null;
  position?: number;
}
type TaskArg = { projectId: string; taskId?: string; body?: TaskBody };
export const createKanbanTask = change<TaskArg>('admin/projects/createKanbanTask', 'POST', (a) => `/admin/projects/${encodeURIComponent(a.projectId)}/kanban/tasks`, (a) => a.body, 'Failed to create');
export const updateKanbanTask = change<TaskArg>('admin/projects/updateKanbanTask', 'PATCH', (a) => `/admin/projects/${encodeURIComponent(a.projectId)}/kanban/tasks/${encodeURIComponent(a.taskId ?? '')}`, (a) => a.body, 'Failed to update');
export const deleteKanbanTask = change<TaskArg>('admin/projects/deleteKanbanTask', 'DELETE', (a) => `/admin/projects/${encodeURIComponent(a.projectId)}/kanban/tasks/${encodeURIComponent(a.taskId ?? '')}`, undefined, 'Failed to delete');

/** The entry tables of a project. */
export type EntryKind = 'Income' | 'CallCenterEntry' | 'CategoryEntry' | 'Expense' | 'Milestone';
type EntryArg = { projectId: string; id?: string; body?: Record<string, unknown> };
const entryBase: Readonly<Record<EntryKind, (projectId: string) => string>> = {
  Income: (p) => `/admin/projects/${encodeURIComponent(p)}/incomes`,
  CallCenterEntry: (p) => `/admin/projects/${encodeURIComponent(p)}/call-center-entries`,
  CategoryEntry: (p) => `/admin/projects/${encodeURIComponent(p)}/category-entries`,
  Expense: (p) => `/admin/projects/${encodeURIComponent(p)}/expenses`,
  Milestone: (p) => `/admin/projects/${encodeURIComponent(p)}/milestones`,
};

function entryOperations(kind: EntryKind) {
  const base = (a: EntryArg) => entryBase[kind](a.projectId);
  return {
    create: change<EntryArg>(`admin/projects/create${kind}`, 'POST', base, (a) => a.body, 'Failed to create'),
    update: change<EntryArg>(`admin/projects/update${kind}`, 'PATCH', (a) => `${base(a)}/${encodeURIComponent(a.id ?? '')}`, (a) => a.body, 'Failed to update'),
    remove: change<EntryArg>(`admin/projects/delete${kind}`, 'DELETE', (a) => `${base(a)}/${encodeURIComponent(a.id ?? '')}`, undefined, 'Failed to delete'),
  };
}
export const entryOps = {
  Income: entryOperations('Income'),
  CallCenterEntry: entryOperations('CallCenterEntry'),
  CategoryEntry: entryOperations('CategoryEntry'),
  Expense: entryOperations('Expense'),
  Milestone: entryOperations('Milestone'),
};

export interface ImportAnswer {
  imported: number;
  errors: { row: number; field: string; message: string }[];
}
const bulk = (name: string, path: (projectId: string) => string) =>
  createOperation<ImportAnswer, { projectId: string; entries: Record<string, unknown>[]; filename?: string }>({
    name,
    method: 'POST',
    path: (a) => path(a.projectId),
    body: (a) => (a.filename ? { entries: a.entries, filename: a.filename } : { entries: a.entries }),
    failure: 'Failed to import',
    bodyMessage: true,
    result: (b) => (data(b) as ImportAnswer) ?? { imported: 0, errors: [] },
  });
export const bulkImportIncomes = bulk('admin/projects/bulkImportIncomes', (p) => `/admin/projects/${encodeURIComponent(p)}/incomes/bulk`);
export const bulkImportCallCenterEntries = bulk('admin/projects/bulkImportCallCenterEntries', (p) => `/admin/projects/${encodeURIComponent(p)}/call-center-entries/bulk`);
export const bulkImportCategoryEntries = bulk('admin/projects/bulkImportCategoryEntries', (p) => `/admin/projects/${encodeURIComponent(p)}/category-entries/bulk`);
export const deleteIncomes = change<{ projectId: string; ids: string[] }>('admin/projects/bulkDeleteIncomes', 'DELETE', (a) => `/admin/projects/${encodeURIComponent(a.projectId)}/incomes/bulk`, (a) => ({ ids: a.ids }), 'Bulk delete failed');

export const fetchMilestones = createOperation<Milestone[], string>({
  name: 'admin/projects/fetchMilestones',
  path: (id) => `/admin/projects/${encodeURIComponent(id)}/milestones`,
  failure: 'Failed to load',
  result: asList<Milestone>(),
});

export interface ProjectsState {
  items: Project[];
  pl: ProjectPL | null;
  kanban: KanbanColumn[] | null;
  milestones: Milestone[] | null;
  loading: boolean;
  plLoading: boolean;
  kanbanLoading: boolean;
  milestonesLoading: boolean;
  actionLoading: boolean;
  error: string | null;
}

const initial: ProjectsState = {
  items: [],
  pl: null,
  kanban: null,
  milestones: null,
  loading: true,
  plLoading: false,
  kanbanLoading: false,
  milestonesLoading: false,
  actionLoading: false,
  error: null,
};

const changes: AnyOperation[] = [
  createProject, updateProject, deleteProject, createColumn, updateColumn, deleteColumn, createKanbanTask, updateKanbanTask, deleteKanbanTask,
  bulkImportIncomes, bulkImportCallCenterEntries, bulkImportCategoryEntries, deleteIncomes,
  ...Object.values(entryOps).flatMap((o) => [o.create, o.update, o.remove]),
];

const slice = createSlice({
  name: 'projects',
  initialState: initial,
  reducers: {},
  extraReducers: (builder) => {
    addLoad<ProjectsState, Project[]>(builder, fetchProjects, (s, items) => void (s.items = items));
    addLoad<ProjectsState, ProjectPL>(builder, fetchPL, (s, pl) => void (s.pl = pl), { flag: 'plLoading' });
    addLoad<ProjectsState, KanbanColumn[]>(builder, fetchKanban, (s, k) => void (s.kanban = k), { flag: 'kanbanLoading' });
    addLoad<ProjectsState, Milestone[]>(builder, fetchMilestones, (s, m) => void (s.milestones = m), { flag: 'milestonesLoading' });
    for (const op of changes) addAction<ProjectsState, unknown>(builder, op);
  },
});
export const projectsReducer = slice.reducer;

// Marketplaces

export interface MarketplaceBody {
  name: string;
  description?: string | null;
  color: string;
}
export const marketplaceOperations = resourceOperations<Marketplace, MarketplaceBody>(
  'projectMarketplaces',
  'project-marketplaces',
  { fetch: 'Failed to load', create: 'Failed to create', update: 'Failed to update', delete: 'Failed to delete' },
  true,
);
const marketplaces = resourceStore<Marketplace>({
  name: 'projectMarketplaces',
  fetch: marketplaceOperations.fetch,
  actions: [marketplaceOperations.create, marketplaceOperations.update, marketplaceOperations.remove],
  extra: { loading: true },
});
export const projectMarketplacesReducer = marketplaces.reducer;
