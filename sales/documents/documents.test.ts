// The printed documents against every template option, the receipts, the
// escaping of hostile values, the template overlay and store, and the print
// window.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { configureStore } from '@reduxjs/toolkit';
import { stubService } from '../../core/session/testing/service-stub';
import {
  buildInstallmentReceiptHtml,
  buildInvoiceHtml,
  buildOrderReceiptHtml,
  defaultInvoiceTemplate,
  overlayTemplate,
  printInvoice,
  printOrderReceipt,
  storedInvoiceRows,
  type InvoicePrintInput,
  type InvoiceTemplateConfig,
} from './index';
import { buildPreviewHtml } from './preview';
import { fetchInvoiceTemplate, invoiceTemplateReducer, saveInvoiceTemplate } from './template-store';

function sale(template: InvoiceTemplateConfig | null, over: Partial<InvoicePrintInput> = {}): InvoicePrintInput {
  return {
    order: { orderNumber: 'INV-7', paymentMethod: 'Cash', totalAmount: 1375, amountPaid: 1375, balanceDue: 0 },
    cart: [
      { name: 'Cable', quantity: 0.5, price: 1250, warrantyDays: 30 },
      { name: 'Case', quantity: 1, price: 625 },
    ],
    businessName: 'Corner Shop',
    businessPhone: '+15550100',
    businessEmail: 'shop@corner.test',
    businessAddress: '5 Quay Street',
    symbol: 'Rs',
    invoiceTerms: 'No returns\nafter 7 days',
    subtotal: 1250,
    excludedTaxes: [{ name: 'GST', percentage: 10, amount: 125, type: 'excluded' }],
    includedTaxes: [{ name: 'VAT', percentage: 5, amount: 10, type: 'included' }],
    cartMiscCharges: [
      { name: 'Service', amount: 10, type: 'percentage' },
      { name: 'Bag', amount: 0, type: 'fixed' },
    ],
    selectedCustomer: { name: 'Ada Lane', phone: '+15550199', email: 'ada@lane.test' },
    template,
    printedAt: new Date(2026, 0, 15),
    ...over,
  };
}

const page = (html: string) => new DOMParser().parseFromString(html, 'text/html');
const part = (doc: Document, name: string) => doc.querySelector(`[data-part="${name}"]`);
const text = (html: string) => page(html).body.textContent ?? '';
const headers = (doc: Document) => [...doc.querySelectorAll('[data-part="items"] th')].map((th) => th.textContent);

describe('sales invoice', () => {
  it('prints the sale with the defaults when there is no template', () => {
    const html = buildInvoiceHtml(sale(null));
    const doc = page(html);
    expect(doc.title).toBe('Invoice INV-7');
    expect(headers(doc)).toEqual(['Item', 'Qty', 'Unit', 'Total']);
    const lines = [...doc.querySelectorAll('[data-part="line"]')].map((r) => [...r.querySelectorAll('td')].map((c) => c.textContent));
    expect(lines[0]).toEqual(['CableWarranty: 30 days', '0.5', 'Rs1250.00', 'Rs625.00']);
    expect(part(doc, 'subtotal')?.textContent).toBe('SubtotalRs1250.00');
    expect(part(doc, 'tax')?.textContent).toBe('GST (10%)Rs125.00');
    expect(part(doc, 'included-note')?.textContent).toBe('Incl. VAT 5%');
    expect([...doc.querySelectorAll('[data-part="charge"]')].map((c) => c.textContent)).toEqual(['ServiceRs125.00', 'BagRs0.00']);
    expect(part(doc, 'total')?.textContent).toBe('TOTALRs1375.00');
    expect(part(doc, 'paid')?.textContent).toBe('✓ Paid (Cash)Rs1375.00');
    expect(part(doc, 'terms')?.innerHTML).toContain('No returns<br>after 7 days');
    expect(part(doc, 'footer')?.textContent).toBe('Thank you for your business!');
    expect(doc.querySelector('button')?.getAttribute('onclick')).toBe('window.print()');
    expect(doc.querySelector('[data-style]')?.getAttribute('data-style')).toBe('classic');
    // Without a template only the address needs turning on.
    expect(part(doc, 'header')?.textContent).toContain('+15550100');
    expect(part(doc, 'header')?.textContent).not.toContain('5 Quay Street');
    expect(part(doc, 'details')?.textContent).toContain('ada@lane.test');
    // The stored defaults leave the customer's e-mail off.
    expect(part(page(buildInvoiceHtml(sale(defaultInvoiceTemplate()))), 'details')?.textContent).not.toContain('ada@lane.test');
  });

  it.each([
    ['classic', 'a4', 'sides', true, '480px', '28px'],
    ['modern', 'a4', 'band', false, '480px', '28px'],
    ['minimal', 'a4', 'centred', false, '480px', '28px'],
    ['modern', 'thermal-80', 'centred', false, '302px', '14px'],
    ['classic', 'thermal-58', 'centred', false, '220px', '14px'],
  ])('style %s on %s has the %s header', (style, paperSize, layout, pageBorder, width, padding) => {
    const doc = page(buildInvoiceHtml(sale({ style, paperSize, primaryColor: '#aa0011' })));
    expect(part(doc, 'header')?.getAttribute('data-layout')).toBe(layout);
    const sheet = doc.querySelector<HTMLElement>('[data-paper]')!;
    expect(sheet.style.maxWidth).toBe(width);
    expect(sheet.style.padding).toBe(padding);
    expect(sheet.getAttribute('style')).toContain(pageBorder ? 'border-top:4px solid #aa0011' : 'max-width');
    if (!pageBorder) expect(sheet.getAttribute('style')).not.toContain('border-top:4px');
    const thermal = paperSize !== 'a4';
    expect(headers(doc)).toEqual(thermal ? ['Item', 'Qty', 'Total'] : ['Item', 'Qty', 'Unit', 'Total']);
    expect(part(doc, 'total')?.innerHTML).toContain('#aa0011');
    if (thermal) expect(part(doc, 'details')?.textContent).toContain('Invoice #: INV-7');
  });

  it.each([
    ['small', '11px'],
    ['medium', '13px'],
    ['large', '15px'],
    ['huge', '13px'],
    [undefined, '13px'],
  ])('font size %s prints at %s', (fontSize, px) => {
    const doc = page(buildInvoiceHtml(sale({ fontSize })));
    expect(doc.querySelector<HTMLElement>('[data-paper]')!.style.fontSize).toBe(px);
  });

  // Each flag switched away from its default, and the text that goes or comes.
  const flagCases: [keyof InvoiceTemplateConfig, boolean, string, 'gone' | 'shown'][] = [
    ['showBusinessName', false, 'Corner Shop', 'gone'],
    ['showBusinessPhone', false, '+15550100', 'gone'],
    ['showBusinessEmail', false, 'shop@corner.test', 'gone'],
    ['showBusinessAddress', true, '5 Quay Street', 'shown'],
    ['showCustomerPhone', false, '+15550199', 'gone'],
    ['showCustomerEmail', true, 'ada@lane.test', 'shown'],
    ['showOrderNumber', false, 'INV-7', 'gone'],
    ['showPaymentMethod', false, 'Payment', 'gone'],
    ['showTaxBreakdown', false, 'GST (10%)', 'gone'],
    ['showTermsConditions', false, 'No returns', 'gone'],
  ];
  it.each(flagCases)('%s = %s', (flag, value, needle, effect) => {
    const base = text(buildInvoiceHtml(sale({ [flag]: !value })));
    const changed = page(buildInvoiceHtml(sale({ [flag]: value })));
    const body = changed.body.textContent ?? '';
    if (effect === 'gone') {
      expect(base).toContain(needle);
      expect(body).not.toContain(needle);
    } else {
      expect(base).not.toContain(needle);
      expect(body).toContain(needle);
    }
  });

  it('drops the date and the details box when their flags are off, and the TOTAL keeps the taxes', () => {
    const date = new Date(2026, 0, 15).toLocaleDateString();
    expect(text(buildInvoiceHtml(sale({})))).toContain(date);
    const doc = page(buildInvoiceHtml(sale({ showOrderDate: false, showOrderNumber: false, showPaymentMethod: false, showTaxBreakdown: false })));
    expect(doc.body.textContent).not.toContain(date);
    expect(doc.body.textContent).not.toContain('Invoice Details');
    expect(doc.querySelectorAll('[data-part="tax"]')).toHaveLength(0);
    expect(part(doc, 'included-note')).toBeNull();
    expect(part(doc, 'total')?.textContent).toBe('TOTALRs1375.00');
  });

  it('prints the logo only when shown and when its address is safe', () => {
    const withLogo = (t: InvoiceTemplateConfig, url: string) => page(buildInvoiceHtml(sale(t, { businessLogoUrl: url }))).querySelector('img');
    expect(withLogo({}, 'https://cdn.test/logo.png')?.getAttribute('src')).toBe('https://cdn.test/logo.png');
    expect(withLogo({ showLogo: false }, 'https://cdn.test/logo.png')).toBeNull();
    expect(withLogo({}, 'javascript:alert(1)')).toBeNull();
  });

  it.each([
    [{}, 'Thank you for your business!'],
    [{ typeOverrides: { repair: { footerMessage: 'R' } } }, 'Thank you for your business!'],
    [{ typeOverrides: { sales: { footerMessage: 'See you soon' } } }, 'See you soon'],
    [{ typeOverrides: { sales: { footerMessage: '' } } }, null],
  ] as [InvoiceTemplateConfig, string | null][])('footer of %j', (template, footer) => {
    expect(part(page(buildInvoiceHtml(sale(template))), 'footer')?.textContent ?? null).toBe(footer);
  });

  it.each([
    ['cash with change', { paymentMethod: 'Cash', totalAmount: 87.5, amountReceived: 100 }, ['✓ Paid (Cash)Rs87.50', 'ChangeRs12.50']],
    ['card with an amount received', { paymentMethod: 'Card', totalAmount: 87.5, amountReceived: 100 }, ['✓ Paid (Card)Rs87.50']],
    ['partial payment', { paymentMethod: 'Cash', totalAmount: 44, amountPaid: 30, balanceDue: 14, amountReceived: 30 }, ['Amount Paid (Cash)Rs30.00', 'Balance DueRs14.00']],
    ['balance with nothing paid', { paymentMethod: 'Card', totalAmount: 44, balanceDue: 44, amountPaid: undefined }, ['Amount Paid (Card)Rs0.00', 'Balance DueRs44.00']],
  ])('%s', (_name, order, rows) => {
    const doc = page(buildInvoiceHtml(sale({}, { order: { orderNumber: 'X', ...order } as InvoicePrintInput['order'] })));
    const shown = ['paid', 'change', 'balance'].map((p) => part(doc, p)?.textContent).filter(Boolean);
    expect(shown).toEqual(rows);
  });

  it('escapes every value it prints', () => {
    const evil = '<img src=x onerror=alert(1)>"\'&';
    const doc = page(
      buildInvoiceHtml(
        sale(
          { primaryColor: '"><script>alert(1)</script>', typeOverrides: { sales: { footerMessage: evil } } },
          {
            businessName: evil,
            businessPhone: evil,
            businessEmail: evil,
            symbol: '<b>',
            invoiceTerms: evil,
            order: { orderNumber: evil, paymentMethod: evil, totalAmount: 1 },
            cart: [{ name: evil, quantity: evil as unknown as number, price: 1 }],
            excludedTaxes: [{ name: evil, percentage: 1, amount: 1, type: 'excluded' }],
            includedTaxes: [{ name: evil, percentage: 1, amount: 1, type: 'included' }],
            cartMiscCharges: [{ name: evil, amount: 1, type: 'fixed' }],
            selectedCustomer: { name: evil, phone: evil, email: evil },
          },
        ),
      ),
    );
    expect(doc.querySelectorAll('script, b, img')).toHaveLength(0);
    expect([...doc.querySelectorAll('*')].some((el) => el.hasAttribute('onerror'))).toBe(false);
    expect(doc.title).toBe(`Invoice ${evil}`);
    expect(doc.body.textContent).toContain(evil);
    expect(doc.querySelector<HTMLElement>('[data-part="total"] td')!.getAttribute('style')).toContain('#2563eb');
  });
});

describe('order receipt', () => {
  const order = {
    orderNumber: 'INV-9',
    paymentMethod: 'Card',
    placedAt: '2026-02-01T10:30:00Z',
    customer: { name: 'Ada', phone: '+15550199' },
    lines: [{ product: { name: 'Cable' }, quantity: '2', unitPrice: '12.5', warrantyDays: 90 }, { product: null, quantity: 1, unitPrice: 5 }],
    subtotal: '30',
    taxAmount: '3',
    totalAmount: '33',
    amountPaid: '20',
    balanceDue: '13',
    currency: 'EUR',
    taxesJson: JSON.stringify([{ name: 'VAT', percentage: 10, amount: 3, type: 'excluded' }, { name: 'Eco', percentage: 1, amount: 0.3, type: 'included' }]),
    miscChargesJson: JSON.stringify([{ name: 'Tip', amount: 10, type: 'percentage' }]),
  };

  it('prints the stored sale in its own currency with its taxes and charges', () => {
    const doc = page(buildOrderReceiptHtml({ order, businessName: 'Corner Shop', businessLogoUrl: '/files/logo.png', symbol: 'Rs', invoiceTerms: 'T&C' }));
    expect(doc.body.textContent).toContain('Official Receipt');
    expect(doc.querySelector('img')?.getAttribute('src')).toBe('/files/logo.png');
    const lines = [...doc.querySelectorAll('[data-part="line"]')].map((r) => r.textContent);
    expect(lines).toEqual(['Cable2€12.50€25.00', 'Item1€5.00€5.00']);
    expect(doc.body.textContent).toContain('Warranty: 90 Days');
    expect(part(doc, 'tax')?.textContent).toBe('VAT (10%)€3.00');
    expect(part(doc, 'included-note')?.textContent).toBe('Incl. Eco 1%');
    expect(part(doc, 'charge')?.textContent).toBe('Tip€3.00');
    expect(part(doc, 'total')?.textContent).toBe('TOTAL€33.00');
    expect(part(doc, 'balance')?.textContent).toBe('Balance Due€13.00');
    expect(part(doc, 'terms')?.textContent).toContain('T&C');
  });

  it('falls back to one Tax row, the view symbol and a walk-in customer', () => {
    const doc = page(
      buildOrderReceiptHtml({
        order: { ...order, currency: null, customer: null, taxesJson: 'not json', miscChargesJson: '{', balanceDue: 0 },
        businessName: 'Shop',
        symbol: 'Rs',
      }),
    );
    expect([...doc.querySelectorAll('[data-part="tax"]')].map((t) => t.textContent)).toEqual(['TaxRs3.00']);
    expect(doc.querySelectorAll('[data-part="charge"]')).toHaveLength(0);
    expect(part(doc, 'balance')).toBeNull();
    expect(doc.body.textContent).toContain('Walk-in Customer');
    expect(doc.querySelector('img')).toBeNull();
    expect(part(doc, 'terms')).toBeNull();
  });

  it('prints an unlisted currency as its code and a blank', () => {
    const doc = page(buildOrderReceiptHtml({ order: { ...order, currency: 'CHF' }, businessName: 'Shop', symbol: '$' }));
    expect(part(doc, 'total')?.textContent).toBe('TOTALCHF 33.00');
  });
});

describe('stored sale on paper', () => {
  // Figures where working them again in floating point loses a cent:
  // 1.5 × 0.15 = 0.225 and 5 % of 4.50 = 0.225, both stored as 0.23; the
  // cashier's total of 5.00 leaves an adjustment of 0.27.
  const stored = {
    orderNumber: 'INV-9',
    paymentMethod: 'Card',
    lines: [
      { product: { name: 'Clip' }, quantity: 1.5, unitPrice: 0.15, lineTotal: 0.23 },
      { product: { name: 'Tape' }, quantity: 1, unitPrice: 4.27, lineTotal: 4.27 },
    ],
    subtotal: 4.5,
    taxAmount: 0,
    adjustment: 0.27,
    totalAmount: 5,
    amountPaid: 5,
    balanceDue: 0,
    taxesJson: '[]',
    miscChargesJson: JSON.stringify([{ name: 'Service', amount: 5, type: 'percentage', computedAmount: 0.23 }]),
  };
  const amounts = (doc: Document, name: string) =>
    [...doc.querySelectorAll(`[data-part="${name}"]`)].map((el) => Number((el.lastElementChild?.textContent ?? '').replace(/[^0-9.-]/g, '')));

  it.each([
    ['the invoice', () => page(buildInvoiceHtml({ ...storedInvoiceRows(stored), businessName: 'Shop', symbol: '$' }))],
    ['the order receipt', () => page(buildOrderReceiptHtml({ order: stored, businessName: 'Shop', symbol: '$' }))],
  ])('%s prints the stored amounts, and its rows add up to its TOTAL', (_name, build) => {
    const doc = build();
    const lines = amounts(doc, 'line');
    expect(lines).toEqual([0.23, 4.27]);
    const [subtotal] = amounts(doc, 'subtotal');
    expect(subtotal).toBe(4.5);
    expect(amounts(doc, 'charge')).toEqual([0.23]);
    expect(amounts(doc, 'adjustment')).toEqual([0.27]);
    const [total] = amounts(doc, 'total');
    expect(Math.round((subtotal + 0.23 + 0.27) * 100) / 100).toBe(total);
  });

  it('leaves the adjustment row out when there is none and prints a negative one with its sign', () => {
    const none = page(buildInvoiceHtml({ ...storedInvoiceRows({ ...stored, adjustment: 0 }), businessName: 'Shop', symbol: '$' }));
    expect(part(none, 'adjustment')).toBeNull();
    const lowered = page(buildInvoiceHtml({ ...storedInvoiceRows({ ...stored, adjustment: -1.5 }), businessName: 'Shop', symbol: '$' }));
    expect(part(lowered, 'adjustment')?.textContent).toBe('Adjustment-$1.50');
  });
});

describe('installment receipt', () => {
  it.each([
    [{ status: 'Paid', invoiceNumber: 'INST-1', customerName: 'Ada' }, {}, ['Ada', 'INST-1'], '#dcfce7', 'Please make payments on time. Thank you!'],
    [{ status: 'Pending', invoiceNumber: null, customerName: null }, { primaryColor: '#123456', typeOverrides: { installment: { footerMessage: 'Pay up' } } }, ['—', 'abcdef12'], '#fef3c7', 'Pay up'],
  ])('entry %j', (entry, template, shown, badge, footer) => {
    const html = buildInstallmentReceiptHtml({
      entry: { id: 'abcdef1234567', amountPaid: 250, date: '2026-02-01T10:00:00Z', ...entry },
      businessName: 'Shop',
      symbol: '$',
      template,
    });
    const doc = page(html);
    expect(doc.title).toBe('Installment Receipt');
    for (const s of shown) expect(doc.body.textContent).toContain(s);
    expect(part(doc, 'amount')?.textContent).toBe('$250.00');
    expect(part(doc, 'status')?.getAttribute('style')).toContain(badge);
    expect(part(doc, 'footer')?.textContent).toBe(footer);
    expect(doc.querySelector('button')?.textContent).toBe('Print Receipt');
    if ('primaryColor' in template) expect(part(doc, 'amount')?.getAttribute('style')).toContain('#123456');
  });
});

describe('print window', () => {
  afterEach(() => vi.restoreAllMocks());

  it('opens a window sized to the paper, writes the page and closes the stream', () => {
    const doc = { open: vi.fn(), write: vi.fn(), close: vi.fn() };
    const open = vi.spyOn(window, 'open').mockReturnValue({ document: doc } as unknown as Window);
    printInvoice(sale({ paperSize: 'thermal-80' }));
    expect(open).toHaveBeenCalledWith('', '_blank', 'width=382,height=820,toolbar=no,menubar=no,scrollbars=yes');
    expect(doc.write.mock.calls[0][0]).toContain('<title>Invoice INV-7</title>');
    expect(doc.close).toHaveBeenCalled();

    printOrderReceipt({ order: { orderNumber: 'A' }, businessName: 'S', symbol: '$' });
    expect(open).toHaveBeenLastCalledWith('', '_blank', 'width=560,height=760,toolbar=no,menubar=no,scrollbars=yes');
  });

  it('does nothing when the window is blocked', () => {
    vi.spyOn(window, 'open').mockReturnValue(null);
    expect(() => printInvoice(sale(null))).not.toThrow();
    expect(printInvoice(sale(null))).toBeNull();
  });
});

describe('template', () => {
  it('overlays a stored record on the defaults, replacing typeOverrides whole', () => {
    expect(overlayTemplate(null)).toEqual(defaultInvoiceTemplate());
    const t = overlayTemplate({ style: 'modern', showLogo: false, typeOverrides: { repair: { footerMessage: 'R' } }, bogus: 1 });
    expect(t.style).toBe('modern');
    expect(t.showLogo).toBe(false);
    expect(t.paperSize).toBe('a4');
    expect(t.typeOverrides).toEqual({ repair: { footerMessage: 'R' } });
    expect('bogus' in t).toBe(false);
  });

  it('loads and saves through the store, keeping the old config on failure', async () => {
    const store = configureStore({ reducer: { invoiceTemplate: invoiceTemplateReducer } });
    const service = stubService({
      'GET /admin/invoice-template': [{ body: { data: { config: { style: 'minimal' } } } }, { status: 500 }],
      'PUT /admin/invoice-template': [{ body: { data: { config: { paperSize: 'thermal-58' } } } }, { body: { message: 'ok' } }],
    });
    await store.dispatch(fetchInvoiceTemplate());
    expect(store.getState().invoiceTemplate.config.style).toBe('minimal');
    await store.dispatch(fetchInvoiceTemplate());
    expect(store.getState().invoiceTemplate).toMatchObject({ loading: false, config: { style: 'minimal' } });

    await store.dispatch(saveInvoiceTemplate({ paperSize: 'thermal-58' }));
    expect(service.sent('PUT /admin/invoice-template')[0].headers.get('Content-Type')).toBe('application/json');
    expect(store.getState().invoiceTemplate.config).toMatchObject({ paperSize: 'thermal-58', style: 'classic' });
    // A reply without a config keeps what was sent.
    await store.dispatch(saveInvoiceTemplate({ fontSize: 'large' }));
    expect(store.getState().invoiceTemplate.config).toMatchObject({ fontSize: 'large', paperSize: 'a4' });
    expect(store.getState().invoiceTemplate.saving).toBe(false);
  });

  it('previews each tab with its own footer and the business placeholders', () => {
    const t = { ...defaultInvoiceTemplate(), typeOverrides: { ...defaultInvoiceTemplate().typeOverrides, installment: { footerMessage: 'Installment footer' } } };
    expect(text(buildPreviewHtml('sales', t, null, '$'))).toContain('My Business');
    expect(text(buildPreviewHtml('sales', t, null, '$'))).toContain('Balance Due$14.00');
    expect(text(buildPreviewHtml('installment', t, null, '$'))).toContain('Installment footer');
    const repair = text(buildPreviewHtml('repair', { ...t, ticketShowPriority: true, ticketShowSerialNumber: false }, null, '$'));
    expect(repair).toContain('Priority');
    expect(repair).not.toContain('Serial / IMEI');
    expect(repair).toContain('Please keep this receipt for device collection.');
    expect(text(buildPreviewHtml('medical', { ...t, showPrescriptions: true }, null, '$'))).toContain('Prescriptions');
    expect(text(buildPreviewHtml('medical', t, null, '$'))).not.toContain('Prescriptions');
  });
});
