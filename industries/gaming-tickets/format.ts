// Texts of the gaming tickets desk: durations in the list and on the printed
// ticket, the countdown, amounts in a ticket's currency, and the US dollar
// value sent with a sale.

import { currencySymbol } from '../../sales/settings/CurrencyContext';

/** List and dialog form: "1h 30m", "2h", "45m". */
export function durationText(minutes: number): string {
  const h = Math.floor(minutes / 60);
  const m = minutes % 60;
  if (h > 0 && m > 0) return `${h}h ${m}m`;
  if (h > 0) return `${h}h`;
  return `${m}m`;
}

/** Printed form: "1h 1m", "1 hour", "2 hours", "45 min". */
export function printedDuration(minutes: number): string {
  const h = Math.floor(minutes / 60);
  const m = minutes % 60;
  if (h > 0 && m > 0) return `${h}h ${m}m`;
  if (h > 0) return h === 1 ? '1 hour' : `${h} hours`;
  return `${m} min`;
}

/** "Ended" unless the ticket is active and its end is after `now`; else HH:MM:SS, hours left out below one hour. */
export function countdown(status: string, expiresAt: string, now: number): { ended: boolean; text: string } {
  const end = new Date(expiresAt).getTime();
  if (status !== 'Active' || !Number.isFinite(end) || end <= now) return { ended: true, text: 'Ended' };
  const left = Math.ceil((end - now) / 1000);
  const two = (n: number) => String(n).padStart(2, '0');
  const h = Math.floor(left / 3600);
  const m = Math.floor((left % 3600) / 60);
  const s = left % 60;
  return { ended: false, text: h > 0 ? `${two(h)}:${two(m)}:${two(s)}` : `${two(m)}:${two(s)}` };
}

const amountFormat = new Intl.NumberFormat('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 });

export function amountIn(code: string, amount: unknown): string {
  const n = typeof amount === 'number' ? amount : Number(amount);
  return currencySymbol(code) + amountFormat.format(Number.isFinite(n) ? n : 0);
}

/** The amount in US dollars: itself for USD, else amount ÷ the currency's rate per dollar; none when unknown. */
export function amountInUSD(amount: number, currency: string, rates: Readonly<Record<string, number>> | null): number | undefined {
  if (currency === 'USD') return amount;
  const rate = rates?.[currency];
  return rate && rate > 0 ? amount / rate : undefined;
}
