// Money in several currencies in the browser against the real service: an
// owner records expenses in euros and rupees against a category and a
// dollar budget, sees the budget's spending in dollars as the service
// converted it, then opens the sales, tax, stock and profit reports, pages
// through the invoices, narrows them to one customer and exports the list
// as CSV.

import { mkdtemp, readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expect, test, type APIRequestContext } from '@playwright/test';
import { newOwner, registerVerifiedOwner } from './support/api';
import { fillSignIn } from './support/views';

async function post(api: APIRequestContext, token: string, path: string, data: unknown): Promise<{ id: string }> {
  const response = await api.post(`/api/v1${path}`, { headers: { Authorization: `Bearer ${token}` }, data });
  expect(response.status(), await response.text()).toBe(201);
  return ((await response.json()) as { data: { id: string } }).data;
}

const today = () => {
  const now = new Date();
  return `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}-${String(now.getDate()).padStart(2, '0')}`;
};

test('expenses in two currencies fill a dollar budget, and the reports add up and export', async ({ page, request }) => {
  const owner = newOwner('finance');
  const token = await registerVerifiedOwner(request, owner);
  const mug = await post(request, token, '/admin/products', { name: 'Journey Mug', price: 250, cost: 100, stock: 10 });
  const ann = await post(request, token, '/admin/customers', { name: 'Ann Ledger', phone: '+923001234599' });
  // More sales than one page of the invoices list holds: the list pages through the service.
  const pen = await post(request, token, '/admin/products', { name: 'Journey Pen', price: 2, cost: 1, stock: 1000 });
  for (let i = 0; i < 105; i += 5)
    await Promise.all(
      Array.from({ length: 5 }, () => post(request, token, '/admin/pos/checkout', { paymentMethod: 'Cash', items: [{ productId: pen.id, quantity: 1, unitPrice: 2 }] })),
    );
  await post(request, token, '/admin/pos/checkout', { paymentMethod: 'Card', items: [{ productId: mug.id, quantity: 2, unitPrice: 250 }] });
  await post(request, token, '/admin/pos/checkout', {
    paymentMethod: 'Cash',
    amountPaid: 100,
    customerId: ann.id,
    items: [{ productId: mug.id, quantity: 1, unitPrice: 250 }],
  });
  // The service's own rate of the euro, which the dollar figures use.
  const rates = (await (await request.get('/api/v1/exchange-rates/latest/USD')).json()) as { rates: Record<string, number> };
  const euro = rates.rates.EUR;
  const rupee = rates.rates.PKR;

  await fillSignIn(page, owner.email, owner.password);
  await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();

  await page.goto('/admin/expense-categories');
  await page.getByRole('button', { name: 'Add Category' }).click();
  const categoryDialog = page.getByRole('dialog', { name: 'Add Category' });
  await categoryDialog.getByLabel('Name *').fill('Internet');
  await categoryDialog.getByRole('radio', { name: '#3b82f6' }).click();
  await categoryDialog.getByRole('button', { name: 'Add Category' }).click();
  await expect(categoryDialog).toBeHidden();
  await expect(page.getByRole('row', { name: /Internet/ })).toBeVisible();

  await page.goto('/admin/budgets');
  await page.getByRole('button', { name: 'New Budget' }).click();
  const budgetDialog = page.getByRole('dialog', { name: 'New Budget' });
  await budgetDialog.getByLabel('Budget Name *').fill('Journey Budget');
  await budgetDialog.getByLabel('Start Date *').fill(today());
  await budgetDialog.getByLabel('End Date *').fill(today());
  await budgetDialog.getByLabel('Currency').selectOption('USD');
  await budgetDialog.getByLabel('Budget Amount *').fill('1000');
  await budgetDialog.getByRole('button', { name: 'Create Budget' }).click();
  await expect(budgetDialog).toBeHidden();

  await page.goto('/admin/expenses');
  const add = async (title: string, currency: string | null, amount: string) => {
    await page.getByRole('button', { name: 'Add Expense' }).click();
    const dialog = page.getByRole('dialog', { name: 'Add Expense' });
    await dialog.getByLabel('Title *').fill(title);
    if (currency) await dialog.getByLabel('Currency').selectOption(currency);
    await dialog.getByLabel('Amount *').fill(amount);
    if (currency === 'EUR') await expect(dialog.getByText(/≈ \$\d+\.\d{4} USD/)).toBeVisible();
    await dialog.getByLabel('Category').selectOption({ label: 'Internet' });
    await dialog.getByLabel('Budget').selectOption({ label: 'Journey Budget' });
    await dialog.getByRole('button', { name: 'Add Expense' }).click();
    await expect(dialog).toBeHidden();
  };
  const eur = (euro * 100).toFixed(2); // 100 dollars in euros
  await add('Fibre bill', 'EUR', eur);
  await add('Router rent', null, (rupee * 10).toFixed(2)); // 10 dollars in the business's rupees
  await expect(page.getByRole('row', { name: /Fibre bill/ })).toContainText(`€${eur}`);
  await expect(page.getByRole('row', { name: /Router rent/ })).toContainText('Rs');

  // A refusal of the service reaches the user and the dialog stays open.
  await page.getByRole('button', { name: 'Add Expense' }).click();
  const refused = page.getByRole('dialog', { name: 'Add Expense' });
  await refused.getByLabel('Title *').fill('Bad link');
  await refused.getByLabel('Amount *').fill('5');
  await refused.getByLabel('Receipt URL').fill('ftp://example.com/receipt');
  await refused.getByRole('button', { name: 'Add Expense' }).click();
  await expect(page.getByText('Receipt URL must start with http:// or https://')).toBeVisible();
  await expect(refused).toBeVisible();
  await refused.getByRole('button', { name: 'Cancel' }).click();

  await page.goto('/admin/budgets');
  await page.getByLabel('Display in').selectOption('USD');
  const row = page.getByRole('row', { name: /Journey Budget/ });
  await expect(row).toContainText('$1,000.00');
  await expect(row).toContainText('$110.00');
  await expect(row).toContainText('11%');
  await expect(row).toContainText('$890.00');
  await row.getByRole('button', { name: 'P&L of Journey Budget' }).click();
  await expect(page.getByRole('heading', { name: 'P&L Summary — Journey Budget' })).toBeVisible();
  await expect(page.getByText('Expenses by Category')).toBeVisible();

  await page.goto('/admin/reports');
  await expect(page.getByRole('heading', { name: 'Analytics Dashboard' })).toBeVisible();
  await expect(page.getByRole('tab', { name: 'Invoices' })).toHaveAttribute('aria-selected', 'true');
  await expect(page.getByText('All Invoice Records')).toBeVisible();
  await expect(page.getByRole('row', { name: /Ann Ledger/ })).toHaveCount(1);
  const table = page.getByRole('table');
  await expect(table.getByRole('row')).toHaveCount(101); // the header and the newest 100 of 107 entries
  await page.getByRole('button', { name: 'Older' }).click();
  await expect(page.getByText('Page 2')).toBeVisible();
  await expect(table.getByRole('row')).toHaveCount(8);
  await expect(page.getByRole('row', { name: /Ann Ledger/ })).toHaveCount(0);
  await page.getByRole('button', { name: 'Newer' }).click();
  await expect(page.getByRole('row', { name: /Ann Ledger/ })).toHaveCount(1);
  await page.getByLabel('Customer').selectOption('Ann Ledger');
  await expect(page.getByText('Filtered: 1 record(s)')).toBeVisible();
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: 'Export CSV' }).click()]);
  expect(download.suggestedFilename()).toBe('report-invoices.csv');
  const folder = await mkdtemp(join(tmpdir(), 'talvora-report-'));
  await download.saveAs(join(folder, 'invoices.csv'));
  const lines = (await readFile(join(folder, 'invoices.csv'), 'utf8')).trim().split('\r\n');
  expect(lines[0]).toBe('Invoice #,Customer,Total,Status,Method,Date');
  expect(lines).toHaveLength(108); // every entry of the report, past the first page and not only the filtered one
  expect(lines.some((l) => l.includes('Ann Ledger') && l.includes('Partially Paid'))).toBe(true);

  await page.getByRole('tab', { name: 'Taxes' }).click();
  await expect(page.getByText('Tax Collection History')).toBeVisible();
  await page.getByRole('tab', { name: 'Inventory' }).click();
  await expect(page.getByRole('row', { name: /Journey Mug/ })).toContainText('7');
  await page.getByRole('tab', { name: 'Profit & Loss' }).click();
  await expect(page.getByText('POS Financial Summary (P&L)')).toBeVisible();
});
