// The real-estate desk's own rules: what a property save sends, the texts of
// rent generation, the printed rent invoice, the lead file reader, the
// viewing countdown and the deals board's columns.

import { describe, expect, it } from 'vitest';
import { defaultCardTemplate } from '../../sales/documents';
import { dealsByColumn } from './DealsBoardView';
import { leadsFromCells } from './lead-import';
import { stagesOf } from './LeadsView';
import { amenitiesOf, propertyBody } from './PropertiesView';
import { generatedText } from './RentCollectionView';
import { buildRentInvoiceHtml } from './rentInvoicePrinter';
import type { Deal, DealColumn } from './types';
import { countdown } from './ViewingsView';

const form = {
  title: ' Palm Villa ', propertyType: '', isMultiUnit: false, addressLine1: '4 Orchard Lane', addressLine2: '', city: 'Springfield', state: '', country: 'US',
  postalCode: '', owner: null, amenities: 'Parking, , Pool ,Gym', description: '', purpose: 'Sale', listPrice: '450000', bedrooms: '4', bathrooms: '2.5', areaSqFt: '', furnishing: '',
};

describe('property saves', () => {
  it('splits amenities at commas and drops blanks', () => {
    expect(amenitiesOf('Parking, , Pool ,Gym')).toEqual(['Parking', 'Pool', 'Gym']);
    expect(amenitiesOf('')).toEqual([]);
  });
  it('sends listing details only for a new single unit, and an edit clears what was emptied', () => {
    const created = propertyBody(form, false, 'USD');
    expect(created).toMatchObject({ title: 'Palm Villa', isMultiUnit: false, amenities: ['Parking', 'Pool', 'Gym'], purpose: 'Sale', listPrice: 450000, bathrooms: 2.5, currency: 'USD' });
    expect(created).not.toHaveProperty('state');
    expect(created).not.toHaveProperty('areaSqFt');
    expect(propertyBody({ ...form, isMultiUnit: true }, false, 'USD')).not.toHaveProperty('listPrice');
    const edited = propertyBody(form, true, 'USD');
    expect(edited).not.toHaveProperty('listPrice');
    expect(edited).not.toHaveProperty('isMultiUnit');
    expect(edited.state).toBeNull();
  });
});

describe('rent', () => {
  it.each([
    [0, 'No new invoices due yet — everything is already up to date'],
    [1, '1 invoice generated'],
    [3, '3 invoices generated'],
  ])('generating %i reads %s', (n, text) => expect(generatedText(n)).toBe(text));

  const invoice = {
    invoiceNumber: 'RE-RI-0007', propertyTitle: 'Sunrise <Apartments>', unitNumber: '101', tenantName: 'Omar', periodStart: '2026-01-01', periodEnd: '2026-01-31',
    dueDate: '2026-01-05', amount: 1200, status: 'Paid', paidAt: '2026-01-04T10:00:00.000Z', paymentMethod: 'Cash',
  };
  const print = (i: typeof invoice) => buildRentInvoiceHtml({ invoice: i, symbol: '$', businessName: 'Keystone', template: defaultCardTemplate('Thank you for your prompt payment.') });
  it('prints a paid invoice with its paid date and method, escaped', () => {
    const html = print(invoice);
    expect(html).toContain('<title>Rent Invoice – RE-RI-0007</title>');
    expect(html).toContain('Sunrise &lt;Apartments&gt; (Unit 101)');
    expect(html).toContain('Jan 1, 2026 – Jan 31, 2026');
    expect(html).toContain('Jan 4, 2026 (Cash)');
    expect(html).toContain('background:#16a34a');
    expect(html).toContain('Amount Due');
    expect(html).toContain('$1,200.00');
  });
  it('prints no "Paid On" line for a pending invoice', () => {
    const html = print({ ...invoice, status: 'Pending' });
    expect(html).not.toContain('Paid On');
    expect(html).toContain('background:#d97706');
  });
});

describe('lead files', () => {
  it('maps header aliases, reports nameless rows by sheet row and keeps the rest', () => {
    const read = leadsFromCells([
      ['Full Name', 'Mobile', 'Email Address', 'Source', 'Note'],
      ['Ann', '+12025550143', '', 'Website', ''],
      ['Bob', '', 'bob@example.com', '', 'Call later'],
      ['', '', 'x@example.com', '', ''],
      ['Cy', '', '', '', ''],
    ]);
    expect(read.issues).toEqual(['Row 4: "name" is required but missing']);
    expect(read.rows).toEqual([
      { name: 'Ann', phone: '+12025550143', source: 'Website' },
      { name: 'Bob', email: 'bob@example.com', notes: 'Call later' },
      { name: 'Cy' },
    ]);
  });
  it('calls a sheet without data rows empty', () => {
    expect(leadsFromCells([['Name']]).issues).toEqual(['The file is empty or has no data rows.']);
    expect(leadsFromCells([]).rows).toEqual([]);
  });
  it('leaves the viewing stage out of a plain pipeline', () => {
    expect(stagesOf(false)).not.toContain('Viewing Scheduled');
    expect(stagesOf(true)).toContain('Viewing Scheduled');
  });
});

describe('viewings and deals', () => {
  const at = (time: string) => ({ status: 'Scheduled', scheduledDate: '2026-03-02', scheduledTime: time });
  it.each([
    ['10:00', '10:20', 'Now'],
    ['10:00', '10:31', 'Past'],
    ['12:00', '10:00', 'In 2h'],
    ['10:45', '10:00', 'In 45m'],
  ])('a viewing at %s seen at %s shows %s', (time, seen, text) => {
    expect(countdown(at(time), new Date(`2026-03-02T${seen}:00`)).text).toBe(text);
  });
  it('shows the status of a viewing without a time', () => {
    expect(countdown({ status: 'Scheduled', scheduledDate: '2026-03-02', scheduledTime: '' }, new Date()).text).toBe('Scheduled');
  });
  it('groups deals by their loaded column in order and drops the rest', () => {
    const columns: DealColumn[] = [{ id: '1', name: 'New', isWonStage: false, isLostStage: false }];
    const deal = (id: string, column: string, order: number) => ({ id, column: { id: column }, order }) as Deal;
    const grouped = dealsByColumn(columns, [deal('a', '1', 2), deal('b', '1', 0), deal('c', '9', 0)]);
    expect(grouped.get('1')!.map((d) => d.id)).toEqual(['b', 'a']);
    expect(grouped.size).toBe(1);
  });
});
