// The client portal in the browser against the real service: an owner bills a
// client in three installments and gives it portal access; the client sets
// its password from the mailed invitation, signs in, reads the invoice and
// uploads a payment proof; once the owner confirms it the invoice shows paid.

import { expect, test } from '@playwright/test';
import { newOwner, registerVerifiedOwner } from './support/api';
import { invitationTokenFor } from './support/outbox';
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
