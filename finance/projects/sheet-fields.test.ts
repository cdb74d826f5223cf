// A project's sheet link: the field lists, default letters and the mapping
// found from a sheet's headers.
import { describe, expect, it } from 'vitest';
import { headerAutoMap, mappingBody, projectDefaultMapping, projectSheetFields, projectSheetTemplate } from './sheet-fields';

const sales = projectSheetFields('ecommerce');
const defaults = projectDefaultMapping(sales, 'ecommerce');

describe('project sheet fields', () => {
  it('letters the first eleven sale fields and lists a category’s extra fields last', () => {
    expect(Object.values(defaults).join('')).toBe('ABCDEFGHIJK');
    expect(['cardUsed', 'title', 'employeeName'].map((k) => defaults[k])).toEqual([undefined, undefined, undefined]);
    const ppc = projectSheetFields('ppc');
    expect(ppc.filter((f) => f.required).map((f) => f.key)).toEqual(['incomeDate', 'amount']);
    expect(ppc.filter((f) => f.extra).map((f) => f.label)).toEqual(['Platform', 'Ad Spend', 'Clicks', 'Conversions']);
    expect(mappingBody({ incomeDate: 'A', amount: 'C', platform: 'H', clicks: '' }, ppc)).toEqual({ incomeDate: 'A', amount: 'C', extra: { platform: 'H' } });
    expect(projectSheetFields('web_development')).toEqual([]);
  });

  it('writes the template with the labels and a sample row', () => {
    const t = projectSheetTemplate(sales, 'ecommerce');
    expect([t.filename, t.sheetName, t.columnWidth]).toEqual(['google_sheet_template.xlsx', 'Sales Data', 22]);
    expect(t.rows[0][3]).toBe('Payout');
    expect(t.rows[1].length).toBe(14);
    const seo = projectSheetFields('seo');
    expect(projectSheetTemplate(seo, 'universal').rows[1].slice(0, 4)).toEqual(['2026-06-01', '', '100', '']);
  });
});

describe('headerAutoMap', () => {
  it.each([
    ['Order Number and Supplier Order', [['Order Number', 'Supplier Order']], { customerOrderNumber: 'A', orderNumber: 'B' }],
    [
      'a title row above the headers',
      [['June sales'], ['Sale Date', 'Buyer', 'Sale  Price', 'QTY', 'Tracking #', 'Status', 'Tax', 'Staff']],
      { incomeDate: 'A', customerName: 'B', amount: 'C', quantity: 'D', trackingNumber: 'E', status: 'F', taxAmount: 'G', employeeName: 'H' },
    ],
    ['plain order columns after a customer order column', [['Customer Order #', 'Order #', 'Order No']], { customerOrderNumber: 'A', orderNumber: 'B' }],
    ['a column is taken once', [['Amount', 'Received Amount', 'Date', 'Order Date']], { amount: 'A', incomeDate: 'C' }],
  ])('%s', (_name, rows, found) => {
    expect(headerAutoMap(rows, sales, defaults)).toEqual({ ...defaults, ...found });
  });

  it('keeps the default letters when no header is known', () => {
    expect(headerAutoMap([['x', 'y']], sales, defaults)).toEqual(defaults);
  });
});
