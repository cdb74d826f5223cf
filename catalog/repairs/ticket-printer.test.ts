// The printed repair ticket: default template flags, the lock code never
// printed, payment colours, warranty note, footer and paper layouts.
import { describe, expect, it, vi } from 'vitest';
import { buildTicketHtml, printTicket } from './ticketPrinter';
import type { RepairTicket } from './types';

const ticket: RepairTicket = {
  id: '7',
  ticketNumber: 'TKT-000007',
  customerName: 'Ada <Lane>',
  customerPhone: '+15550100',
  deviceType: 'Phone',
  brand: 'Acme',
  model: 'X1',
  serialNumber: 'IMEI-123',
  physicalLocation: 'Shelf B2',
  lockType: 'passcode',
  lockCode: '482915',
  issue: 'Cracked screen',
  accessories: 'Charger',
  priority: 'Urgent',
  status: 'In Progress',
  estimatedCost: 110,
  advancePayment: '20',
  expectedCompletion: '2026-12-24',
  assignedUser: { id: '3', name: 'Theo Tech' },
  warrantyDays: 90,
  createdAt: '2026-12-18T10:00:00Z',
};

const page = (html: string) => new DOMParser().parseFromString(html, 'text/html');
const base = { businessName: 'Fixers', symbol: '$', invoiceTerms: 'No refunds.' };

describe('buildTicketHtml', () => {
  it('prints the default template without priority, location or lock code', () => {
    const html = buildTicketHtml({ ...base, ticket });
    const doc = page(html);
    const device = doc.querySelector('[data-part="device"]')!.textContent!;
    expect(device).toContain('Serial / IMEI');
    expect(device).toContain('Technician');
    expect(device).toContain('Accessories:');
    expect(device).not.toContain('Priority');
    expect(device).not.toContain('Location');
    expect(html).not.toContain('482915');
    expect(doc.querySelector('[data-part="header"]')!.textContent).toContain('REPAIR TICKET');
    expect(doc.querySelector('[data-part="details"]')!.textContent).toContain('Ada <Lane>');
    const outstanding = doc.querySelector<HTMLElement>('[data-part="outstanding"]')!;
    expect(outstanding.textContent).toContain('$90.00');
    expect(outstanding.style.color).toBe('rgb(220, 38, 38)');
    expect(doc.querySelector('[data-part="warranty"]')!.textContent).toBe('ⓘ Warranty: 90 days from repair completion');
    expect(doc.querySelector('[data-part="footer"]')!.textContent).toBe('Please keep this receipt for device collection.');
    expect(doc.querySelector('[data-part="terms"]')!.textContent).toContain('No refunds.');
    expect(doc.querySelector('button')!.textContent).toBe('Print Ticket');
  });

  it('follows the template: flags, thermal layout, own footer, paid balance', () => {
    const doc = page(
      buildTicketHtml({
        ...base,
        ticket: { ...ticket, advancePayment: 110, warrantyDays: null },
        template: {
          paperSize: 'thermal-58',
          style: 'modern',
          ticketShowPriority: true,
          ticketShowPhysicalLocation: true,
          ticketShowSerialNumber: false,
          showCustomerPhone: false,
          typeOverrides: { repair: { footerMessage: 'Collect within 30 days' } },
        },
      }),
    );
    expect(doc.querySelector('[data-part="header"]')!.getAttribute('data-layout')).toBe('centred');
    const device = doc.querySelector('[data-part="device"]')!.textContent!;
    expect(device).toContain('PriorityUrgent');
    expect(device).toContain('LocationShelf B2');
    expect(device).not.toContain('Serial');
    expect(doc.querySelector('[data-part="details"]')!.textContent).not.toContain('+15550100');
    expect(doc.querySelector<HTMLElement>('[data-part="outstanding"]')!.style.color).toBe('rgb(22, 163, 74)');
    expect(doc.querySelector('[data-part="warranty"]')).toBeNull();
    expect(doc.querySelector('[data-part="footer"]')!.textContent).toBe('Collect within 30 days');
  });

  it('opens a window of paper width + 80 by 820 and does nothing when blocked', () => {
    const write = vi.fn();
    const win = { document: { open: vi.fn(), write, close: vi.fn() } } as unknown as Window;
    const open = vi.spyOn(window, 'open').mockReturnValue(win);
    printTicket({ ...base, ticket, template: { paperSize: 'thermal-80' } });
    expect(open.mock.calls[0][2]).toContain('width=382,height=820');
    expect(write.mock.calls[0][0]).toContain('TKT-000007');
    open.mockReturnValue(null);
    expect(printTicket({ ...base, ticket })).toBeNull();
    open.mockRestore();
  });
});
