// The payroll DomainStores: "payroll" (runs, one run's slips, every slip,
// the staff list and the preview), "payslipTemplate", "adminSalaryAdvances",
// "adminFines" and the staff member's own "employee/payslips".

import { createSlice } from '@reduxjs/toolkit';
import { withQuery } from '../../core/api/query';
import { readRecord } from '../../core/api/envelope';
import { isRecord } from '../../core/storage/keys';
import { addAction, addLoad } from '../../core/store/list-store';
import { asList, createOperation } from '../../core/store/operation';
import { resourceOperations, resourceStore } from '../../core/store/resource';
import type { StaffOption } from '../attendance/staff-list';
import { DefaultPayslipTemplate, type Fine, type Payslip, type PayrollRun, type PayslipTemplate, type SalaryAdvance } from './types';

export interface PeriodRequest {
  periodType?: 'monthly' | 'weekly' | 'daily' | 'custom';
  month?: number;
  year?: number;
  periodStart?: string;
  periodEnd?: string;
  employeeId?: string;
  transportDeduction?: number;
}

export const fetchRuns = createOperation<PayrollRun[], void>({ name: 'admin/payroll/fetchRuns', path: '/admin/payroll/runs', failure: 'Failed to load payroll runs', result: asList<PayrollRun>() });

export const runPayroll = createOperation<unknown, PeriodRequest>({
  name: 'admin/payroll/run',
  method: 'POST',
  path: '/admin/payroll/run',
  body: (b) => b,
  failure: 'Failed to run payroll',
  bodyMessage: true,
  result: (b) => b,
});

export const previewPayslip = createOperation<Payslip, PeriodRequest>({
  name: 'admin/payroll/preview',
  method: 'POST',
  path: '/admin/payroll/preview',
  body: (b) => b,
  failure: 'Failed to preview payslip',
  bodyMessage: true,
  result: (body) => readRecord<Payslip>(body),
});

export const fetchAllSlips = createOperation<Payslip[], { employeeId?: string; from?: string; to?: string; search?: string }>({
  name: 'admin/payroll/fetchAllSlips',
  path: (f) => withQuery('/admin/payroll/slips', { employeeId: f.employeeId || undefined, from: f.from || undefined, to: f.to || undefined, search: f.search || undefined }),
  failure: 'Failed to load payslips',
  result: asList<Payslip>(),
});

export const deleteRun = createOperation<string, string>({ name: 'admin/payroll/deleteRun', method: 'DELETE', path: (id) => `/admin/payroll/runs/${id}`, failure: 'Failed to delete payroll run', result: (_b, id) => id });

export const fetchPayrollStaff = createOperation<StaffOption[], void>({
  name: 'admin/payroll/fetchStaff',
  path: '/admin/staff',
  failure: 'Failed to load staff',
  result: (body) =>
    asList<Record<string, unknown>>()(body, undefined).map((s) => ({
      id: String(s.id),
      fullName: String(s.fullName ?? ''),
      email: String(s.email ?? ''),
      employeeType: (s.employeeType as string | null | undefined) ?? null,
    })),
});

export const fetchRunSlips = createOperation<Payslip[], string>({ name: 'admin/payroll/fetchSlips', path: (id) => `/admin/payroll/runs/${id}/slips`, failure: 'Failed to load slips', result: asList<Payslip>() });

export interface SlipEdit {
  status: string;
  salaryDate: string | null;
  clearanceDate: string | null;
  notes: string | null;
  transportDeduction?: number;
}

export const updateSlip = createOperation<Payslip, { id: string; body: SlipEdit }>({
  name: 'admin/payroll/updateSlip',
  method: 'PATCH',
  path: ({ id }) => `/admin/payroll/slips/${id}`,
  body: ({ body }) => body,
  failure: 'Failed to update payslip',
  bodyMessage: true,
  result: (body) => readRecord<Payslip>(body),
});

interface PayrollState {
  runs: PayrollRun[];
  loading: boolean;
  actionLoading: boolean;
  staff: StaffOption[];
  staffLoading: boolean;
  slips: Payslip[];
  slipsLoading: boolean;
  allSlips: Payslip[];
  allSlipsLoading: boolean;
  preview: Payslip | null;
  previewLoading: boolean;
  previewError: string | null;
  error: string | null;
}

const payrollInitial: PayrollState = {
  runs: [],
  loading: true,
  actionLoading: false,
  staff: [],
  staffLoading: false,
  slips: [],
  slipsLoading: false,
  allSlips: [],
  allSlipsLoading: false,
  preview: null,
  previewLoading: false,
  previewError: null,
  error: null,
};

const payroll = createSlice({
  name: 'payroll',
  initialState: payrollInitial,
  reducers: {
    clearSlips(state) {
      state.slips = [];
    },
    clearPreview(state) {
      state.preview = null;
      state.previewError = null;
    },
  },
  extraReducers: (builder) => {
    addLoad<PayrollState, PayrollRun[]>(builder, fetchRuns, (s, runs) => void (s.runs = runs));
    addLoad<PayrollState, StaffOption[]>(builder, fetchPayrollStaff, (s, staff) => void (s.staff = staff), { flag: 'staffLoading' });
    addLoad<PayrollState, Payslip[]>(builder, fetchRunSlips, (s, slips) => void (s.slips = slips), { flag: 'slipsLoading' });
    addLoad<PayrollState, Payslip[]>(builder, fetchAllSlips, (s, slips) => void (s.allSlips = slips), { flag: 'allSlipsLoading' });
    builder
      .addCase(previewPayslip.pending, (s) => {
        s.previewLoading = true;
        s.previewError = null;
      })
      .addCase(previewPayslip.fulfilled, (s, a) => {
        s.previewLoading = false;
        s.preview = a.payload;
      })
      .addCase(previewPayslip.rejected, (s, a) => {
        s.previewLoading = false;
        s.previewError = a.payload ?? 'Failed to preview payslip';
      });
    for (const op of [runPayroll, deleteRun]) addAction<PayrollState, unknown>(builder, op);
    addAction<PayrollState, Payslip>(builder, updateSlip, (s, slip) => {
      s.slips = s.slips.map((x) => (x.id === slip.id ? slip : x));
      s.allSlips = s.allSlips.map((x) => (x.id === slip.id ? slip : x));
    });
  },
});

export const { clearSlips, clearPreview } = payroll.actions;
export const payrollReducer = payroll.reducer;

// Payslip template.

const overlay = (body: unknown, fallback?: Partial<PayslipTemplate>): PayslipTemplate => {
  const data = isRecord(body) && isRecord(body.data) ? body.data : {};
  const config = isRecord(data.config) ? (data.config as Partial<PayslipTemplate>) : (fallback ?? {});
  return { ...DefaultPayslipTemplate, ...config };
};

export const fetchPayslipTemplate = createOperation<PayslipTemplate, void>({ name: 'payslipTemplate/fetch', path: '/admin/payslip-template', failure: 'Failed to load template', result: (b) => overlay(b) });

export const savePayslipTemplate = createOperation<PayslipTemplate, PayslipTemplate>({
  name: 'payslipTemplate/save',
  method: 'PUT',
  path: '/admin/payslip-template',
  body: (config) => ({ config }),
  failure: 'Failed to save template',
  bodyMessage: true,
  result: (b, sent) => overlay(b, sent),
});

const template = createSlice({
  name: 'payslipTemplate',
  initialState: { config: DefaultPayslipTemplate, loading: false, saving: false },
  reducers: {},
  extraReducers: (builder) => {
    builder
      .addCase(fetchPayslipTemplate.pending, (s) => void (s.loading = true))
      .addCase(fetchPayslipTemplate.fulfilled, (s, a) => {
        s.loading = false;
        s.config = a.payload;
      })
      .addCase(fetchPayslipTemplate.rejected, (s) => void (s.loading = false))
      .addCase(savePayslipTemplate.pending, (s) => void (s.saving = true))
      .addCase(savePayslipTemplate.fulfilled, (s, a) => {
        s.saving = false;
        s.config = a.payload;
      })
      .addCase(savePayslipTemplate.rejected, (s) => void (s.saving = false));
  },
});

export const payslipTemplateReducer = template.reducer;

// Advances and fines.

export interface AdvanceBody {
  employeeId: string;
  amount: number;
  advanceDate: string;
  repaymentMode: 'one_time' | 'installments';
  installmentAmount?: number;
  notes?: string;
  status?: string;
}

const advanceOps = resourceOperations<SalaryAdvance, AdvanceBody>(
  'salaryAdvances',
  'salary-advances',
  { fetch: 'Failed to load salary advances', create: 'Failed to add salary advance', update: 'Failed to update salary advance', delete: 'Failed to delete salary advance' },
  true,
);
export const fetchAdvances = advanceOps.fetch;
export const createAdvance = advanceOps.create;
export const updateAdvance = advanceOps.update;
export const deleteAdvance = advanceOps.remove;
export const salaryAdvancesReducer = resourceStore<SalaryAdvance>({ name: 'adminSalaryAdvances', fetch: fetchAdvances, actions: [createAdvance, updateAdvance, deleteAdvance] }).reducer;

export interface FineBody {
  employeeId: string;
  amount: number;
  fineDate: string;
  reason: string;
  deductionMethod: 'salary' | 'manual';
}

const fineOps = resourceOperations<Fine, FineBody>(
  'fines',
  'fines',
  { fetch: 'Failed to load fines', create: 'Failed to add fine', update: 'Failed to update fine', delete: 'Failed to delete fine' },
  true,
);
export const fetchFines = fineOps.fetch;
export const createFine = fineOps.create;
export const updateFine = fineOps.update;
export const deleteFine = fineOps.remove;
export const finesReducer = resourceStore<Fine>({ name: 'adminFines', fetch: fetchFines, actions: [createFine, updateFine, deleteFine] }).reducer;

// The staff member's own slips.

export const fetchMySlips = createOperation<Payslip[], { month: string; year: string }>({
  name: 'employee/payslips/fetchAll',
  path: ({ month, year }) => withQuery('/admin/payroll/my-slips', { month: month === 'all' ? undefined : month, year: year === 'all' ? undefined : year }),
  failure: 'Failed to fetch payslips',
  result: asList<Payslip>(),
});

const mine = createSlice({
  name: 'employee/payslips',
  initialState: { slips: [] as Payslip[], loading: false, error: null as string | null },
  reducers: {},
  extraReducers: (builder) => addLoad(builder, fetchMySlips, (s, slips: Payslip[]) => void (s.slips = slips)),
});

export const myPayslipsReducer = mine.reducer;
