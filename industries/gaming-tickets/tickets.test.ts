// Ticket texts, the countdown, the US dollar value of a sale and the printed
// ticket.
import { describe, expect, it } from 'vitest';
import { amountInUSD, countdown, durationText, printedDuration } from './format';
import { buildTicketHtml } from './ticketPrinter';
import { defaultTicketTemplate } from './types';

describe('gaming ticket texts', () => {
  it('writes durations in the list form and the printed form', () => {
    const table: [number, string, string][] = [
      [90, '1h 30m', '1h 30m'],
      [120, '2h', '2 hours'],
      [60, '1h', '1 hour'],
      [61, '1h 1m', '1h 1m'],
      [45, '45m', '45 min'],
    ];
    for (const [m, list, printed] of table) {
      expect(durationText(m)).toBe(list);
      expect(printedDuration(m)).toBe(printed);
    }
  });

  it('counts down and ends on its own at the expiry', () => {
    const now = Date.parse('2026-12-19T10:00:00.000Z');
    const expires = '2026-12-19T10:00:05.000Z';
    const shown = [0, 1, 2, 3, 4, 5].map((s) => countdown('Active', expires, now + s * 1000).text);
    expect(shown).toEqual(['00:05', '00:04', '00:03', '00:02', '00:01', 'Ended']);
    expect(countdown('Active', '2026-12-19T11:00:00.000Z', now).text).toBe('01:00:00');
    expect(countdown('Active', '2026-12-19T10:59:07.000Z', now).text).toBe('59:07');
    expect(countdown('Ended', '2026-12-19T11:00:00.000Z', now)).toEqual({ ended: true, text: 'Ended' });
  });

  it('sends the amount in US dollars only when the rate is known', () => {
    expect(amountInUSD(10, 'PKR', { PKR: 280 })).toBeCloseTo(10 / 280, 12);
    expect(amountInUSD(10, 'USD', null)).toBe(10);
    expect(amountInUSD(10, 'EUR', { PKR: 280 })).toBeUndefined();
  });

  it('prints the modern style as an accent band and escapes what it prints', () => {
    const html = buildTicketHtml({
      ticket: { ticketNumber: 'GT-0001', ticketName: '<b>Party</b>', customerName: null, numberOfUsers: 2, durationMinutes: 61, amount: 1234.5, startTime: '2026-12-19T10:00:00.000Z', expiresAt: '2026-12-19T11:01:00.000Z' },
      symbol: 'Rs',
      businessName: 'Pixel Arcade',
      businessPhone: '0300 1234567',
      template: { ...defaultTicketTemplate(), style: 'modern', primaryColor: '#16a34a', showBusinessPhone: true },
    });
    const doc = new DOMParser().parseFromString(html, 'text/html');
    expect(doc.title).toBe('Gaming Ticket – GT-0001');
    const header = doc.querySelector('[data-part="header"]') as HTMLElement;
    expect(header.getAttribute('style')).toContain('background:#16a34a');
    expect(header.getAttribute('style')).toContain('color:#fff');
    expect(doc.querySelector('[data-part="business"]')?.textContent).toBe('Pixel Arcade');
    expect(header.textContent).toContain('0300 1234567');
    expect(doc.querySelector('[data-part="details"]')?.textContent).toContain('<b>Party</b>');
    expect(doc.querySelector('[data-part="details"]')?.textContent).toContain('Walk-in');
    expect(doc.querySelector('[data-part="details"]')?.textContent).toContain('1h 1m');
    expect(doc.querySelector('[data-part="amount"]')?.textContent).toContain('Rs1,234.50');
    const classic = buildTicketHtml({
      ticket: { ticketNumber: 'GT-2', ticketName: 'T', customerName: 'Zara', numberOfUsers: 1, durationMinutes: 60, amount: 5, startTime: '', expiresAt: '' },
      symbol: '$',
      businessName: 'B',
      template: { ...defaultTicketTemplate(), primaryColor: 'red;x' },
    });
    expect(classic).toContain('border-bottom:2px solid #2563eb');
    expect(classic).toContain('#2563eb1a');
  });
});
