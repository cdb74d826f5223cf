// The records of the gaming tickets desk as the service sends them.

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

export type TicketStyle = 'classic' | 'modern' | 'minimal';
export type TicketFontSize = 'small' | 'medium' | 'large';

export interface GamingTicketTemplateConfig {
  style: TicketStyle;
  primaryColor: string;
  fontSize: TicketFontSize;
  showLogo: boolean;
  showBusinessName: boolean;
  showBusinessAddress: boolean;
  showBusinessPhone: boolean;
  showBusinessEmail: boolean;
  footerText: string;
}

export const DEFAULT_FOOTER = 'Please keep this ticket until your session ends.';

export function defaultTicketTemplate(): GamingTicketTemplateConfig {
  return {
    style: 'classic',
    primaryColor: '#2563eb',
    fontSize: 'medium',
    showLogo: true,
    showBusinessName: true,
    showBusinessAddress: false,
    showBusinessPhone: false,
    showBusinessEmail: false,
    footerText: DEFAULT_FOOTER,
  };
}
