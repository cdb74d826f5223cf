// The desk's client rules and printed documents.
import { describe, expect, it } from 'vitest';
import { ageOf, availabilityHint, birthDateFor, installmentSplit, invoiceTotals } from './clinic';
import { invoiceSymbol, medicalInvoiceHtml, prescriptionHtml, type ClinicPrintContext } from './print';
import type { MedicalInvoice, Prescription } from './types';

const in2026 = new Date('2026-06-01T12:00:00');

describe('ages', () => {
  it('sends the first of January of the year the age stands for, and reads it back by year', () => {
    expect(birthDateFor('35', in2026)).toBe('1991-01-01');
    expect(birthDateFor('0', in2026)).toBeUndefined();
    expect(birthDateFor('', in2026)).toBeUndefined();
    expect(ageOf('1991-01-01', in2026)).toBe(35);
    expect(ageOf('1991-01-01', new Date('2027-03-01T00:00:00'))).toBe(36);
    expect(ageOf(null, in2026)).toBeNull();
  });
});

describe('availabilityHint', () => {
  const week = { workingDays: ['Mon', 'Tue', 'Wed', 'Thu', 'Fri'], workStartTime: '09:00', workEndTime: '18:00' };
  it.each([
    ['2026-01-04', '10:00', 'red', 'Dr. is not available on Suns.'],
    ['2026-01-05', '18:00', 'green', 'Available: Mon, Tue, Wed, Thu, Fri | 09:00 – 18:00'],
    ['2026-01-05', '18:01', 'orange', 'Outside working hours (09:00 – 18:00)'],
    ['2026-01-05', '', 'green', 'Available: Mon, Tue, Wed, Thu, Fri | 09:00 – 18:00'],
  ])('%s at %s is %s', (date, time, tone, text) => {
    expect(availabilityHint(week, date, time)).toEqual({ tone, text });
  });
  it('says nothing without a schedule or a date', () => {
    expect(availabilityHint(null, '2026-01-05', '10:00')).toBeNull();
    expect(availabilityHint(week, '', '10:00')).toBeNull();
  });
});

describe('invoice figures', () => {
  it('adds tax to the lines and splits totals so the installments sum to them', () => {
    expect(invoiceTotals([1000, 500], true, 16)).toEqual({ subtotal: 1500, tax: 240, total: 1740 });
    expect(invoiceTotals([1000, 500], false, 16).total).toBe(1500);
    expect(installmentSplit(100, 3)).toEqual([33.33, 33.33, 33.34]);
    for (const [total, n] of [[1740, 7], [0.05, 3], [999.99, 24]] as const) {
      const parts = installmentSplit(total, n);
      expect(Math.round(parts.reduce((a, b) => a + b, 0) * 100)).toBe(Math.round(total * 100));
    }
  });
});

const ctx = (over: Partial<ClinicPrintContext> = {}): ClinicPrintContext => ({
  clinicName: 'Demo Clinic',
  logoUrl: '/uploads/logo.png',
  template: null,
  symbol: '$',
  ...over,
});
const rx: Prescription = {
  id: '1',
  diagnosis: 'Hypertension',
  medications: [
    { name: 'Amlodipine', dosage: '5mg', frequency: '', duration: '', instructions: '' },
    { name: '', dosage: '1', frequency: '', duration: '', instructions: '' },
    { name: 'Aspirin', dosage: '', frequency: 'Daily', duration: '', instructions: 'After meals' },
  ],
  notes: '',
  prescribedDate: '2026-01-06',
  nextVisitDate: '',
  doctor: { name: 'Dr. Osei', specialization: 'GP' },
};

describe('prescription print', () => {
  it('numbers only the named medications and escapes what it prints', () => {
    const html = prescriptionHtml({ ...rx, diagnosis: '<b>x</b>' }, { name: 'Nadia', gender: 'Female' }, ctx(), in2026);
    expect(html).toContain('1. Amlodipine');
    expect(html).toContain('2. Aspirin');
    expect(html).not.toContain('3. ');
    expect(html).toContain('&lt;b&gt;x&lt;/b&gt;');
    expect(html).toContain('January 6, 2026');
    expect(html).toContain('This prescription is valid as directed by the prescribing doctor.');
  });
  it('prints the ℞ sign when the template hides the logo, and the age box by what is known', () => {
    expect(prescriptionHtml(rx, { name: 'N' }, ctx({ template: { showLogo: false } }))).toContain('℞');
    expect(prescriptionHtml(rx, { name: 'N' }, ctx())).toContain('/uploads/logo.png');
    expect(prescriptionHtml(rx, { name: 'N', gender: 'Female' }, ctx())).toContain('>Female<');
    expect(prescriptionHtml(rx, { name: 'N' }, ctx())).not.toContain('Age / Gender');
  });
});

describe('medical invoice print', () => {
  const invoice: MedicalInvoice = {
    id: '9',
    patient: { id: '1', name: 'Nadia' },
    lineItems: [{ description: 'Consultation', amount: 1000 }],
    subtotal: 1000,
    taxRate: 16,
    taxAmount: 160,
    total: 1160,
    status: 'Draft',
    installmentsEnabled: false,
    notes: '',
    currency: 'EUR',
    createdAt: '2026-01-06T10:00:00Z',
  };
  it('writes amounts in the invoice currency', () => {
    expect(invoiceSymbol(invoice, '$')).toBe('€');
    expect(invoiceSymbol({ currency: null }, '$')).toBe('$');
    const html = medicalInvoiceHtml(invoice, ctx(), null, null);
    expect(html).toContain('€1160.00');
    expect(html).toContain('Tax (16%)');
    expect(html).toContain('Thank you for choosing Demo Clinic.');
  });
});
