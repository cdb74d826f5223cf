// The sign-up wizard in the mounted interface: each step's checks before it
// moves on, the chosen business types, the body it registers with, and the
// terms and privacy texts, read over the wizard or on their own pages.
import { screen, waitFor, within } from '@testing-library/react';
import userEventBase from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { openApp } from './testing/open-app';
import { stubService, type StubAnswer } from './testing/service-stub';

// No pause between keystrokes: the wizard's forms are long.
const userEvent = userEventBase.setup({ delay: null });

const TYPES = [
  { id: 1, name: 'Retail' },
  { id: 2, name: 'Restaurant' },
  { id: 3, name: 'Pharmacy' },
];

function service(register: StubAnswer = { status: 201, body: { data: { email: 'ayesha@shop.com' } } }) {
  return stubService({ 'GET /user/business-types': { body: { data: TYPES } }, 'POST /user/register': register });
}

const next = () => userEvent.click(screen.getByRole('button', { name: 'Next' }));
const typeButton = (name: string) => screen.getByRole('button', { name: new RegExp(`^${name}`) });
/** Puts text into the labelled field as a paste. */
async function fill(label: string, text: string) {
  await userEvent.click(screen.getByLabelText(label));
  await userEvent.paste(text);
}
const errorsShown = (...texts: string[]) => texts.forEach((text) => expect(screen.getByText(text)).toBeTruthy());

/** Waits for the view's script and the business types. */
const opened = () => screen.findByRole('button', { name: 'Retail' }, { timeout: 5000 });

async function businessStep(choices: string[]) {
  await opened();
  await fill('Business Name', 'Corner Shop');
  for (const name of choices) await userEvent.click(typeButton(name));
  await next();
}

async function remainingSteps() {
  await screen.findByLabelText('Owner Full Name');
  await fill('Owner Full Name', 'Ayesha Khan');
  await fill('Email Address', 'ayesha@shop.com');
  await fill('Phone Number', '03001234567');
  await userEvent.selectOptions(screen.getByLabelText('Country / Region'), 'Pakistan');
  await next();
  await screen.findByLabelText('Password');
  await fill('Password', 'Secret123');
  await fill('Confirm Password', 'Secret123');
  await next();
  await userEvent.click(await screen.findByLabelText('I agree to the'));
  await userEvent.click(screen.getByRole('button', { name: 'Create Account' }));
}

// The first test also loads the view's script and the phone metadata.
describe('SignUpWizard', { timeout: 15_000 }, () => {
  it('checks each step in order before moving on, then registers and asks for the code', async () => {
    const stub = service();
    const app = openApp('/signup?ref=friend7');
    await opened();

    await next();
    errorsShown('Business name is required', 'Please select a business type');
    await fill('Business Name', ' Corner Shop ');
    expect(screen.queryByText('Business name is required')).toBeNull();
    await userEvent.click(typeButton('Restaurant'));
    expect(typeButton('Restaurant').textContent).toBe('RestaurantPrimary');
    await next();

    expect(await screen.findByRole('heading', { name: 'Your Profile' })).toBeTruthy();
    await next();
    errorsShown('Owner name is required', 'Email is required', 'Phone number is required', 'Country is required');
    await fill('Email Address', 'ayesha@shop');
    await next();
    errorsShown('Invalid email format');
    await userEvent.click(screen.getByRole('button', { name: 'Back' }));
    expect(screen.getByLabelText('Business Name')).toHaveProperty('value', ' Corner Shop ');
    await next();
    expect(screen.queryByText('Owner name is required')).toBeNull();
    await fill('Owner Full Name', 'Ayesha Khan');
    await userEvent.clear(screen.getByLabelText('Email Address'));
    await fill('Email Address', 'ayesha@shop.com');
    await fill('Phone Number', '0300123');
    await userEvent.selectOptions(screen.getByLabelText('Country / Region'), 'Pakistan');
    await next();
    errorsShown('Invalid phone number');
    await fill('Phone Number', '4567');
    await next();

    expect(await screen.findByRole('heading', { name: 'Secure Your Account' })).toBeTruthy();
    await fill('Password', 'abcdefgh');
    await next();
    errorsShown('Must contain 1 uppercase letter', 'Passwords do not match');
    await userEvent.clear(screen.getByLabelText('Password'));
    await fill('Password', 'Secret123');
    await fill('Confirm Password', 'Secret123');
    await next();

    expect(await screen.findByRole('heading', { name: 'Almost There!' })).toBeTruthy();
    const referral = screen.getByLabelText('Referral Code') as HTMLInputElement;
    expect(referral.value).toBe('friend7');
    await userEvent.clear(referral);
    await userEvent.type(referral, ' ayesha10 ');
    expect(referral.value).toBe(' AYESHA10 ');
    await userEvent.click(screen.getByRole('button', { name: 'Create Account' }));
    errorsShown('You must accept the terms');
    await userEvent.click(screen.getByLabelText('I agree to the'));
    await userEvent.click(screen.getByRole('button', { name: 'Create Account' }));

    await waitFor(() => expect(app.where()).toBe('/otp-verification?email=ayesha%40shop.com&flow=signup'));
    // The code went out with the registration: no resend within its minute.
    expect(await screen.findByRole('button', { name: /^Resend in (60|59)s$/ })).toHaveProperty('disabled', true);
    expect(stub.sent('POST /user/register')[0].body).toEqual({
      businessName: 'Corner Shop',
      ownerName: 'Ayesha Khan',
      email: 'ayesha@shop.com',
      phone: '+923001234567',
      password: 'Secret123',
      businessType: 'Restaurant',
      additionalBusinessTypeIds: [],
      country: 'Pakistan',
      refCode: 'AYESHA10',
    });
  });

  it.each([
    { choices: ['Retail', 'Restaurant', 'Retail'], primary: 'Restaurant', additional: [] },
    { choices: ['Pharmacy', 'Retail', 'Restaurant'], primary: 'Pharmacy', additional: [1, 2] },
    { choices: ['Retail', 'Restaurant', 'Pharmacy', 'Restaurant'], primary: 'Retail', additional: [3] },
  ])('choosing $choices registers $primary with $additional', async ({ choices, primary, additional }) => {
    const stub = service();
    openApp('/signup');
    await businessStep(choices);
    await remainingSteps();
    await waitFor(() => expect(stub.sent('POST /user/register')).toHaveLength(1));
    const body = stub.sent('POST /user/register')[0].body as Record<string, unknown>;
    expect([body.businessType, body.additionalBusinessTypeIds, 'refCode' in body]).toEqual([primary, additional, false]);
  });

  it('shows a refused sign-up under the form and stays', async () => {
    service({ status: 409, body: { message: 'Email already registered' } });
    const app = openApp('/signup');
    await businessStep(['Retail']);
    await remainingSteps();
    expect((await screen.findByRole('alert')).textContent).toBe('Email already registered');
    expect(app.where()).toBe('/signup');
  });

  it.each([
    { link: 'Terms & Conditions', path: '/legal/terms', text: 'Our terms.' },
    { link: 'Privacy Policy', path: '/legal/privacy', text: 'Our privacy text.' },
  ])('opens "$link" over the last step and keeps everything typed', async ({ link, path, text }) => {
    const stub = stubService({
      'GET /user/business-types': { body: { data: TYPES } },
      'POST /user/register': { status: 201, body: { data: { email: 'ayesha@shop.com' } } },
      [`GET ${path}`]: { body: { data: { title: link, text: `${text}\n\nSecond part.` } } },
    });
    const app = openApp('/signup');
    await businessStep(['Retail']);
    await screen.findByLabelText('Owner Full Name');
    await fill('Owner Full Name', 'Ayesha Khan');
    await fill('Email Address', 'ayesha@shop.com');
    await fill('Phone Number', '03001234567');
    await userEvent.selectOptions(screen.getByLabelText('Country / Region'), 'Pakistan');
    await next();
    await fill('Password', 'Secret123');
    await fill('Confirm Password', 'Secret123');
    await next();
    await fill('Referral Code', 'abc');

    await userEvent.click(await screen.findByRole('link', { name: link }));
    const dialog = await screen.findByRole('dialog', { name: link });
    expect(await within(dialog).findByText(text)).toBeTruthy();
    expect(within(dialog).getByText('Second part.')).toBeTruthy();
    expect(app.where()).toBe('/signup');
    await userEvent.click(within(dialog).getByRole('button', { name: 'Close' }));
    expect(screen.queryByRole('dialog')).toBeNull();

    expect(screen.getByLabelText('Referral Code')).toHaveProperty('value', 'ABC');
    await userEvent.click(screen.getByLabelText('I agree to the'));
    await userEvent.click(screen.getByRole('button', { name: 'Create Account' }));
    await waitFor(() => expect(stub.sent('POST /user/register')).toHaveLength(1));
    expect(stub.sent('POST /user/register')[0].body).toMatchObject({ ownerName: 'Ayesha Khan', password: 'Secret123', refCode: 'ABC' });
  });

  it.each([
    { path: '/terms', heading: 'Terms & Conditions' },
    { path: '/privacy', heading: 'Privacy Policy' },
  ])('$path is a page of its own', async ({ path, heading }) => {
    stubService({ [`GET /legal${path}`]: { body: { data: { title: heading, text: 'Plain words.' } } } });
    const app = openApp(path);
    expect(await screen.findByRole('heading', { name: heading }, { timeout: 5000 })).toBeTruthy();
    expect(await screen.findByText('Plain words.')).toBeTruthy();
    expect(app.where()).toBe(path);
  });

  it('says so when a text cannot be loaded', async () => {
    stubService({ 'GET /legal/terms': { status: 503, body: { message: 'This page is not available right now' } } });
    openApp('/terms');
    expect((await screen.findByRole('alert', {}, { timeout: 5000 })).textContent).toBe('This page could not be loaded. Please try again later.');
  });
});
