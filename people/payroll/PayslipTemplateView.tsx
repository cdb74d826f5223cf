// PayslipTemplateView ("/admin/payslip-template"): the style, colour, font
// size, business details and footer of printed payslips, with a live
// preview of a sample slip.

import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { ArrowLeft } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { permits } from '../../core/portals/permission-codes';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { fieldClass, FormField, labelClass, outlineButton, primaryButton } from '../../core/widgets/Modal';
import { fetchPayslipTemplate, savePayslipTemplate } from './payroll-store';
import { periodLabel } from './payslip-document';
import { DefaultPayslipTemplate, type Payslip, type PayslipTemplate } from './types';
import { usePayslipDocument } from './usePayslipPrint';

/** The fixed sample slip of the preview, for the current month. */
export function sampleSlip(now: Date = new Date()): Payslip {
  return {
    id: 'sample',
    employee: { id: 'sample', name: 'Jane Doe', email: 'jane.doe@example.com', employeeId: 'EMP-001' },
    month: now.getMonth() + 1,
    year: now.getFullYear(),
    periodType: 'monthly',
    periodStart: null,
    periodEnd: null,
    workingDays: 22,
    baseSalary: 100000,
    claimsTotal: 2000,
    commissionTotal: 0,
    salesKpiActualAmount: 0,
    salesKpiActualCount: 0,
    salesKpiTargetAchieved: false,
    salesKpiCommissionAmount: 0,
    salesKpiIncentiveAmount: 0,
    attendanceIncentiveAmount: 0,
    attendanceIncentiveDeductionAttributed: 0,
    attendanceIncentiveBasicSalarySpillover: 0,
    lateDeduction: 1500,
    halfDayDeduction: 5000,
    breakDeduction: 500,
    fineDeduction: 1000,
    advanceDeduction: 500,
    transportDeduction: 0,
    deductions: 8500,
    advancePendingBalance: 0,
    netPay: 95000,
    status: 'Preview',
    salaryDate: null,
    clearanceDate: null,
    notes: null,
  };
}

export default function PayslipTemplateView() {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const user = useAppSelector((state) => state.auth.user);
  const { config, loading, saving } = useAppSelector((state) => state.admin.payslipTemplate);
  const { build } = usePayslipDocument();
  const [draft, setDraft] = useState<PayslipTemplate>(config);
  const [changed, setChanged] = useState(false);
  useEffect(() => {
    void dispatch(fetchPayslipTemplate());
  }, [dispatch]);
  useEffect(() => setDraft(config), [config]);

  const allowed = user?.role === 'admin' || (user?.permissionCodes ?? []).length === 0 || permits(user?.permissionCodes, 'manage_payroll');
  if (!allowed)
    return (
      <div className="p-6 text-center">
        <h1 className="text-xl font-semibold">Access Restricted</h1>
        <p className="text-sm text-gray-500">Payslip template management requires payroll access.</p>
      </div>
    );
  if (loading) return <div className="flex justify-center p-10"><div role="status" aria-label="Loading" className="h-8 w-8 animate-spin rounded-full border-4 border-blue-600 border-t-transparent" /></div>;

  const set = (patch: Partial<PayslipTemplate>) => {
    setDraft({ ...draft, ...patch });
    setChanged(true);
  };
  const save = async () => {
    const result = await dispatch(savePayslipTemplate(draft));
    if (savePayslipTemplate.fulfilled.match(result)) {
      toast.success('Payslip template saved');
      setChanged(false);
    } else toast.error('Failed to save template');
  };
  const sample = sampleSlip();
  const preview = build(sample, periodLabel(sample), draft);

  return (
    <div className="space-y-6 p-6">
      <button type="button" className="flex items-center gap-1 text-sm text-gray-600 hover:underline" onClick={() => navigate(-1)}>
        <ArrowLeft className="h-4 w-4" />
        Back
      </button>
      <div className="flex flex-wrap items-center justify-between gap-2">
        <div>
          <h1 className="text-2xl font-bold">Payslip Template</h1>
          <p className="text-sm text-gray-500">Customize the style and appearance of salary slips</p>
        </div>
        <div className="flex gap-2">
          <button type="button" className={outlineButton} onClick={() => set(DefaultPayslipTemplate)}>
            Reset
          </button>
          <button type="button" className={primaryButton} disabled={!changed || saving} onClick={() => void save()}>
            {saving ? 'Saving…' : 'Save Template'}
          </button>
        </div>
      </div>
      <div className="grid gap-6 lg:grid-cols-2">
        <div className="space-y-4 rounded-xl border border-gray-200 bg-white p-5 dark:border-gray-700 dark:bg-gray-900">
          <div>
            <p className={labelClass}>Style</p>
            <div className="flex gap-2">
              {(['classic', 'modern', 'minimal'] as const).map((s) => (
                <button key={s} type="button" aria-pressed={draft.style === s} className={`rounded-lg border px-3 py-1.5 text-sm ${draft.style === s ? 'border-blue-600 bg-blue-600 text-white' : 'border-gray-300'}`} onClick={() => set({ style: s })}>
                  {s}
                </button>
              ))}
            </div>
          </div>
          <FormField id="tpl-color" label="Primary Color">
            <div className="flex gap-2">
              <input aria-label="Primary Color picker" type="color" value={draft.primaryColor} onChange={(e) => set({ primaryColor: e.target.value })} />
              <input id="tpl-color" maxLength={7} className={`${fieldClass} w-32`} value={draft.primaryColor} onChange={(e) => set({ primaryColor: e.target.value })} />
            </div>
          </FormField>
          <div>
            <p className={labelClass}>Font Size</p>
            <div className="flex gap-2">
              {(['small', 'medium', 'large'] as const).map((s) => (
                <button key={s} type="button" aria-pressed={draft.fontSize === s} className={`rounded-lg border px-3 py-1.5 text-sm ${draft.fontSize === s ? 'border-blue-600 bg-blue-600 text-white' : 'border-gray-300'}`} onClick={() => set({ fontSize: s })}>
                  {s}
                </button>
              ))}
            </div>
          </div>
          <div>
            <p className="text-sm font-medium">Business Info</p>
            <p className="text-xs text-gray-500">Pulled from your business settings</p>
            <div className="mt-2 grid grid-cols-2 gap-2 text-sm">
              {(
                [
                  ['showLogo', 'Logo'],
                  ['showBusinessName', 'Business Name'],
                  ['showBusinessPhone', 'Phone'],
                  ['showBusinessEmail', 'Email'],
                  ['showBusinessAddress', 'Address'],
                ] as const
              ).map(([key, label]) => (
                <label key={key} className="flex items-center gap-2">
                  <input type="checkbox" role="switch" checked={draft[key]} onChange={(e) => set({ [key]: e.target.checked })} />
                  {label}
                </label>
              ))}
            </div>
          </div>
        </div>
        <div className="space-y-4">
          <div className="rounded-xl border border-gray-200 bg-white p-5 dark:border-gray-700 dark:bg-gray-900">
            <label className="text-sm font-medium" htmlFor="tpl-footer">
              Footer Message
            </label>
            <p className="text-xs text-gray-500">Printed at the bottom of every payslip.</p>
            <textarea id="tpl-footer" rows={3} placeholder={DefaultPayslipTemplate.footerText} className={`${fieldClass} mt-2`} value={draft.footerText} onChange={(e) => set({ footerText: e.target.value })} />
          </div>
          <div className="rounded-xl border border-gray-200 bg-white p-5 dark:border-gray-700 dark:bg-gray-900">
            <div className="mb-2 flex items-center justify-between">
              <p className="text-sm font-medium">Live Preview</p>
              <span className="rounded-full bg-gray-100 px-2 py-0.5 text-xs dark:bg-gray-800">Real business data · sample payslip</span>
            </div>
            <iframe title="Payslip template preview" sandbox="" width={560} height={680} className="max-w-full rounded-lg border border-gray-200" srcDoc={preview} />
          </div>
        </div>
      </div>
    </div>
  );
}
