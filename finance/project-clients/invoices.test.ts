// What the clients view works out itself: the installment split, the
// editor's totals and body, money text, the summary conversion, who holds
// a code, and the two printed documents.
import { describe, expect, it } from 'vitest';
import { buildClientInstallmentReceiptHtml, buildClientInvoiceHtml, type ClientDocumentInput } from '../../sales/documents';
import { holdsCode } from './ProjectClientsView';
import { editorDraft, editorTotals, installmentSplit, invoiceBody, invoiceMoney, summaryFigure, type ClientInvoice } from './invoices';
import { clientUpdateBody } from './project-clients-store';

describe('installment split', () => {
  it.each([
    [100, 3, ['33.33', '33.33', '33.34']],
    [10, 3, ['3.33', '3.33', '3.34']],
    [0.05, 2, ['0.03', '0.02']],
    [110, 2, ['55.00', '55.00']],
  ])('%s in %s', (total, count, want) => {
    expect(installmentSplit(count, total, []).map((r) => r.amount)).toEqual(want);
  });

  it('keeps due dates by position and leaves new rows without one', () => {
    const rows = installmentSplit(3, 90, [{ amount: '1', dueDate: '2027-02-01' }, { amount: '1', dueDate: '2027-03-01' }]);
    expect(rows.map((r) => r.dueDate)).toEqual(['2027-02-01', '2027-03-01', '']);
  });
});

describe('editor', () => {
  it('counts undescribed lines in the totals but drops them when saving', () => {
    const d = { ...editorDraft(null, 0, 'USD'), lines: [{ description: 'Design', amount: '100' }, { description: '  ', amount: '50' }] };
    expect(editorTotals(d.lines.map((l) => l.amount), true, 10, true, 15)).toEqual({ subtotal: 150, tax: 15, total: 165, cut: 24.75, net: 140.25 });
    const made = invoiceBody(d, 'USD');
    expect('body' in made && made.body.lineItems).toEqual([{ description: 'Design', amount: 100 }]);
    expect('body' in made && made.body.currency).toBeUndefined();
  });

  it.each([
    [{ lines: [{ description: ' ', amount: '5' }] }, 'Add at least one line item with a description.'],
    [{ split: true, rows: [{ amount: '50', dueDate: '2027-01-01' }, { amount: '50', dueDate: '' }] }, 'Please set a due date for all installments.'],
  ])('refuses %j', (patch, error) => {
    const d = { ...editorDraft(null, 0, 'USD'), lines: [{ description: 'Work', amount: '100' }], ...patch };
    expect(invoiceBody(d, 'USD')).toEqual({ error });
  });

  it('sends a foreign currency, the split rows and no third party when it is off', () => {
    const d = {
      ...editorDraft(null, 8, 'USD'),
      lines: [{ description: 'Work', amount: '100' }],
      currency: 'EUR',
      thirdPct: '20',
      showThird: true,
      split: true,
      rows: [{ amount: '54', dueDate: '2027-01-01' }, { amount: '54', dueDate: '2027-02-01' }],
    };
    const made = invoiceBody(d, 'USD');
    if (!('body' in made)) throw new Error(made.error);
    expect(made.body).toMatchObject({ currency: 'EUR', taxRate: 8, thirdPartyEnabled: false, thirdPartyPercentage: 0, showThirdPartyToClient: false });
    expect(made.body.installments).toEqual([
      { installmentNumber: 1, amount: 54, dueDate: '2027-01-01' },
      { installmentNumber: 2, amount: 54, dueDate: '2027-02-01' },
    ]);
  });

  it('starts an edit from the invoice', () => {
    const inv = {
      id: '1', status: 'Draft', lineItems: [], notes: 'n', taxRate: '0', subtotal: 0, taxAmount: 0, total: 10, currency: '', amountPaid: 0,
      installmentsEnabled: true, installments: [{ id: 'a', installmentNumber: 1, amount: '5', dueDate: '2027-01-05T00:00:00Z', status: 'Paid', paidAt: null }],
      paymentProofUrl: null, paymentSubmittedAt: null, createdAt: '', sentToClientAt: '2027-01-01',
    } as ClientInvoice;
    const d = editorDraft(inv, 17, 'PKR');
    expect([d.lines, d.taxOn, d.taxRate, d.currency, d.count, d.rows[0], d.send]).toEqual([
      [{ description: '', amount: '' }], false, '17', 'PKR', 1, { amount: '5', dueDate: '2027-01-05' }, true,
    ]);
  });
});

describe('money and codes', () => {
  it.each([
    [1234.5, 'EUR', '€1,234.50'],
    ['99', 'XYZ', 'XYZ 99.00'],
    [7, '', 'Rs7.00'],
    [null, 'USD', '—'],
  ])('%s %s', (amount, code, want) => expect(invoiceMoney(amount, code, 'Rs')).toBe(want));

  it('converts each currency of the summary into the display currency', () => {
    const summary = { byCurrency: { '': { earning: 280, paid: 0, pending: 280 }, EUR: { earning: 8, paid: 8, pending: 0 }, ZZZ: { earning: 5, paid: 0, pending: 5 } } };
    const rates = { USD: 1, PKR: 280, EUR: 0.8 };
    expect(summaryFigure(summary, 'earning', 'USD', 'PKR', rates)).toBeCloseTo(1 + 10 + 5);
    expect(summaryFigure(null, 'earning', 'USD', 'PKR', rates)).toBe(0);
  });

  it.each([
    [[], 'admin', true],
    [[], 'staff', false],
    [['client_invoice'], 'staff', true],
    [['manage_clients'], 'admin', false],
  ])('codes %j of a %s', (codes, role, want) => expect(holdsCode(codes, role, 'client_invoice')).toBe(want));

  it('clears a field that was set and left blank on edit', () => {
    expect(clientUpdateBody({ name: 'A', company: ' ', email: 'a@b.c' }, { id: '1', name: 'A', company: 'Old', email: 'x@y.z', phone: null })).toEqual({ name: 'A', email: 'a@b.c', company: null });
  });
});

describe('printed documents', () => {
  const input = (patch: Partial<ClientDocumentInput['invoice']> = {}): ClientDocumentInput => ({
    invoice: {
      status: 'Partially Paid', lineItems: [{ description: '<b>Build</b>', amount: 1000 }], taxRate: 10, subtotal: 1000, taxAmount: 100, total: 1100,
      currency: 'XYZ', thirdPartyEnabled: true, thirdPartyPercentage: 20, thirdPartyAmount: 220, showThirdPartyToClient: false, amountPaid: 300,
      installmentsEnabled: true, installments: [{ installmentNumber: 1, amount: 550, dueDate: '2027-02-01', status: 'Paid', paidAt: '2027-01-10T10:00:00Z' }, { installmentNumber: 2, amount: 550, dueDate: null, status: 'Pending' }],
      createdAt: '2027-01-01T10:00:00Z', notes: 'Thanks & bye',
      ...patch,
    },
    client: { name: 'Amina & Co', company: 'Amina Ltd' },
    business: { name: 'Studio', logoUrl: 'javascript:alert(1)' },
    businessSymbol: '$',
    template: { primaryColor: '#123456', typeOverrides: { clientInstallment: { footerMessage: 'Paid with thanks' } } },
  });

  it('prints the invoice escaped, in the invoice currency, without grouping', () => {
    const html = buildClientInvoiceHtml(input());
    expect(html).toContain('<title>Invoice — Amina &amp; Co</title>');
    expect(html).toContain('&lt;b&gt;Build&lt;/b&gt;');
    expect(html).not.toContain('javascript:');
    for (const part of ['XYZ 1100.00', 'Tax (10%)', 'Pending', 'XYZ 800.00', 'Payment Installments', 'background:#123456', 'Thank you for your business. We look forward to working with you.', 'Print Invoice'])
      expect(html).toContain(part);
    expect(html).toContain('background:#dbeafe;color:#1d4ed8');
    expect(html).not.toContain('3rd Party Cut');
  });

  it.each([
    [true, true, true],
    [true, false, false],
    [false, true, false],
  ])('third party %s and shown %s prints the cut: %s', (enabled, shown, printed) => {
    const html = buildClientInvoiceHtml(input({ thirdPartyEnabled: enabled, showThirdPartyToClient: shown }));
    expect(html.includes('3rd Party Cut (20%)')).toBe(printed);
  });

  it('prints an installment receipt with its own footer', () => {
    const base = input();
    const html = buildClientInstallmentReceiptHtml({ ...base, installment: base.invoice.installments![0] });
    for (const part of ['<title>Installment #1 — Amina &amp; Co</title>', 'Installment Receipt', 'XYZ 1100.00', 'XYZ 550.00', 'Paid On', 'Paid with thanks', 'Print Receipt'])
      expect(html).toContain(part);
    const pending = buildClientInstallmentReceiptHtml({ ...base, installment: base.invoice.installments![1] });
    expect(pending).not.toContain('Paid On');
    expect(pending).toContain('background:#fef3c7;color:#b45309');
  });
});
