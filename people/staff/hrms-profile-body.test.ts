// The HRMS profile PATCH: only what changed from the loaded profile, a
// cleared field as null (so the service clears it), gated sections only for
// their holders, and nothing cleared when the profile never arrived.
import { describe, expect, it } from 'vitest';
import type { StaffGates } from './access';
import { profileBody, profileForm } from './HrmsProfileDialog';

const all: StaffGates = { manageStaff: true, departments: true, transport: true, commissions: true, incentives: true, medical: false, deliveries: false };
const none: StaffGates = { ...all, departments: false, transport: false, commissions: false, incentives: false };

const loaded = profileForm({
  designation: 'Cashier',
  employeeType: 'full_time',
  gender: 'female',
  dateOfBirth: '1990-04-01T00:00:00.000Z',
  joiningDate: '2024-01-15',
  baseSalary: 45000,
  department: { id: 'd1', name: 'Front' },
  transportPickupNote: 'Gate 2',
  salesKpiTargetValue: 100,
} as never);

describe('profileBody', () => {
  it.each([
    ['an untouched form sends nothing', {}, all, {}],
    ['cleared texts, choices and dates go as null', { designation: '', employeeType: '', gender: '', dateOfBirth: '', joiningDate: '' }, all, { designation: null, employeeType: null, gender: null, dateOfBirth: null, joiningDate: null }],
    ['a blank of spaces is a clear too', { designation: '   ' }, all, { designation: null }],
    ['a changed text goes as typed, the rest stays out', { designation: 'Manager' }, all, { designation: 'Manager' }],
    ['cleared salary, department, pickup note and target go as null', { baseSalary: '', departmentId: '', transportPickupNote: '', salesKpiTargetValue: '' }, all, { baseSalary: null, departmentId: null, transportPickupNote: null, salesKpiTargetValue: null }],
    ['gated fields stay out without their codes', { departmentId: '', transportPickupNote: '', salesKpiTargetValue: '' }, none, {}],
  ])('%s', (_what, change, gates, body) => {
    expect(profileBody({ ...loaded, ...change }, gates, loaded)).toEqual(body);
  });

  it('before the profile arrives, blanks are left out rather than cleared', () => {
    const empty = profileForm(undefined);
    expect(profileBody({ ...empty, designation: 'Cashier' }, all)).toEqual({ designation: 'Cashier' });
    expect(profileBody(empty, all)).toEqual({});
  });
});
