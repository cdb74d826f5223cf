// The directory views against a stubbed service: the seat rule of
// MyTrainingsView, the upload dialog's fixed categories, and the events text
// of the HRMS dashboard.
import { screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it } from 'vitest';
import { toast } from '../../core/feedback/toast';
import { stubService } from '../../core/session/testing/service-stub';
import { mountAs } from '../staff/testing';
import DocumentLibraryView from './DocumentLibraryView';
import { eventText } from './HrmsDashboardView';
import MyTrainingsView from './MyTrainingsView';

const staff = { role: 'cashier', permissionCodes: ['pos_sales'] };
const owner = { role: 'admin', permissionCodes: [] };
const training = (id: string, enrolledCount: number) => ({
  id,
  title: `Training ${id}`,
  description: null,
  trainerName: null,
  scheduledDate: '2099-01-01',
  location: null,
  maxSeats: 10,
  enrolledCount,
  status: 'upcoming',
});

afterEach(() => toast.dismiss());

describe('directory views', { timeout: 20_000 }, () => {
  it('shows "Full" to a user not enrolled in a full training and "Unenroll" to one who is', async () => {
    stubService({
      'GET /admin/trainings': { body: { data: [training('t1', 10), training('t2', 10), training('t3', 3)] } },
      'GET /admin/trainings/my-enrollments': { body: { data: [{ id: 'e1', trainingId: 't2' }] } },
    });
    mountAs(staff, <MyTrainingsView />);
    const card = async (id: string) => within((await screen.findByText(`Training ${id}`)).closest('article')!);
    expect((await card('t1')).getByRole('button', { name: 'Full' })).toHaveProperty('disabled', true);
    expect((await card('t1')).getByText('10/10 enrolled')).toBeTruthy();
    expect((await card('t2')).getByRole('button', { name: 'Unenroll' })).toBeTruthy();
    expect((await card('t2')).getByText('Enrolled')).toBeTruthy();
    expect((await card('t3')).getByRole('button', { name: 'Enroll' })).toBeTruthy();
  });

  it('offers the six fixed categories, Policy first, when the business has none', async () => {
    stubService({
      'GET /admin/hr-documents': { body: { data: [] } },
      'GET /admin/document-categories': { body: { data: [] } },
      'GET /admin/staff': { body: { data: [] } },
    });
    mountAs(owner, <DocumentLibraryView />);
    expect(await screen.findByText('No documents found.')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Upload Document' }));
    const select = within(screen.getByRole('dialog')).getByLabelText('Category') as HTMLSelectElement;
    expect([...select.options].map((o) => o.value)).toEqual(['Policy', 'Form', 'Handbook', 'Contract', 'Training Material', 'Other']);
    expect(select.value).toBe('Policy');
  });

  it('names birthdays and anniversaries with the days to go', () => {
    expect(eventText({ name: 'A', type: 'birthday', years: 30, daysUntil: 0 })).toBe('Birthday · Today');
    expect(eventText({ name: 'B', type: 'anniversary', years: 3, daysUntil: 12 })).toBe('3yr Anniversary · in 12d');
  });
});
