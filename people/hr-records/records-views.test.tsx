// The HR record views against a stubbed service: what a staff member sees
// of the claims list, a completed task without a status choice, a 3.5
// rating's stars, and a claim category saved with an empty amount.
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Provider } from 'react-redux';
import { render } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, describe, expect, it } from 'vitest';
import { toast } from '../../core/feedback/toast';
import { ToastArea } from '../../core/feedback/ToastArea';
import { sessionUser } from '../../core/session/testing/open-app';
import { stubService } from '../../core/session/testing/service-stub';
import { createAppStore } from '../../core/store/app-store';
import { ThemeProvider } from '../../core/theme/theme-context';
import { mountAs } from '../staff/testing';
import ClaimCategoriesView from './ClaimCategoriesView';
import ClaimsView from './ClaimsView';
import { RatingStars } from './RatingStars';
import TasksView from './TasksView';

const owner = { id: 'u1', role: 'admin', permissionCodes: [] };
const claim = { id: 'c1', user: { id: 'u2', name: 'Sam Staff' }, title: 'Taxi', description: null, amount: 12.5, receiptUrl: null, status: 'Pending', adminNotes: null, createdAt: '2027-01-04T10:00:00.000Z' };
const claimsPage = { data: [claim], total: 1, statusCounts: { Pending: 1, Approved: 0, Rejected: 0 }, approvedAmount: 0 };

function mountAt(path: string, user: object, ui: React.ReactNode) {
  localStorage.setItem('pos_access_token', 'tok');
  localStorage.setItem('pos_user', JSON.stringify(sessionUser(user)));
  render(
    <Provider store={createAppStore()}>
      <ThemeProvider>
        <MemoryRouter initialEntries={[path]}>
          {ui}
          <ToastArea />
        </MemoryRouter>
      </ThemeProvider>
    </Provider>,
  );
}

afterEach(() => toast.dismiss());

describe('HR record views', { timeout: 20_000 }, () => {
  it('gives staff their own claims without the Staff column or Review', async () => {
    const service = stubService({ 'GET /admin/claims': { body: claimsPage } });
    mountAt('/staff/claims', { id: 'u2', role: 'cashier', permissionCodes: ['manage_claims'] }, <ClaimsView />);
    expect(await screen.findByText('Taxi')).toBeTruthy();
    expect(screen.queryByRole('columnheader', { name: 'Staff' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Review' })).toBeNull();
    expect(service.calls[0].query.get('mine')).toBe('true');
    expect(service.calls[0].query.get('limit')).toBe('10');
  });

  it('lets the owner review a pending claim', async () => {
    stubService({ 'GET /admin/claims': { body: claimsPage } });
    mountAt('/admin/claims', owner, <ClaimsView />);
    expect(await screen.findByRole('columnheader', { name: 'Staff' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Review' })).toBeTruthy();
  });

  it('shows no status choice on a completed task, even to the manager', async () => {
    const task = (id: string, status: string) => ({ id, title: `Task ${id}`, description: null, priority: 'low', dueDate: null, status, assignedTo: null, createdBy: { name: 'Owner' } });
    stubService({ 'GET /admin/tasks': { body: { data: [task('t1', 'completed'), task('t2', 'pending')] } } });
    mountAs(owner, <TasksView />);
    expect(await screen.findByText('Task t1')).toBeTruthy();
    expect(screen.queryByLabelText('Status of Task t1')).toBeNull();
    expect(screen.getByLabelText('Status of Task t2')).toBeTruthy();
  });

  it('fills three stars for 3.5 and shows 3.5/5', () => {
    const { container } = render(<RatingStars rating={3.5} />);
    expect(container.querySelectorAll('[data-filled="true"]')).toHaveLength(3);
    expect(screen.getByText('3.5/5')).toBeTruthy();
  });

  it('sends an empty default amount as 0', async () => {
    const service = stubService({
      'GET /admin/claim-categories': { body: { data: [] } },
      'POST /admin/claim-categories': { status: 201, body: { data: { id: 'k1', name: 'Meal', description: null, amount: 0 } } },
    });
    mountAs(owner, <ClaimCategoriesView />);
    expect(await screen.findByText('No claim categories yet.')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Add Category' }));
    await userEvent.type(within(screen.getByRole('dialog')).getByLabelText('Name *'), 'Meal');
    await userEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Add Category' }));
    await waitFor(() => expect(service.calls.some((c) => c.method === 'POST')).toBe(true));
    expect(service.calls.find((c) => c.method === 'POST')?.body).toEqual({ name: 'Meal', amount: 0 });
    expect(await screen.findByText('Meal')).toBeTruthy();
  });
});
