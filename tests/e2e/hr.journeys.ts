// The HR desks in the browser against the real service and the demo HRMS
// business: a cashier's claim that the owner approves; an announcement, a
// task and a review the owner writes and the cashier sees and acts on; a
// department and the org chart; a document the cashier opens; an internal
// job the cashier applies to; a training the cashier enrols in; and the
// HRMS dashboard's figures.

import { expect, test, type Page } from '@playwright/test';
import { demoEmail, demoPassword, type DemoRole } from './support/demo';
import { switchUser } from './support/views';

const run = Date.now().toString(36);

const as = (page: Page, role: DemoRole) => switchUser(page, demoEmail('hrms', role), demoPassword());

const toast = (page: Page, text: string) => page.locator('[data-sonner-toast]').getByText(text);

test('a claim submitted by staff is approved by the owner', async ({ page }) => {
  const title = `Taxi ${run}`;
  await as(page, 'cashier');
  await page.goto('/staff/claims');
  await expect(page.getByRole('heading', { name: 'Expense Claims' })).toBeVisible();
  await expect(page.getByRole('columnheader', { name: 'Staff' })).toHaveCount(0);
  await page.getByRole('button', { name: 'Submit Claim' }).click();
  await page.getByLabel('Title *').fill(title);
  await page.getByLabel('Amount *').fill('12.50');
  await page.getByRole('dialog').getByRole('button', { name: 'Submit Claim' }).click();
  await expect(toast(page, 'Claim submitted')).toBeVisible();
  await expect(page.getByRole('row', { name: new RegExp(title) })).toContainText('Pending');

  await as(page, 'owner');
  await page.goto('/admin/claims');
  const row = page.getByRole('row', { name: new RegExp(title) });
  await expect(row).toContainText('Casey Cashier');
  await row.getByRole('button', { name: 'Review' }).click();
  await page.getByLabel('Notes (optional)').fill('Fine');
  await page.getByRole('dialog').getByRole('button', { name: 'Approve' }).click();
  await expect(toast(page, 'Claim approved')).toBeVisible();

  await as(page, 'cashier');
  await page.goto('/staff/claims');
  await expect(page.getByRole('row', { name: new RegExp(title) })).toContainText('Approved');
});

test('the owner posts, assigns and reviews; the cashier reads, completes and reads', async ({ page }) => {
  const notice = `Closed Friday ${run}`;
  const task = `Restock shelves ${run}`;
  await as(page, 'owner');
  await page.goto('/admin/announcements');
  await page.getByRole('button', { name: 'Post Announcement' }).click();
  await page.getByLabel('Title *').fill(notice);
  await page.getByLabel('Content *').fill('The shop is closed.\nSee you Monday.');
  await page.getByRole('dialog').getByRole('button', { name: 'Post Announcement' }).click();
  await expect(toast(page, 'Announcement posted')).toBeVisible();

  await page.goto('/admin/tasks');
  await page.getByRole('button', { name: 'Add Task' }).click();
  await page.getByLabel('Title *').fill(task);
  await page.getByLabel('Priority').selectOption('high');
  await expect(page.getByLabel('Assign To').locator('option', { hasText: 'Casey Cashier' })).toHaveCount(1);
  await page.getByLabel('Assign To').selectOption({ label: 'Casey Cashier' });
  await page.getByRole('dialog').getByRole('button', { name: 'Add Task' }).click();
  await expect(toast(page, 'Task created')).toBeVisible();
  await expect(page.getByRole('article').filter({ hasText: task })).toContainText('Assigned to: Casey Cashier');

  await page.goto('/admin/reviews');
  await page.getByRole('button', { name: 'Add Review' }).click();
  await expect(page.getByLabel('Employee *').locator('option', { hasText: 'Theo Technician' })).toHaveCount(1);
  await page.getByLabel('Employee *').selectOption({ label: 'Theo Technician' });
  await page.getByLabel('Rating (1–5)').selectOption('3.5');
  await page.getByLabel('Comments').fill(`Careful work ${run}`);
  await page.getByRole('dialog').getByRole('button', { name: 'Add Review' }).click();
  await expect(toast(page, 'Review added')).toBeVisible();

  await as(page, 'cashier');
  await page.goto('/staff/announcements');
  await expect(page.getByRole('article').filter({ hasText: notice })).toContainText('Posted by Olivia Owner');
  await page.goto('/staff/tasks');
  const card = page.getByRole('article').filter({ hasText: task });
  await expect(card).toContainText('From: Olivia Owner');
  await card.getByLabel(`Status of ${task}`).selectOption('completed');
  await expect(card).toContainText('Completed');
  await expect(card.getByLabel(`Status of ${task}`)).toHaveCount(0);

  await as(page, 'technician');
  await page.goto('/staff/reviews');
  const review = page.getByRole('article').filter({ hasText: `Careful work ${run}` });
  await expect(review).toContainText('Reviewed by Olivia Owner');
  await expect(review).toContainText('3.5/5');
});

test('departments, the org chart, documents, jobs, trainings and the dashboard', async ({ page }) => {
  const department = `Logistics ${run}`;
  const doc = `Handbook ${run}`;
  const job = `Shift Supervisor ${run}`;
  const training = `First Aid ${run}`;
  await as(page, 'owner');
  await expect(page).toHaveURL(/\/admin\/hrms$/);
  await expect(page.getByRole('heading', { name: 'HRMS Dashboard' })).toBeVisible();

  await page.goto('/admin/departments');
  await page.getByRole('button', { name: 'Add Department' }).click();
  await page.getByLabel('Department Name *').fill(department);
  await page.getByRole('dialog').getByRole('button', { name: 'Add Department' }).click();
  await expect(toast(page, 'Department added')).toBeVisible();
  await expect(page.getByRole('article').filter({ hasText: department })).toBeVisible();

  await page.goto('/admin/org-chart');
  const manager = page.getByRole('treeitem', { name: /Morgan Manager/ });
  await expect(manager).toBeVisible();
  await page.getByRole('treeitem', { name: /Casey Cashier/ }).click();
  await expect(page.getByRole('complementary', { name: 'Employee details' })).toContainText('Morgan Manager');

  await page.goto('/admin/hr-documents');
  await page.getByRole('button', { name: 'Upload Document' }).click();
  await page.getByLabel('Title *').fill(doc);
  await page.getByLabel('File').setInputFiles({ name: 'handbook.pdf', mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4\n% staff handbook\n') });
  await page.getByRole('dialog').getByRole('button', { name: 'Upload Document' }).click();
  await expect(toast(page, 'Document uploaded')).toBeVisible();

  await page.goto('/admin/internal-jobs');
  await page.getByRole('button', { name: 'Post Job' }).click();
  await page.getByLabel('Title *').fill(job);
  await page.getByLabel('Description *').fill('Lead the evening shift.');
  await page.getByRole('dialog').getByRole('button', { name: 'Post Job' }).click();
  await expect(toast(page, 'Job posted')).toBeVisible();

  await page.goto('/admin/trainings');
  await page.getByRole('button', { name: 'Schedule Training' }).click();
  await page.getByLabel('Title *').fill(training);
  await page.getByLabel('Max Seats').fill('1');
  await page.getByLabel('Scheduled Date').fill('2099-03-01');
  await page.getByRole('dialog').getByRole('button', { name: 'Schedule Training' }).click();
  await expect(toast(page, 'Training scheduled')).toBeVisible();

  await as(page, 'cashier');
  await page.goto('/staff/documents');
  const docCard = page.getByRole('article').filter({ hasText: doc });
  const popup = page.waitForEvent('popup');
  await docCard.getByRole('button', { name: `Open ${doc}` }).click();
  await expect.poll(async () => (await popup).url()).toMatch(/^blob:/);

  await page.goto('/staff/job-board');
  const jobCard = page.getByRole('article').filter({ hasText: job });
  await jobCard.getByRole('button', { name: 'Apply Now' }).click();
  await page.getByLabel(/Cover Letter/).fill('I run the evening shift already.');
  await page.getByRole('button', { name: 'Submit Application' }).click();
  await expect(toast(page, 'Application submitted')).toBeVisible();
  await expect(jobCard).toContainText('Applied');

  await page.goto('/staff/trainings');
  const trainingCard = page.getByRole('article').filter({ hasText: training });
  await trainingCard.getByRole('button', { name: 'Enroll' }).click();
  await expect(trainingCard).toContainText('1/1 enrolled');
  await expect(trainingCard.getByRole('button', { name: 'Unenroll' })).toBeVisible();

  await as(page, 'technician');
  await page.goto('/staff/trainings');
  await expect(page.getByRole('article').filter({ hasText: training }).getByRole('button', { name: 'Full' })).toBeDisabled();

  await as(page, 'owner');
  await page.goto('/admin/internal-jobs');
  await page.getByRole('article').filter({ hasText: job }).getByRole('button', { name: 'Applications' }).click();
  await expect(page.getByRole('dialog')).toContainText('Casey Cashier');
  await expect(page.getByRole('dialog')).toContainText('I run the evening shift already.');
  await page.goto('/admin/hrms');
  await expect(page.getByRole('region', { name: 'Departments' })).toContainText(department);
  await expect(page.getByText('Total Employees')).toBeVisible();
});
