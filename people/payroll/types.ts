// Payslips, runs, advances, fines and the payslip template as the service
// sends them.

export interface Payslip {
  id: string;
  runId?: string | null;
  employee: { id: string; name: string; email: string; employeeId: string | null };
  month: number;
  year: number;
  periodType: 'monthly' | 'weekly' | 'daily' | 'custom';
  periodStart: string | null;
  periodEnd: string | null;
  workingDays: number;
  baseSalary: number;
  claimsTotal: number;
  commissionTotal: number;
  salesKpiActualAmount: number;
  salesKpiActualCount: number;
  salesKpiTargetAchieved: boolean;
  salesKpiCommissionAmount: number;
  salesKpiIncentiveAmount: number;
  attendanceIncentiveAmount: number;
  attendanceIncentiveDeductionAttributed: number;
  attendanceIncentiveBasicSalarySpillover: number;
  lateDeduction: number;
  halfDayDeduction: number;
  breakDeduction: number;
  fineDeduction: number;
  advanceDeduction: number;
  transportDeduction: number;
  deductions: number;
  advancePendingBalance: number;
  netPay: number;
  status: string;
  salaryDate: string | null;
  clearanceDate: string | null;
  notes: string | null;
}

export interface PayrollRun {
  id: string;
  month: number;
  year: number;
  status: string;
  processedBy: { name: string } | null;
  createdAt: string;
}

export interface SalaryAdvance {
  id: string;
  employee: { id?: string; name: string };
  amount: number;
  advanceDate: string;
  repaymentMode: 'one_time' | 'installments';
  installmentAmount: number | null;
  pendingBalance: number;
  status: string;
  notes: string | null;
}

export interface Fine {
  id: string;
  employee: { id?: string; name: string };
  amount: number;
  fineDate: string;
  reason: string;
  deductionMethod: 'salary' | 'manual';
  status: string;
}

export interface PayslipTemplate {
  style: 'classic' | 'modern' | 'minimal';
  primaryColor: string;
  fontSize: 'small' | 'medium' | 'large';
  showLogo: boolean;
  showBusinessName: boolean;
  showBusinessAddress: boolean;
  showBusinessPhone: boolean;
  showBusinessEmail: boolean;
  footerText: string;
}

export const DefaultPayslipTemplate: PayslipTemplate = {
  style: 'classic',
  primaryColor: '#2563eb',
  fontSize: 'medium',
  showLogo: true,
  showBusinessName: true,
  showBusinessAddress: false,
  showBusinessPhone: false,
  showBusinessEmail: false,
  footerText: 'This is a computer-generated payslip and does not require a signature.',
};

export const MonthNames = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'];
