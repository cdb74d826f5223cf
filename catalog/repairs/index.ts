// Repair tickets: what other views reuse (the invoices list reprints tickets).
export { buildTicketHtml, printTicket, type TicketPrintInput } from './ticketPrinter';
export type { RepairTicket, TicketStatusRecord } from './types';
export { useTicketPrinting } from './TicketsView';
