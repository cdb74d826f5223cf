// gamingTicketPrinter: the printed gaming ticket (GamingTicketDocument), a
// complete HTML page in the business's ticket template, written into its
// own 560 × 820 window.

import { buildCardHtml, openPrintWindow } from '../../sales/documents';
import { printedDuration } from './format';
import type { GamingTicketTemplateConfig } from './types';

export interface TicketPrintInput {
  ticket: {
    ticketNumber: string;
    ticketName: string;
    customerName: string | null;
    numberOfUsers: number;
    durationMinutes: number;
    amount: number;
    startTime: string;
    expiresAt: string;
  };
  symbol: string;
  businessName: string;
  businessLogoUrl?: string | null;
  businessPhone?: string | null;
  businessEmail?: string | null;
  businessAddress?: string | null;
  template: GamingTicketTemplateConfig;
  /** The "Generated on" date; now when left out. */
  printedAt?: Date;
}

function dateTime(iso: string): string {
  const d = new Date(iso);
  return Number.isNaN(d.getTime()) ? iso : d.toLocaleString('en-US', { dateStyle: 'medium', timeStyle: 'short' });
}

export function buildTicketHtml(input: TicketPrintInput): string {
  const ticket = input.ticket;
  return buildCardHtml({
    title: `Gaming Ticket – ${ticket.ticketNumber}`,
    heading: 'Gaming Ticket',
    badge: ticket.ticketNumber,
    section: 'Ticket Details',
    fields: [
      ['Ticket Name', ticket.ticketName],
      ['Customer', ticket.customerName || 'Walk-in'],
      ['Number of Users', String(ticket.numberOfUsers)],
      ['Duration', printedDuration(ticket.durationMinutes)],
      ['Start Time', dateTime(ticket.startTime)],
      ['Valid Until', dateTime(ticket.expiresAt)],
    ],
    amountLabel: 'Amount Paid',
    amount: ticket.amount,
    symbol: input.symbol,
    businessName: input.businessName,
    businessLogoUrl: input.businessLogoUrl,
    businessPhone: input.businessPhone,
    businessEmail: input.businessEmail,
    businessAddress: input.businessAddress,
    template: input.template,
    printedAt: input.printedAt,
  });
}

export function gamingTicketPrinter(input: TicketPrintInput): Window | null {
  return openPrintWindow(buildTicketHtml(input), 560, 820);
}
