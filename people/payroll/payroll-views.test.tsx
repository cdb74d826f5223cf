// The payroll views against a stubbed service: the bulk run's body, the
// weekly period's end, an emptied transport field saved as 0, applied fines
// locked, and the template's save button.
import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { stubService } from '../../core/session/testing/service-stub';
import { mountAs } from '../staff/testing';
import FinesView from './FinesView';
import PayrollView from './PayrollView';
import PayslipTemplateView, { sampleSlip } from './PayslipTemplateView';

afterEach(() => vi.unstubAllGlobals());

const staff = [{ id: 's1', fullName: 'Sam Staff', email: 's@x.io', employeeType: 'full_time' }];
const slip = { ...sampleSlip(new Date(2026, 10, 1)), id: 'p1', status: 'Pending', transportDeduction: 15, employee: { id: 's1', name: 'Sam Staff', email: 's@x.io', employeeId: 'EMP-7' } };

function payrollService() {
  return stubService({
    'GET /admin/staff': { body: { data: staff } },
    'GET /admin/payroll/runs': { body: { data: [] } },
    'GET /admin/payroll/slips': { body: { data: [slip] } },
    'GET /admin/payslip-template': { body: { data: { config: {} } } },
    'GET /admin/settings': { body: { data: { name: 'Acme' } } },
    'POST /admin/payroll/run': { status: 201, body: { data: { created: 1, errors: [] } } },
    'PATCH /admin/payroll/slips/p1': (r) => ({ body: { data: { ...slip, ...(r.body as object) } } }),
  });
}

describe('payroll views', () => {
  it('runs the whole month without an employee or transport, and shows a week through its seventh day', async () => {
    const service = payrollService();
    mountAs({ role: 'admin', permissionCodes: [] }, <PayrollView />);
    await userEvent.click(await screen.findByRole('button', { name: 'Bulk Monthly Run' }));
    const dialog = screen.getByRole('dialog', { name: 'Run Payroll' });
    await userEvent.selectOptions(within(dialog).getByLabelText('Month'), '3');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Run Payroll' }));
    await waitFor(() => expect(service.sent('POST /admin/payroll/run')).toHaveLength(1));
    const body = service.sent('POST /admin/payroll/run')[0].body as Record<string, unknown>;
    expect(body).toEqual({ month: 3, year: new Date().getFullYear() });

    await userEvent.selectOptions(screen.getByLabelText('Period'), 'weekly');
    fireEvent.change(screen.getByLabelText('Week Starting'), { target: { value: '2026-03-01' } });
    expect(screen.getByText('Through 07 Mar 2026')).toBeTruthy();
  });

  it('saves an emptied transport deduction as 0', async () => {
    const service = payrollService();
    mountAs({ role: 'admin', permissionCodes: [] }, <PayrollView />);
    const card = await screen.findByRole('article', { name: /Payslip Sam Staff/ });
    await userEvent.click(within(card).getByRole('button', { name: 'Edit payslip' }));
    await userEvent.clear(within(card).getByLabelText('Transportation Deduction'));
    await userEvent.click(within(card).getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(service.sent('PATCH /admin/payroll/slips/p1')).toHaveLength(1));
    expect(service.sent('PATCH /admin/payroll/slips/p1')[0].body).toMatchObject({ status: 'Pending', transportDeduction: 0 });
  });

  it('locks applied fines', async () => {
    stubService({
      'GET /admin/fines': {
        body: {
          data: [
            { id: 'f1', employee: { name: 'Sam' }, amount: 5, fineDate: '2026-11-02', reason: 'Late', deductionMethod: 'salary', status: 'Applied' },
            { id: 'f2', employee: { name: 'Sam' }, amount: 3, fineDate: '2026-11-03', reason: 'Mess', deductionMethod: 'salary', status: 'Pending' },
          ],
        },
      },
    });
    mountAs({ role: 'admin', permissionCodes: [] }, <FinesView />);
    await screen.findByText('Late');
    const edits = screen.getAllByRole('button', { name: 'Edit fine' }) as HTMLButtonElement[];
    const deletes = screen.getAllByRole('button', { name: 'Delete fine' }) as HTMLButtonElement[];
    expect(edits.map((b) => b.disabled)).toEqual([true, false]);
    expect(deletes.map((b) => b.disabled)).toEqual([true, false]);
  });

  it('keeps Save Template disabled until something changes; Reset counts as a change', async () => {
    stubService({ 'GET /admin/payslip-template': { body: { data: { config: { style: 'modern' } } } }, 'GET /admin/settings': { body: { data: {} } } });
    mountAs({ role: 'admin', permissionCodes: [] }, <PayslipTemplateView />);
    const save = (await screen.findByRole('button', { name: 'Save Template' })) as HTMLButtonElement;
    expect(save.disabled).toBe(true);
    await userEvent.click(screen.getByRole('button', { name: 'Reset' }));
    expect(save.disabled).toBe(false);
  });
});
