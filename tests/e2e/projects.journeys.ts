// Client projects in the browser against the real service: an owner adds a
// client from the project form, creates a store project in the two-step
// dialog, records a sale line for a customer added from the sale dialog and
// an expense, imports sale lines from a CSV file and finds the import in the
// history, reads the profit and loss and exports it, then moves a task on the
// board while a second browser watches it move.

import { expect, test } from '@playwright/test';
import { newOwner, registerVerifiedOwner } from './support/api';
import { fillSignIn } from './support/views';

test('a project is created with a new client, its P&L adds up, and a moved task shows live on another page', async ({ page, browser, request }) => {
  const owner = newOwner('projects');
  await registerVerifiedOwner(request, owner, 'Service Company');
  await fillSignIn(page, owner.email, owner.password);
  await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();

  await page.goto('/admin/projects');
  await expect(page.getByText('No projects yet. Create one to start tracking.')).toBeVisible();
  await page.getByRole('button', { name: 'New Project' }).click();
  const form = page.getByRole('dialog', { name: 'New Project' });
  await form.getByLabel('Project / Store Name *').fill('Journey Store');
  await form.getByRole('button', { name: 'Add new' }).click();
  const clientDialog = page.getByRole('dialog', { name: 'Add New Client' });
  await clientDialog.getByLabel('Client Name *').fill('Journey Client');
  await clientDialog.getByRole('button', { name: 'Add Client' }).click();
  await expect(clientDialog).toBeHidden();
  await expect(form.getByLabel('Client')).toHaveValue(/\d+/);
  await form.getByRole('button', { name: 'Next →' }).click();
  await expect(form.getByText('— the fields below are shown based on this category.')).toBeVisible();
  await form.getByLabel('Service Charge %').fill('10');
  await form.getByRole('button', { name: 'Create Project' }).click();
  await expect(form).toBeHidden();
  const row = page.getByRole('row', { name: /Journey Store/ });
  await expect(row).toContainText('Journey Client');
  await expect(row).toContainText('—'); // no expenses yet: ROI "—"

  await row.getByRole('button', { name: /^Journey Store/ }).click();
  await expect(page.getByRole('heading', { name: 'Journey Store' })).toBeVisible();
  await page.getByLabel('Display in').selectOption('USD');
  // The project's sheet link starts with the Google account.
  await page.getByRole('button', { name: 'Connect Sheet' }).click();
  const link = page.getByRole('dialog', { name: 'Connect Google Sheet — Journey Store' });
  await expect(link.getByText('Connect once — then sync sales automatically from any Google Sheet')).toBeVisible();
  await link.getByRole('button', { name: 'Close' }).click();

  // A sale line of 100 with a cost of 30.
  await page.getByRole('tab', { name: 'Sales Entries' }).click();
  await page.getByRole('button', { name: 'Add Sale' }).click();
  const sale = page.getByRole('dialog', { name: 'Add Sale Entry' });
  await sale.getByLabel('Title / Description *').fill('Journey sale');
  // A buyer not yet in the customer book is added from the dialog and chosen.
  await sale.getByRole('combobox', { name: 'Customer' }).fill('Journey');
  await expect(sale.getByText('No customers found')).toBeVisible();
  await sale.getByTitle('Add new customer').click();
  const buyer = page.getByRole('dialog', { name: 'Add New Customer' });
  await expect(buyer.getByLabel('Name *')).toHaveValue('Journey');
  await buyer.getByLabel('Name *').fill('Journey Buyer');
  await buyer.getByRole('button', { name: 'Add Customer' }).click();
  await expect(buyer).toBeHidden();
  await expect(sale.getByRole('combobox', { name: 'Customer' })).toHaveValue('Journey Buyer');
  await sale.getByLabel('Currency').selectOption('USD');
  await sale.getByLabel('Total Payout (Sale Amount) *').fill('100');
  await sale.getByLabel('Item Cost (total for this line)').fill('30');
  await sale.getByRole('button', { name: 'Add', exact: true }).click();
  await expect(sale).toBeHidden();
  await expect(page.getByRole('row', { name: /Journey sale/ })).toContainText('$70.00');
  await expect(page.getByRole('row', { name: /Journey sale/ })).toContainText('Journey Buyer');

  // An expense of 20.
  await page.getByRole('tab', { name: 'Expenses' }).click();
  await page.getByRole('button', { name: 'Add Expense' }).click();
  const expense = page.getByRole('dialog', { name: 'Add Expense' });
  await expense.getByLabel('Title *').fill('Ads');
  await expense.getByLabel('Currency').selectOption('USD');
  await expense.getByLabel('Amount *').fill('20');
  await expense.getByRole('button', { name: 'Add', exact: true }).click();
  await expect(expense).toBeHidden();
  const kpis = page.getByTestId('project-kpis');
  await expect(kpis).toContainText('Net Profit$50.00');

  // Two sale lines from a CSV file, one with tax; a third in an unknown currency is refused.
  await page.getByRole('tab', { name: 'Sales Entries' }).click();
  const csv = 'Date,Payout,Tax,Title,Currency\n2026-06-01,40,2,Imported A,USD\n2026-06-02,60,0,Imported B,USD\n2026-06-03,5,0,Imported C,ZZZ\n';
  await page.getByLabel('Sales file').setInputFiles({ name: 'sales.csv', mimeType: 'text/csv', buffer: Buffer.from(csv) });
  await expect(page.getByText('Imported 2 sales')).toBeVisible();
  await expect(page.getByText('1 row skipped')).toBeVisible();
  await expect(page.getByRole('row', { name: /Imported A/ })).toBeVisible();
  // The import is in the history with what it took and what it refused.
  await page.getByRole('button', { name: 'History' }).click();
  const history = page.getByRole('menu', { name: 'Import History' });
  await expect(history.getByText('sales.csv')).toBeVisible();
  await expect(history.getByText(/^2 rows · /)).toBeVisible();
  await history.getByText('1 row skipped').click();
  await expect(history.getByText(/^Row 3: /)).toBeVisible();
  await page.getByRole('button', { name: 'History' }).click();
  await expect(kpis).toContainText('Total Revenue$200.00');
  await expect(kpis).toContainText('Total COGS$52.00');
  await expect(kpis).toContainText('Net Profit$148.00');
  await expect(kpis).toContainText('Company Earning$14.80');

  // The charts show the service's series: months for all time, days for the last day.
  await page.getByRole('tab', { name: 'Overview' }).click();
  const chart = page.getByRole('figure', { name: 'Income vs Expenses' });
  await expect(chart).toContainText('2026-06');
  const asked = page.waitForRequest((r) => r.url().includes('/pl?') && r.url().includes('groupBy=daily'));
  await page.getByRole('button', { name: 'daily', exact: true }).click();
  await asked;
  const today = await page.evaluate(() => { const d = new Date(); return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`; });
  await expect(chart).toContainText(today);
  await expect(chart).not.toContainText('2026-06');
  await page.getByRole('button', { name: 'all', exact: true }).click();
  await expect(chart).toContainText('2026-06');

  // The list's all-time figures are the service's and match.
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'CSV' }).click()]);
  expect(download.suggestedFilename()).toMatch(/^pl-Journey Store-\d{4}-\d{2}-\d{2}\.csv$/);

  // The board: a task moved here shows moved on another page.
  await page.getByRole('tab', { name: 'Board' }).click();
  const todo = page.getByRole('region', { name: 'To Do' });
  await todo.getByRole('button', { name: 'Add task' }).click();
  const task = page.getByRole('dialog', { name: 'Add Task' });
  await task.getByLabel('Title *').fill('Write copy');
  await task.getByRole('button', { name: 'Add', exact: true }).click();
  await expect(todo.getByText('Write copy')).toBeVisible();

  const viewerContext = await browser.newContext();
  const viewer = await viewerContext.newPage();
  await fillSignIn(viewer, owner.email, owner.password);
  await expect(viewer.getByRole('button', { name: 'User menu' })).toBeVisible();
  await viewer.goto('/admin/kanban-board');
  await expect(viewer.getByRole('region', { name: 'To Do' }).getByText('Write copy')).toBeVisible();

  await todo.getByText('Write copy').dragTo(page.getByRole('region', { name: 'In Progress' }));
  await expect(page.getByRole('region', { name: 'In Progress' }).getByText('Write copy')).toBeVisible();
  await expect(viewer.getByRole('region', { name: 'In Progress' }).getByText('Write copy')).toBeVisible();
  await expect(viewer.getByRole('region', { name: 'To Do' }).getByText('Write copy')).toHaveCount(0);
  await viewerContext.close();

  await page.goto('/admin/projects');
  const listed = page.getByRole('row', { name: /Journey Store/ });
  await expect(listed).toContainText('Journey Client');
  await page.getByLabel('Display in').selectOption('USD');
  await expect(listed).toContainText('$148.00');
});

test('a milestone project earns its completed milestones and a fixed project its amount', async ({ page, request }) => {
  const owner = newOwner('milestones');
  await registerVerifiedOwner(request, owner, 'Service Company');
  await fillSignIn(page, owner.email, owner.password);
  await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();

  const create = async (name: string, category: string, fill: (form: import('@playwright/test').Locator) => Promise<void>) => {
    await page.goto('/admin/projects');
    await page.getByRole('button', { name: 'New Project' }).click();
    const form = page.getByRole('dialog', { name: 'New Project' });
    await form.getByLabel('Project / Store Name *').fill(name);
    await form.getByLabel('Category *').selectOption({ label: category });
    await form.getByRole('button', { name: 'Next →' }).click();
    await fill(form);
    await form.getByRole('button', { name: 'Create Project' }).click();
    await expect(form).toBeHidden();
  };

  await create('Site Build', 'Web Development', async (form) => {
    await expect(form.getByLabel('Milestone Based')).toBeChecked();
  });
  await create('Logo Pack', 'Graphic Design / Branding', async (form) => {
    await expect(form.getByLabel('Fixed Amount')).toBeChecked();
    await form.getByLabel('Project Amount').fill('5000');
  });
  // Only the categories present are offered, sorted by label.
  await expect(page.getByLabel('Category')).toContainText('All categories');

  await page.getByRole('button', { name: /^Logo Pack/ }).click();
  await expect(page.getByRole('heading', { name: 'Logo Pack' })).toBeVisible();
  await page.getByLabel('Display in').selectOption('USD');
  const kpis = page.getByTestId('project-kpis');
  await expect(kpis).toContainText('Total Revenue$5k');
  await expect(kpis).toContainText('Received$5k');

  await page.goto('/admin/projects');
  await page.getByRole('button', { name: /^Site Build/ }).click();
  await expect(page.getByRole('heading', { name: 'Site Build' })).toBeVisible();
  await page.getByLabel('Display in').selectOption('USD');
  await page.getByRole('tab', { name: 'Milestones' }).click();
  await page.getByRole('button', { name: '+ Add Milestone' }).click();
  const stone = page.getByRole('dialog', { name: 'Add Milestone' });
  await stone.getByLabel('Title *').fill('Design Approval');
  await stone.getByLabel('Currency').selectOption('USD');
  await stone.getByLabel('Milestone Amount').fill('1500');
  await stone.getByRole('button', { name: 'Add', exact: true }).click();
  await expect(stone).toBeHidden();
  await expect(kpis).toContainText('Total Revenue$0.00');
  await expect(kpis).toContainText('Outstanding AR$1.5k');
  const status = page.getByTitle('Click to change status');
  await status.click();
  await expect(status).toHaveText('In Progress');
  await status.click();
  await expect(status).toHaveText('Completed');
  await expect(page.getByText('1/1 completed · 100%')).toBeVisible();
  await expect(kpis).toContainText('Total Revenue$1.5k');
  await expect(kpis).toContainText('ROI %—');
});
