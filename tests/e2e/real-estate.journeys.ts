// An agency's day: a building with units, a unit leased to a new tenant,
// the lease signed through the mailed link on the public signing page (which
// then refuses a second use), the month's rent generated, marked paid and
// printed; a leads file with one bad row imported; a lease deal dragged to
// won and finalized into its lease.

import { mkdtemp, readFile, readdir, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { expect, test, type Page } from '@playwright/test';
import { newOwner, registerVerifiedOwner } from './support/api';
import { service } from './support/env';
import { decodeQuotedPrintable } from './support/outbox';
import { fillSignIn } from './support/views';

const iso = (d: Date) => d.toISOString().slice(0, 10);
const now = new Date();
const monthStart = new Date(Date.UTC(now.getUTCFullYear(), now.getUTCMonth(), 1));
const yearEnd = new Date(Date.UTC(now.getUTCFullYear() + 1, now.getUTCMonth(), 0));

/** The signing link last mailed to `email`. */
async function signingLink(email: string): Promise<string> {
  let link = '';
  await expect
    .poll(async () => {
      const names = (await readdir(service.outboxDir).catch(() => [] as string[])).filter((n) => n.endsWith('.eml')).sort();
      for (const name of names) {
        const raw = await readFile(path.join(service.outboxDir, name), 'utf8');
        if (!raw.toLowerCase().includes(`to: ${email}`)) continue;
        const found = /https?:\/\/\S+\/sign\/[A-Za-z0-9_-]+/.exec(decodeQuotedPrintable(raw));
        if (found) link = found[0];
      }
      return link;
    }, { message: `a signing link mailed to ${email}`, timeout: 15_000 })
    .not.toBe('');
  return link;
}

async function draw(page: Page) {
  const pad = page.getByLabel('Signature pad');
  const box = (await pad.boundingBox())!;
  await page.mouse.move(box.x + 20, box.y + 30);
  await page.mouse.down();
  await page.mouse.move(box.x + 120, box.y + 90, { steps: 5 });
  await page.mouse.move(box.x + 200, box.y + 40, { steps: 5 });
  await page.mouse.up();
}

test('an agency leases a unit, gets it signed, collects and prints the rent, imports leads and closes a deal', async ({ page, browser, request }) => {
  const owner = newOwner('estate');
  await registerVerifiedOwner(request, owner, 'Real Estate');
  await fillSignIn(page, owner.email, owner.password);
  await expect(page).toHaveURL(/\/admin\/real-estate\/dashboard$/);
  await expect(page.getByRole('heading', { name: 'Real Estate Dashboard' })).toBeVisible();

  // A building with two units.
  await page.goto('/admin/real-estate/properties');
  await expect(page.getByText('No properties added yet.')).toBeVisible();
  await page.getByRole('button', { name: 'Add Property' }).click();
  const form = page.getByRole('dialog', { name: 'Add Property' });
  await form.getByLabel('Title *').fill('Harbour View');
  await form.getByText('This is a multi-unit building').click();
  await form.getByLabel('Address Line 1 *').fill('12 Quay Street');
  await form.getByLabel('City *').fill('Springfield');
  await form.getByLabel('Country *').fill('United States');
  await form.getByLabel('Amenities (comma-separated)').fill('Parking, , Gym');
  await form.getByRole('button', { name: 'Add Property' }).click();
  await expect(page.getByText('Property RE-P-0001 created')).toBeVisible();
  await page.getByRole('button', { name: '0 units' }).click();
  const units = page.getByRole('dialog', { name: /Units — Harbour View/ });
  for (const n of ['101', '102']) {
    await units.getByLabel('Unit Number').fill(n);
    await units.getByLabel('List Price').fill('1500');
    await units.getByRole('button', { name: 'Add Unit' }).click();
    await expect(units.getByText(`Unit ${n}`)).toBeVisible();
  }
  await units.getByRole('button', { name: 'Close dialog' }).click();
  await expect(page.getByRole('button', { name: '2 units' })).toBeVisible();

  // Unit 101 leased to a new tenant.
  await page.goto('/admin/real-estate/leases');
  await page.getByRole('button', { name: 'New Lease' }).click();
  const lease = page.getByRole('dialog', { name: 'New Lease' });
  await lease.getByLabel('Unit *').fill('Harbour');
  await lease.getByRole('button', { name: /Harbour View — Unit 101/ }).click();
  await lease.getByRole('button', { name: 'Add new customer' }).click();
  const customer = page.getByRole('dialog', { name: 'Add New Customer' });
  await customer.getByLabel('Name *').fill('Omar Haddad');
  await customer.getByRole('button', { name: 'Add Customer' }).click();
  await expect(lease.getByText('Omar Haddad')).toBeVisible();
  await lease.getByLabel('Start Date *').fill(iso(monthStart));
  await lease.getByLabel('End Date *').fill(iso(yearEnd));
  await lease.getByLabel('Rent Amount *').fill('1500');
  await lease.getByLabel('Due Day of Month').fill('5');
  await lease.getByRole('button', { name: 'Create Lease' }).click();
  await expect(page.getByText('Lease RE-L-0001 created')).toBeVisible();
  const leaseRow = page.getByRole('row', { name: /RE-L-0001/ });
  await expect(leaseRow).toContainText('Active');
  // A second active lease on the same unit is refused, and the dialog shows why.
  await page.getByRole('button', { name: 'New Lease' }).click();
  await lease.getByLabel('Unit *').fill('101');
  await lease.getByRole('button', { name: /Harbour View — Unit 101/ }).click();
  await lease.getByLabel('Start Date *').fill(iso(monthStart));
  await lease.getByLabel('End Date *').fill(iso(yearEnd));
  await lease.getByLabel('Rent Amount *').fill('900');
  await lease.getByRole('button', { name: 'Create Lease' }).click();
  await expect(page.getByText('This unit already has an active lease')).toBeVisible();
  await expect(lease).toBeVisible();
  await lease.getByRole('button', { name: 'Cancel' }).click();

  // Signed through the mailed link, once.
  await leaseRow.getByRole('button', { name: 'Request signature' }).click();
  const request1 = page.getByRole('dialog', { name: 'Request Signature' });
  await expect(request1.getByLabel('Signer Name *')).toHaveValue('Omar Haddad');
  await request1.getByLabel('Signer Email *').fill(`tenant.${owner.email}`);
  await request1.getByRole('button', { name: 'Send Signature Request' }).click();
  await expect(page.getByText('Signature request emailed')).toBeVisible();
  const link = await signingLink(`tenant.${owner.email}`);
  const signerContext = await browser.newContext();
  const signer = await signerContext.newPage();
  await signer.goto(link);
  await expect(signer.getByRole('heading', { name: 'Lease Signature' })).toBeVisible();
  await expect(signer.getByText(/RE-L-0001 · Harbour View \(Unit 101\)/)).toBeVisible();
  await draw(signer);
  await signer.getByLabel('Your full name *').fill('Omar Haddad');
  await signer.getByRole('button', { name: 'Sign Lease' }).click();
  await expect(signer.getByText('Thank you — the lease is signed.')).toBeVisible();
  await signer.goto(link);
  await expect(signer.getByRole('alert')).toHaveText('This signing link has already been used.');
  await signerContext.close();
  await page.reload();
  await expect(page.getByRole('row', { name: /RE-L-0001/ }).getByText('Signed', { exact: true })).toBeVisible();

  // The month's rent: generated, paid and printed.
  await page.goto('/admin/real-estate/rent-invoices');
  await page.getByRole('button', { name: 'Generate Now' }).click();
  await expect(page.getByText('1 invoice generated')).toBeVisible();
  const rent = page.getByRole('row', { name: /RE-RI-0001/ });
  await expect(rent).toContainText('1,500.00');
  await rent.getByRole('button', { name: 'Mark paid' }).click();
  const pay = page.getByRole('dialog', { name: /Mark Paid — RE-RI-0001/ });
  await expect(pay.getByLabel('Paid Amount')).toHaveValue('1500');
  await pay.getByLabel('Paid Amount').fill('1600');
  await pay.getByRole('button', { name: 'Mark Paid' }).click();
  await expect(page.getByText(/paidAmount is more than the 1500.00 still owed/)).toBeVisible();
  await pay.getByLabel('Paid Amount').fill('1500');
  await pay.getByLabel('Payment Method').fill('Bank Transfer');
  await pay.getByRole('button', { name: 'Mark Paid' }).click();
  await expect(page.getByText('Invoice marked paid')).toBeVisible();
  await expect(rent).toContainText('Paid');
  await page.getByRole('button', { name: 'Generate Now' }).click();
  await expect(page.getByText('No new invoices due yet — everything is already up to date')).toBeVisible();
  const [printed] = await Promise.all([page.waitForEvent('popup'), rent.getByRole('button', { name: 'Print' }).click()]);
  await expect(printed.locator('body')).toContainText('Rent Invoice');
  await expect(printed.locator('body')).toContainText('Harbour View (Unit 101)');
  await expect(printed.locator('body')).toContainText('(Bank Transfer)');
  await expect(printed.locator('body')).toContainText('Thank you for your prompt payment.');
  await printed.close();

  // A leads file with one row that has no name.
  const folder = await mkdtemp(path.join(tmpdir(), 'talvora-leads-'));
  const csv = path.join(folder, 'leads.csv');
  await writeFile(csv, 'Full Name,Email,Source\nNadia Rahman,nadia@example.com,Website\n,nobody@example.com,Phone\nTom Keller,tom@example.com,Referral\n');
  await page.goto('/admin/real-estate/leads');
  await page.getByRole('button', { name: 'Import', exact: true }).click();
  const importer = page.getByRole('dialog', { name: 'Import Leads from Excel / CSV' });
  await importer.getByLabel('Leads file').setInputFiles(csv);
  await expect(importer.getByText('1 issue found')).toBeVisible();
  await expect(importer.getByText('Row 3: "name" is required but missing')).toBeVisible();
  await expect(importer.getByText('2 leads ready to import from leads.csv')).toBeVisible();
  await importer.getByRole('button', { name: 'Import 2 Leads' }).click();
  await expect(page.getByText('2 leads imported')).toBeVisible();
  await expect(page.getByRole('row', { name: /Nadia Rahman/ })).toBeVisible();
  await expect(page.getByRole('row', { name: /Tom Keller/ })).toBeVisible();

  // A lease deal on unit 102, dragged to won and finalized into its lease.
  await page.goto('/admin/real-estate/deals');
  await page.getByRole('button', { name: 'New Deal' }).click();
  const deal = page.getByRole('dialog', { name: 'New Deal' });
  await deal.getByLabel('Deal Type').selectOption('lease');
  await deal.getByLabel('Unit / Property *').fill('102');
  await deal.getByRole('button', { name: /Harbour View — Unit 102/ }).click();
  await deal.getByLabel('Deal Value *').fill('1400');
  await deal.getByRole('button', { name: 'Create Deal' }).click();
  await expect(page.getByText('Deal RE-D-0001 created')).toBeVisible();
  const card = page.getByRole('article', { name: 'RE-D-0001' });
  // The board scrolls sideways; the drag is dispatched as the browser would send it.
  const carried = await page.evaluateHandle(() => new DataTransfer());
  const won = page.getByRole('region', { name: 'Won' });
  await card.dispatchEvent('dragstart', { dataTransfer: carried });
  await won.dispatchEvent('dragover', { dataTransfer: carried });
  await won.dispatchEvent('drop', { dataTransfer: carried });
  await expect(page.getByText('Deal marked Won — commission logged for the agent')).toBeVisible();
  await page.getByRole('region', { name: 'Won' }).getByRole('button', { name: 'Finalize lease →' }).click();
  const finalize = page.getByRole('dialog', { name: 'Finalize Lease — RE-D-0001' });
  await finalize.getByLabel('Start Date *').fill(iso(monthStart));
  await finalize.getByLabel('End Date *').fill(iso(yearEnd));
  await expect(finalize.getByLabel('Rent Amount *')).toHaveValue('1400');
  await finalize.getByRole('button', { name: 'Create Lease' }).click();
  await expect(page.getByText('Lease created from deal')).toBeVisible();
  await expect(page.getByRole('region', { name: 'Won' }).getByText('Lease created')).toBeVisible();
  await page.goto('/admin/real-estate/leases');
  await expect(page.getByRole('row', { name: /RE-L-0002/ })).toContainText('Harbour View');
  await expect(page.getByRole('row', { name: /RE-L-0002/ })).toContainText('Unit 102');
});
