// A clinic's day: the owner adds a doctor with hours and a portal login and
// a patient, books an appointment (a clash is refused in the dialog); the
// doctor signs in to the doctor portal, sees only their own patient, writes
// and prints a prescription; the owner bills the visit in three
// installments, collects one and prints its receipt.

import { expect, test, type Page } from '@playwright/test';
import { newOwner, registerVerifiedOwner } from './support/api';
import { fillSignIn } from './support/views';

const today = () => new Date().toISOString().slice(0, 10);

async function addDoctor(page: Page, name: string, email: string) {
  await page.getByRole('button', { name: 'Add Doctor' }).click();
  const dialog = page.getByRole('dialog', { name: 'Add New Doctor' });
  await dialog.getByLabel('Full Name *').fill(name);
  await dialog.getByLabel('Email').fill(email);
  for (const day of ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun']) await dialog.getByRole('button', { name: day, exact: true }).click();
  await dialog.getByRole('button', { name: 'Add Doctor' }).click();
  await expect(dialog).toBeHidden();
  await expect(page.getByTestId('doctor-card').filter({ hasText: name })).toContainText('Mon, Tue, Wed, Thu, Fri, Sat, Sun | 09:00 – 18:00');
}

const png = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=', 'base64');

async function addPatient(page: Page, name: string, xray = false) {
  await page.getByRole('button', { name: 'Add Patient' }).click();
  const dialog = page.getByRole('dialog', { name: 'Add New Patient' });
  await dialog.getByLabel('Full Name *').fill(name);
  await dialog.getByLabel('Age *').fill('35');
  await dialog.getByLabel('Gender *').selectOption('Female');
  if (xray) {
    await dialog.getByLabel('X-Rays / Medical Images').setInputFiles({ name: 'xray.png', mimeType: 'image/png', buffer: png });
    await expect(dialog.getByRole('img', { name: 'xray.png' })).toBeVisible();
  }
  await dialog.getByRole('button', { name: 'Add Patient' }).click();
  await expect(dialog).toBeHidden();
  await expect(page.getByRole('row', { name: new RegExp(name) })).toContainText('35 yrs');
}

async function book(page: Page, patient: string, doctor: string, time: string) {
  await page.getByRole('button', { name: 'Book Appointment' }).click();
  const dialog = page.getByRole('dialog', { name: 'Book New Appointment' });
  await dialog.getByLabel('Patient').selectOption({ label: patient });
  await dialog.getByLabel('Doctor').selectOption({ label: doctor });
  await dialog.getByLabel('Date').fill(today());
  await dialog.getByLabel('Time').fill(time);
  await expect(dialog.getByText(/^Available: /)).toBeVisible();
  await dialog.getByRole('button', { name: 'Book Appointment' }).click();
  return dialog;
}

test('a clinic books, prescribes through the doctor portal and bills in installments', async ({ page, browser, request }) => {
  const owner = newOwner('clinic');
  await registerVerifiedOwner(request, owner, 'Medical Clinic');
  await fillSignIn(page, owner.email, owner.password);
  await expect(page).toHaveURL(/\/admin\/medical\/dashboard$/);
  await expect(page.getByRole('heading', { name: 'Medical Dashboard' })).toBeVisible();

  const doctorEmail = `amara.${Date.now()}@clinic.test`;
  await page.goto('/admin/medical/doctors');
  await expect(page.getByText('No doctors found')).toBeVisible();
  await addDoctor(page, 'Amara Osei', doctorEmail);
  await addDoctor(page, 'Lukas Brandt', `lukas.${Date.now()}@clinic.test`);
  const amara = page.getByTestId('doctor-card').filter({ hasText: 'Amara Osei' });
  await amara.getByRole('button', { name: 'Portal Access' }).click();
  const access = page.getByRole('dialog', { name: 'Doctor Portal Access — Amara Osei' });
  await expect(access.getByLabel('Email')).toHaveValue(doctorEmail);
  await expect(access.getByRole('button', { name: 'Grant Access' })).toBeDisabled();
  await access.getByLabel('Password *').fill('Doctor-Pass-1');
  await access.getByRole('button', { name: 'Grant Access' }).click();
  await expect(page.getByText('Portal access granted')).toBeVisible();
  await expect(amara.getByRole('button', { name: 'Revoke Portal' })).toBeVisible();

  await page.goto('/admin/medical/patients');
  await addPatient(page, 'Nadia Rahman', true);
  // The scan is shown through the session, not from a public address.
  await page.getByRole('row', { name: /Nadia Rahman/ }).getByRole('button', { name: '1 Images' }).click();
  const preview = page.getByRole('dialog', { name: 'File preview' });
  await expect(preview.getByRole('img', { name: 'xray.png' })).toHaveAttribute('src', /^blob:/);
  await expect(preview).toContainText('1 / 1');
  await preview.getByRole('button', { name: 'Close preview' }).click();
  await addPatient(page, 'Tomas Eriksen');

  await page.goto('/admin/medical/appointments');
  await expect(await book(page, 'Nadia Rahman', 'Amara Osei', '10:00')).toBeHidden();
  await expect(await book(page, 'Tomas Eriksen', 'Lukas Brandt', '10:00')).toBeHidden();
  // The same doctor's slot again: the service refuses and the dialog says why.
  const clash = await book(page, 'Tomas Eriksen', 'Amara Osei', '10:15');
  await expect(clash.getByText(/Amara Osei already has an appointment at 10:00/)).toBeVisible();
  await clash.getByRole('button', { name: 'Cancel' }).click();
  await expect(page.getByRole('row', { name: /Nadia Rahman/ })).toContainText('Scheduled');

  // The doctor, signed in on their own.
  const doctorContext = await browser.newContext();
  const doctor = await doctorContext.newPage();
  await fillSignIn(doctor, doctorEmail, 'Doctor-Pass-1');
  await expect(doctor).toHaveURL(/\/doctor\/dashboard$/);
  await expect(doctor.getByRole('heading', { name: 'Welcome, Dr. Amara Osei' })).toBeVisible();
  await doctor.goto('/doctor/patients');
  await expect(doctor.getByTestId('doctor-patient')).toHaveCount(1);
  await expect(doctor.getByTestId('doctor-patient')).toContainText('Nadia Rahman');
  await doctor.getByRole('button', { name: 'Prescriptions' }).click();
  await expect(doctor.getByText('No prescriptions yet')).toBeVisible();
  await doctor.getByRole('button', { name: 'New Prescription' }).click();
  await expect(doctor.getByRole('heading', { name: 'New Prescription' })).toBeVisible();
  await doctor.getByRole('button', { name: 'Save Prescription' }).click();
  await expect(doctor.getByText('Diagnosis is required')).toBeVisible();
  await doctor.getByLabel('Diagnosis').fill('Hypertension');
  await doctor.getByLabel('Drug Name *').fill('Amlodipine');
  await doctor.getByLabel('Dosage').fill('5mg');
  await doctor.getByRole('button', { name: 'Save Prescription' }).click();
  await expect(doctor.getByText('Prescription added')).toBeVisible();
  const card = doctor.getByTestId('prescription-card');
  await expect(card).toContainText('Hypertension');
  await expect(card).toContainText('Dr. Amara Osei');
  const [rx] = await Promise.all([doctor.waitForEvent('popup'), card.getByRole('button', { name: 'Print' }).click()]);
  await expect(rx.getByText('Medical Prescription')).toBeVisible();
  await expect(rx.getByText('1. Amlodipine')).toBeVisible();
  await rx.close();
  await doctorContext.close();

  // The owner bills the visit in three installments and collects the first.
  await page.goto('/admin/medical/patients');
  await page.getByRole('button', { name: 'Actions for Nadia Rahman' }).click();
  await page.getByRole('menuitem', { name: 'Invoices' }).click();
  const panel = page.getByRole('dialog', { name: 'Invoices — Nadia Rahman' });
  await expect(panel.getByText('No invoices yet. Create the first one.')).toBeVisible();
  await panel.getByRole('button', { name: 'New Invoice' }).click();
  const dialog = page.getByRole('dialog', { name: 'New Invoice' });
  await dialog.getByLabel('Description 1').fill('Consultation');
  await dialog.getByLabel('Amount 1').fill('100');
  await dialog.getByLabel('Enable Installments').check();
  await dialog.getByLabel('Number of Installments').fill('3');
  await expect(dialog.getByLabel('Installment 3 amount')).toHaveValue('33.34');
  await dialog.getByRole('button', { name: 'Create Invoice' }).click();
  await expect(dialog.getByText('Please set a due date for all installments.')).toBeVisible();
  for (const [i, day] of ['2030-01-10', '2030-02-10', '2030-03-10'].entries()) await dialog.getByLabel(`Installment ${i + 1} due date`).fill(day);
  await dialog.getByRole('button', { name: 'Create Invoice' }).click();
  await expect(dialog).toBeHidden();
  const invoice = panel.getByTestId('medical-invoice');
  await expect(invoice).toContainText('Partially Paid');
  await invoice.getByRole('button', { name: 'Installments' }).click();
  const rows = invoice.getByTestId('medical-installment');
  await expect(rows).toHaveCount(3);
  await expect(rows.nth(2)).toContainText('33.34');
  await rows.first().getByRole('button', { name: 'Mark Paid' }).click();
  await expect(rows.first()).toContainText('Paid');
  await expect(rows.first().getByRole('button', { name: 'Mark Paid' })).toHaveCount(0);
  const [receipt] = await Promise.all([page.waitForEvent('popup'), rows.first().getByRole('button', { name: 'Print receipt 1' }).click()]);
  await expect(receipt.getByText('Medical Installment Receipt')).toBeVisible();
  await expect(receipt.getByText('33.33').first()).toBeVisible();
  await expect(receipt.getByText('Paid', { exact: true })).toBeVisible();
});

test('the clinic follows a patient up: a reminder, a visit with vitals and an insurance policy', async ({ page, request }) => {
  const owner = newOwner('followup');
  await registerVerifiedOwner(request, owner, 'Medical Clinic');
  await fillSignIn(page, owner.email, owner.password);
  await expect(page).toHaveURL(/\/admin\/medical\/dashboard$/);
  await page.goto('/admin/medical/patients');
  await addPatient(page, 'Leila Haddad');

  await page.goto('/admin/medical/reminders');
  await expect(page.getByText('No reminders found')).toBeVisible();
  await page.getByRole('button', { name: 'New Reminder' }).click();
  const reminder = page.getByRole('dialog', { name: 'New Reminder' });
  await reminder.getByRole('button', { name: 'Save' }).click();
  await expect(page.getByText('Title and reminder date are required')).toBeVisible();
  await reminder.getByLabel('Title').fill('Call about lab results');
  await reminder.getByLabel('Type').selectOption('follow-up');
  await reminder.getByLabel('Reminder Date & Time').fill('2030-01-06T15:30');
  await reminder.getByLabel('Patient').selectOption({ label: 'Leila Haddad' });
  await reminder.getByRole('button', { name: 'Save' }).click();
  await expect(page.getByText('Reminder created')).toBeVisible();
  const card = page.getByTestId('reminder-card');
  await expect(card).toContainText('Follow-Up');
  await expect(card).toContainText('Patient: Leila Haddad');
  await expect(card).toContainText('Jan 6, 2030, 3:30 PM');
  await card.getByRole('button', { name: 'Mark sent' }).click();
  await expect(page.getByText('Marked as sent')).toBeVisible();
  await expect(card).toContainText('sent');

  await page.goto('/admin/medical/patient-tracking');
  await expect(page.getByText('Select a patient to view visit history')).toBeVisible();
  await page.getByRole('button', { name: /Leila Haddad/ }).click();
  await expect(page.getByText('No visits recorded yet')).toBeVisible();
  await page.getByRole('button', { name: 'Add Visit' }).click();
  const visit = page.getByRole('dialog', { name: 'Record Visit' });
  await visit.getByLabel('Visit Date *').fill('2030-01-06');
  await visit.getByLabel('Weight (kg)').fill('70.5');
  await visit.getByLabel('Blood Pressure').fill('120/80');
  await visit.getByLabel('Diagnosis').fill('Seasonal allergy');
  await visit.getByRole('button', { name: 'Save Visit' }).click();
  await expect(page.getByText('Visit recorded', { exact: true })).toBeVisible();
  await expect(page.getByText('1 visit recorded')).toBeVisible();
  await page.getByRole('button', { name: /January 6, 2030/ }).click();
  await expect(page.getByText('70.5 kg')).toBeVisible();
  await expect(page.getByText('120/80 mmHg')).toBeVisible();
  await expect(page.getByText('Seasonal allergy')).toBeVisible();

  await page.goto('/admin/medical/insurance');
  await page.getByRole('button', { name: 'Add Insurance' }).click();
  const policy = page.getByRole('dialog', { name: 'Add Insurance Record' });
  await policy.getByLabel('Patient').selectOption({ label: 'Leila Haddad' });
  await policy.getByLabel('Provider Name').fill('Acme Health');
  await policy.getByLabel('Policy Number').fill('AC-1001');
  await policy.getByLabel('Policy Holder Name').fill('Leila Haddad');
  await policy.getByLabel('Expiration Date').fill('2020-01-01');
  await policy.getByRole('button', { name: 'Save' }).click();
  await expect(page.getByText('Insurance record added')).toBeVisible();
  await expect(page.getByText('Acme Health')).toBeVisible();
  await expect(page.getByText('Expired', { exact: true })).toBeVisible();
});
