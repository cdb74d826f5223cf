// The client portal in the browser against the real service: an owner bills a
// client in three installments and gives it portal access; the client sets
// its password from the mailed invitation, signs in, reads the invoice and
// uploads a payment proof; once the owner confirms it the invoice shows paid.
// The second journey does the owner's part in the clients view: billing,
// portal access, confirming the proof, printing and mailing the receipt.

import { expect, test } from '@playwright/test';
import { newOwner, registerVerifiedOwner } from './support/api';
import { invitationTokenFor, mailsTo } from './support/outbox';
import { fillSignIn } from './support/views';

const png = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==',
  'base64',
);

test('a client accepts its invitation, reads its invoice and submits a payment proof the owner confirms', async ({ page, request }) => {
  const owner = newOwner('portal');
  const token = await registerVerifiedOwner(request, owner, 'Service Company');
  const headers = { Authorization: `Bearer ${token}` };
  const email = `client-${owner.email}`;
  const client = await request.post('/api/v1/admin/project-clients', { headers, data: { name: 'Journey Client', email } });
  expect(client.status()).toBe(201);
  const clientId = ((await client.json()) as { data: { id: string } }).data.id;
  const invoice = await request.post(`/api/v1/admin/project-clients/${clientId}/invoices`, {
    headers,
    data: {
      lineItems: [{ description: 'Store build', amount: 100 }],
      currency: 'USD',
      installmentsEnabled: true,
      installments: [1, 2, 3].map((n) => ({ installmentNumber: n, dueDate: `2027-0${n + 1}-01` })),
    },
  });
  expect(invoice.status()).toBe(201);
  const billed = ((await invoice.json()) as { data: { id: string; installments: { amount: number }[] } }).data;
  expect(billed.installments.map((i) => i.amount)).toEqual([33.33, 33.33, 33.34]);
  const project = await request.post('/api/v1/admin/projects', { headers, data: { name: 'Journey Store', projectClientId: clientId } });
  expect(project.status()).toBe(201);
  const projectId = ((await project.json()) as { data: { id: string } }).data.id;
  const cost = await request.post(`/api/v1/admin/projects/${projectId}/expenses`, {
    headers,
    data: { title: 'Ads', amount: 20, currency: 'USD', expenseDate: '2027-01-02' },
  });
  expect(cost.status()).toBe(201);
  const granted = await request.post(`/api/v1/admin/project-clients/${clientId}/portal-access`, { headers, data: { email } });
  expect(granted.status()).toBe(200);

  const invitation = await invitationTokenFor(email);
  expect(invitation).toHaveLength(64);
  await page.goto(`/portal-invite/${invitation}`);
  await page.getByLabel('New Password').fill('Harbour7Client');
  await page.getByLabel('Confirm Password').fill('Harbour7Client');
  await page.getByRole('button', { name: 'Set Password' }).click();
  await expect(page.getByRole('status')).toContainText('Password set.');
  // The link works once.
  await page.reload();
  await page.getByLabel('New Password').fill('Harbour7Other');
  await page.getByLabel('Confirm Password').fill('Harbour7Other');
  await page.getByRole('button', { name: 'Set Password' }).click();
  await expect(page.getByRole('alert')).toHaveText('This invitation link is invalid or has expired');

  await fillSignIn(page, email, 'Harbour7Client');
  await expect(page).toHaveURL(/\/client/);
  await page.goto('/client/dashboard');
  await expect(page.getByText('Top Projects by Profit')).toBeVisible();
  await expect(page.getByRole('button', { name: /Journey Store/ })).toBeVisible();
  await page.getByRole('button', { name: 'View All →' }).click();
  await expect(page.getByRole('heading', { name: 'My Projects' })).toBeVisible();
  await expect(page.getByRole('button', { name: /Journey Store/ })).toContainText('(-100% ROI)');
  await page.getByRole('button', { name: /Journey Store/ }).click();
  await expect(page.getByRole('heading', { name: 'Journey Store' })).toBeVisible();
  await expect(page.getByText('COGS + Expenses')).toBeVisible();
  await page.getByRole('tab', { name: 'Expenses (1)' }).click();
  await expect(page.getByRole('row', { name: /Ads/ })).toContainText('2027-01-02');
  await page.goto('/client/invoices');
  await expect(page.getByRole('heading', { name: 'Invoices' })).toBeVisible();
  const card = page.getByRole('article').filter({ hasText: 'Store build' });
  await expect(card.getByRole('heading', { name: 'Invoice — $100.00' })).toBeVisible();
  await expect(card.getByText('Draft')).toBeVisible();

  await card.getByRole('button', { name: 'Submit Payment Proof' }).click();
  const dialog = page.getByRole('dialog', { name: 'Submit Payment Proof' });
  await dialog.getByLabel('Payment proof image').setInputFiles({ name: 'receipt.png', mimeType: 'image/png', buffer: png });
  await expect(page.getByText('Payment proof submitted! The admin will review and confirm.')).toBeVisible();
  await expect(dialog).toBeHidden();
  await expect(card.getByText('Payment Submitted')).toBeVisible();
  await expect(card.getByRole('button', { name: 'Submit Payment Proof' })).toHaveCount(0);
  await card.getByRole('button', { name: 'View Payment Proof' }).click();
  await expect(page.getByRole('img', { name: 'Payment proof' })).toBeVisible();
  await page.getByRole('dialog', { name: 'Payment proof' }).getByRole('button', { name: 'Close', exact: true }).click();
  await expect(page.getByRole('img', { name: 'Payment proof' })).toBeHidden();

  const paid = await request.patch(`/api/v1/admin/project-clients/${clientId}/invoices/${billed.id}/record-payment`, { headers, data: { amount: 100 } });
  expect(paid.status()).toBe(200);
  await page.reload();
  await expect(card.getByText('Paid', { exact: true })).toBeVisible();
});

test('the owner bills a client in installments from the clients view, confirms its proof and prints the receipt', async ({ page, browser, request }) => {
  const owner = newOwner('billing');
  await registerVerifiedOwner(request, owner, 'Service Company');
  const email = `billed-${owner.email}`;
  await fillSignIn(page, owner.email, owner.password);
  await expect(page).toHaveURL(/\/admin/);
  await page.goto('/admin/project-clients');
  await expect(page.getByRole('heading', { name: 'Clients' })).toBeVisible();
  await expect(page.getByText('No clients yet. Add your first project client.')).toBeVisible();
  await page.getByRole('button', { name: 'Add Client' }).first().click();
  const form = page.getByRole('dialog', { name: 'Add Client' });
  await form.getByLabel('Client Name *').fill('Harbour Traders');
  await form.getByLabel('Email').fill(email);
  await form.getByRole('button', { name: 'Create' }).click();
  await expect(page.getByText('Client created')).toBeVisible();
  const row = page.getByRole('listitem', { name: 'Harbour Traders' });
  await expect(row).toBeVisible();

  // Three installments of 100: the last takes the remainder.
  await row.getByRole('button', { name: 'Actions for Harbour Traders' }).click();
  await page.getByRole('menuitem', { name: 'Invoices' }).click();
  const panel = page.getByRole('dialog', { name: 'Harbour Traders — Invoices' });
  await expect(panel.getByText('No invoices yet. Create the first one.')).toBeVisible();
  await panel.getByRole('button', { name: 'New Invoice' }).click();
  const editor = page.getByRole('dialog', { name: 'New Invoice — Harbour Traders' });
  await editor.getByRole('button', { name: 'Create Invoice' }).click();
  await expect(editor.getByRole('alert')).toHaveText('Add at least one line item with a description.');
  await editor.getByLabel('Description 1').fill('Store build');
  await editor.getByLabel('Amount 1').fill('100');
  await editor.getByLabel('Split into installments').check();
  await editor.getByLabel('Number of installments').fill('3');
  for (const [n, amount] of [[1, '33.33'], [2, '33.33'], [3, '33.34']] as const)
    await expect(editor.getByLabel(`Installment ${n} amount`)).toHaveValue(amount);
  await editor.getByRole('button', { name: 'Create Invoice' }).click();
  await expect(editor.getByRole('alert')).toHaveText('Please set a due date for all installments.');
  for (const n of [1, 2, 3]) await editor.getByLabel(`Installment ${n} due date`).fill(`2027-0${n + 1}-01`);
  await editor.getByRole('button', { name: 'Create Invoice' }).click();
  await expect(editor).toBeHidden();
  const card = panel.getByRole('article', { name: 'Invoice 1' });
  await expect(card.getByText('3 installments')).toBeVisible();
  await expect(card.getByText('Draft')).toBeVisible();

  // Only the latest invoice may be deleted: the refusal stays in its dialog.
  await panel.getByRole('button', { name: 'New Invoice' }).click();
  await page.getByLabel('Description 1').fill('Extra hours');
  await page.getByLabel('Amount 1').fill('10');
  await page.getByRole('button', { name: 'Create Invoice' }).click();
  await expect(panel.getByRole('article', { name: 'Invoice 2' })).toBeVisible();
  await card.getByRole('button', { name: 'Delete' }).click();
  const confirmDelete = page.getByRole('dialog', { name: 'Delete Invoice' });
  await confirmDelete.getByRole('button', { name: 'Delete' }).click();
  await expect(confirmDelete.getByRole('alert')).toContainText('Only the latest invoice can be deleted');
  await confirmDelete.getByRole('button', { name: 'Cancel' }).click();
  await expect(card).toBeVisible();
  await panel.getByRole('button', { name: 'Close panel' }).click();

  await row.getByRole('button', { name: 'Actions for Harbour Traders' }).click();
  await page.getByRole('menuitem', { name: 'Portal Access' }).click();
  const grant = page.getByRole('dialog', { name: 'Grant Portal Access' });
  await expect(grant.getByLabel('Login Email')).toHaveValue(email);
  await grant.getByRole('button', { name: 'Grant Access & Send Email' }).click();
  await expect(page.getByText('Portal access granted — welcome email sent')).toBeVisible();
  await expect(row.getByText('Portal', { exact: true })).toBeVisible();

  // The client accepts the mailed invitation, signs in and uploads a proof.
  const clientContext = await browser.newContext();
  const client = await clientContext.newPage();
  const invitation = await invitationTokenFor(email);
  expect(invitation).toHaveLength(64);
  await client.goto(`/portal-invite/${invitation}`);
  await client.getByLabel('New Password').fill('Harbour7Client');
  await client.getByLabel('Confirm Password').fill('Harbour7Client');
  await client.getByRole('button', { name: 'Set Password' }).click();
  await expect(client.getByRole('status')).toContainText('Password set.');
  await fillSignIn(client, email, 'Harbour7Client');
  await expect(client).toHaveURL(/\/client/);
  await client.goto('/client/invoices');
  const theirs = client.getByRole('article').filter({ hasText: 'Store build' });
  await theirs.getByRole('button', { name: 'Submit Payment Proof' }).click();
  await client.getByRole('dialog', { name: 'Submit Payment Proof' }).getByLabel('Payment proof image').setInputFiles({ name: 'receipt.png', mimeType: 'image/png', buffer: png });
  await expect(client.getByText('Payment proof submitted! The admin will review and confirm.')).toBeVisible();
  await clientContext.close();

  // The owner sees the proof, confirms it and prints and mails the receipt.
  await page.reload();
  await row.getByRole('button', { name: 'Actions for Harbour Traders' }).click();
  await page.getByRole('menuitem', { name: 'Invoices' }).click();
  await expect(card.getByText('Payment Proof Submitted')).toBeVisible();
  await card.getByRole('button', { name: 'View Proof' }).click();
  await expect(page.getByRole('img', { name: 'Payment proof' })).toBeVisible();
  await page.getByRole('dialog', { name: 'Payment proof' }).getByRole('button', { name: 'Close', exact: true }).click();
  await card.getByRole('button', { name: 'Confirm Payment' }).click();
  await expect(page.getByText('Invoice confirmed as Paid')).toBeVisible();
  await expect(card.getByText('Paid', { exact: true })).toBeVisible();
  await expect(card.getByRole('button', { name: 'Record payment' })).toHaveCount(0);
  await card.getByRole('button', { name: 'Show installments' }).click();
  const first = card.getByRole('listitem', { name: 'Installment 1' });
  await expect(first.getByText('Paid', { exact: true })).toBeVisible();
  const [receipt] = await Promise.all([page.waitForEvent('popup'), first.getByRole('button', { name: 'Print receipt 1' }).click()]);
  await expect(receipt).toHaveTitle('Installment #1 — Harbour Traders');
  await expect(receipt.locator('[data-part="amount"]')).toContainText('33.33');
  await expect(receipt.getByRole('button', { name: 'Print Receipt' })).toBeVisible();
  await receipt.close();
  const [printed] = await Promise.all([page.waitForEvent('popup'), card.getByRole('button', { name: 'Print invoice' }).click()]);
  await expect(printed).toHaveTitle('Invoice — Harbour Traders');
  await expect(printed.locator('[data-part="status"]').first()).toHaveText('Paid');
  await expect(printed.locator('[data-part="installment"]')).toHaveCount(3);
  await printed.close();
  const before = (await mailsTo(email)).length;
  await first.getByRole('button', { name: 'Mail receipt 1' }).click();
  await expect(page.getByText(`Receipt mailed to ${email}`)).toBeVisible();
  const mails = await mailsTo(email);
  expect(mails.length).toBe(before + 1);
  expect(mails[mails.length - 1]).toContain('We received your payment of installment #1 of invoice #1');
});

test('staff without the billing codes see no invoices or portal access, and a client without e-mail cannot be sent or given a login', async ({ page, request }) => {
  const owner = newOwner('billing-edges');
  const token = await registerVerifiedOwner(request, owner, 'Service Company');
  const headers = { Authorization: `Bearer ${token}` };
  expect((await request.post('/api/v1/admin/project-clients', { headers, data: { name: 'Quiet Client' } })).status()).toBe(201);
  const clerk = { email: `clerk-${owner.email}`, password: 'Clerk7Books!' };
  const staff = await request.post('/api/v1/admin/staff', { headers, data: { fullName: 'Cleo Clerk', ...clerk, permissionCodes: ['manage_clients'] } });
  expect(staff.status(), await staff.text()).toBe(201);

  await fillSignIn(page, clerk.email, clerk.password);
  await expect(page.getByRole('button', { name: 'User menu' })).toBeVisible();
  await page.goto('/admin/project-clients');
  const row = page.getByRole('listitem', { name: 'Quiet Client' });
  await row.getByRole('button', { name: 'Actions for Quiet Client' }).click();
  await expect(page.getByRole('menuitem', { name: 'Invoices' })).toHaveCount(0);
  await expect(page.getByRole('menuitem', { name: 'Portal Access' })).toBeDisabled();
  await expect(page.getByText('Total Invoice')).toHaveCount(0);
  await expect(page.getByText('Display in')).toHaveCount(0);

  await page.evaluate(() => localStorage.clear());
  await fillSignIn(page, owner.email, owner.password);
  await expect(page).toHaveURL(/\/admin/);
  await page.goto('/admin/project-clients');
  await expect(page.getByText('Total Invoice', { exact: true })).toBeVisible();
  // A refused client stays in its form with the service's reason.
  await page.getByRole('button', { name: 'Add Client' }).first().click();
  const form = page.getByRole('dialog', { name: 'Add Client' });
  await form.getByLabel('Client Name *').fill('Typo Client');
  await form.getByLabel('Email').fill('typo-at-example');
  await form.getByRole('button', { name: 'Create' }).click();
  await expect(form.getByRole('alert')).toContainText(/email/i);
  await form.getByRole('button', { name: 'Cancel' }).click();
  await row.getByRole('button', { name: 'Actions for Quiet Client' }).click();
  await page.getByRole('menuitem', { name: 'Portal Access' }).click();
  const grant = page.getByRole('dialog', { name: 'Grant Portal Access' });
  await expect(grant.getByLabel('Login Email')).toHaveValue('');
  await expect(grant.getByRole('button', { name: 'Grant Access & Send Email' })).toBeDisabled();
  await grant.getByRole('button', { name: 'Cancel' }).click();
  await row.getByRole('button', { name: 'Actions for Quiet Client' }).click();
  await page.getByRole('menuitem', { name: 'Invoices' }).click();
  await page.getByRole('button', { name: 'New Invoice' }).click();
  const editor = page.getByRole('dialog', { name: 'New Invoice — Quiet Client' });
  await expect(editor.getByLabel('Send to Client')).toBeDisabled();
  await expect(editor.getByText('This client has no email on file — add one to enable sending.')).toBeVisible();
});
