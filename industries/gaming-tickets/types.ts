// The records of the gaming tickets desk as the service sends them.

import { defaultCardTemplate, type CardTemplateConfig } from '../../sales/documents/card';

export interface GamingTicketRate {
  id: string;
  label: string;
  durationMinutes: number;
  price: number | string;
  currency?: string | null;
  isActive: boolean;
}

export interface GamingTicket {
  id: string;
  ticketNumber: string;
  ticketName: string;
  customer: { name: string } | null;
  numberOfUsers: number;
  durationMinutes: number;
  amount: number | string;
  currency: string | null;
  startTime: string;
  expiresAt: string;
  status: 'Active' | 'Ended' | string;
}

export type { CardStyle as TicketStyle, CardFontSize as TicketFontSize } from '../../sales/documents/card';
export type GamingTicketTemplateConfig = CardTemplateConfig;

export const DEFAULT_FOOTER = 'Please keep this ticket until your session ends.';

export function defaultTicketTemplate(): GamingTicketTemplateConfig {
  return defaultCardTemplate(DEFAULT_FOOTER);
}
