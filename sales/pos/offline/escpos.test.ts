import { describe, expect, it } from 'vitest';
import { decodeEscPos } from '../testing/escpos-decode';
import { DRAWER_KICK, asciiText, columnsOf, renderEscPos, wrap, type PaperWidth } from './escpos';
import type { ReceiptData } from './outbox';

const base: ReceiptData = {
  number: 'INV-00042',
  provisional: false,
  businessName: 'Corner Shop',
  placedAt: '2027-01-04T10:15:00.000Z',
  paymentMethod: 'Cash',
  lines: [
    { name: 'Mug', quantity: 2, price: 5, amount: 10 },
    { name: 'Tea', quantity: 0.5, price: 3.3, amount: 1.65 },
  ],
  subtotal: 11.65,
  taxes: [{ name: 'VAT', percentage: 10, amount: 1.17, type: 'excluded' }],
  charges: [{ name: 'Bag', amount: 0.2 }],
  total: 13.02,
  amountPaid: 13.02,
  amountReceived: 20,
  change: 6.98,
};

const cases: { name: string; paper: PaperWidth; receipt: ReceiptData; symbol?: string; expected: string[]; barcode: string }[] = [
  {
    name: 'a cash sale on 80 mm',
    paper: 80,
    receipt: base,
    expected: [
      'Corner Shop',
      '',
      'Invoice #INV-00042',
      '2027-01-04 10:15',
      '-'.repeat(48),
      'Mug',
      '  2 x $5.00                               $10.00',
      'Tea',
      '  0.5 x $3.30                              $1.65',
      '-'.repeat(48),
      'Subtotal                                  $11.65',
      'VAT 10%                                    $1.17',
      'Bag                                        $0.20',
      'TOTAL                                     $13.02',
      'Paid (Cash)                               $13.02',
      'Received                                  $20.00',
      'Change                                     $6.98',
      '',
      '',
    ],
    barcode: 'INV-00042',
  },
  {
    name: 'a provisional card sale on 58 mm with a long name, a partial payment and a non-ASCII symbol',
    paper: 58,
    symbol: '€',
    receipt: {
      ...base,
      number: 'OFF-3-k2x9qa-17',
      provisional: true,
      businessName: 'Café Élise & Söhne Trading Company',
      paymentMethod: 'Card',
      lines: [{ name: 'Extra-long ceramic espresso cup with saucer', quantity: 1, price: 12.5, amount: 12.5 }],
      subtotal: 12.5,
      taxes: [{ name: 'VAT', percentage: 20, amount: 2.08, type: 'included' }],
      charges: [],
      total: 12.5,
      amountPaid: 5,
      amountReceived: undefined,
      change: undefined,
      customerName: 'Zoë',
    },
    expected: [
      'Cafe Elise &',
      'Sohne Trading',
      'Company',
      '',
      '*** PROVISIONAL RECEIPT ***',
      'Sold offline: the invoice number',
      'follows when the sale is synced',
      'Receipt #OFF-3-k2x9qa-17',
      '2027-01-04 10:15',
      'Customer: Zoe',
      '-'.repeat(32),
      'Extra-long ceramic espresso cup',
      'with saucer',
      '  1 x EUR12.50          EUR12.50',
      '-'.repeat(32),
      'Subtotal                EUR12.50',
      'VAT 20% (incl.)          EUR2.08',
      'TOTAL                   EUR12.50',
      'Paid (Card)              EUR5.00',
      'Balance Due              EUR7.50',
      '',
      '',
    ],
    barcode: 'OFF-3-k2x9qa-17',
  },
];

describe('the ESC/POS receipt', () => {
  it.each(cases)('$name', ({ paper, receipt, symbol, expected, barcode }) => {
    const decoded = decodeEscPos(renderEscPos(receipt, { paper, symbol: symbol ?? '$' }));
    expect(decoded.lines).toEqual(expected);
    expect(decoded.barcodes).toEqual([barcode]);
    expect(decoded.cuts).toBe(1);
    expect(decoded.drawerKicks).toBe(0);
    expect(decoded.widest).toBeLessThanOrEqual(columnsOf(paper));
  });

  it('kicks the drawer with its own command', () => {
    expect(decodeEscPos(DRAWER_KICK)).toMatchObject({ drawerKicks: 1, cuts: 0, lines: [] });
  });

  it.each([
    ['Crème brûlée', 'Creme brulee'],
    ['tab\there', 'tab here'],
    ['漢字', '??'],
    ['\u0007bell', '?bell'],
  ])('sends %j as %j', (text, ascii) => expect(asciiText(text)).toBe(ascii));

  it('wraps words and splits a word longer than the line', () => {
    expect(wrap('a bb ccc', 4)).toEqual(['a bb', 'ccc']);
    expect(wrap('abcdefghij', 4)).toEqual(['abcd', 'efgh', 'ij']);
    expect(wrap('', 4)).toEqual(['']);
  });
});
