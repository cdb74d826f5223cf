// The business's currency for every view: the code, its symbol, the money
// formatter, the invoice terms and the conversion of amounts kept in US
// dollars. CurrencyProvider (one per portal) feeds it from the signed-in user
// and the business settings, and fetches the exchange rates from the service.
// Outside a portal the defaults apply ("USD", "$", two decimals).

import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useSelector } from 'react-redux';
import { ApiTransport, apiAddress } from '../../core/api/transport';
import { StorageKeys, isRecord } from '../../core/storage/keys';
import type { SessionUser } from '../../core/session/types';

export const CurrencySymbolTable: Readonly<Record<string, string>> = {
  USD: '$', EUR: '€', GBP: '£', PKR: 'Rs', INR: '₹', AED: 'د.إ', SAR: '﷼', BDT: '৳', CAD: 'C$', AUD: 'A$',
  NZD: 'NZ$', SGD: 'S$', MYR: 'RM', THB: '฿', JPY: '¥', CNY: '¥', KRW: '₩', TRY: '₺', ZAR: 'R', NGN: '₦',
};

export function currencySymbol(code: string): string {
  return CurrencySymbolTable[code] ?? `${code} `;
}

const amountFormat = new Intl.NumberFormat('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 });

/** "—" for a missing amount, else the symbol and the amount with two decimals. */
export function formatMoney(symbol: string, amount: unknown): string {
  if (amount === null || amount === undefined || amount === '') return '—';
  const value = typeof amount === 'number' ? amount : Number(amount);
  return symbol + amountFormat.format(Number.isFinite(value) ? value : 0);
}

export interface CurrencyValue {
  currency: string;
  symbol: string;
  invoiceTerms: string;
  rates: Readonly<Record<string, number>> | null;
  /** The day the rates are of (YYYY-MM-DD), or null when unknown. */
  ratesDate: string | null;
  /** "rates of <date>" when the rates are more than a week old, else empty. */
  ratesNote: string;
  fmt: (amount: unknown) => string;
  convertFromUSD: (amount: number) => number;
  fmtFromUSD: (amount: unknown) => string;
  refreshCurrency: () => Promise<void>;
}

/** Rates older than this are named with their date wherever they convert an amount. */
export const StaleRatesDays = 7;

/** "rates of <date>" when `date` lies more than a week before `now`, else empty. */
export function staleRatesNote(date: string | null, now = Date.now()): string {
  if (!date) return '';
  const day = Date.parse(`${date}T00:00:00Z`);
  if (!Number.isFinite(day)) return '';
  return now - day > StaleRatesDays * 86_400_000 ? `rates of ${date}` : '';
}

export function currencyValue(
  currency: string,
  rates: Readonly<Record<string, number>> | null = null,
  invoiceTerms = '',
  refreshCurrency: () => Promise<void> = async () => {},
  ratesDate: string | null = null,
): CurrencyValue {
  const symbol = currencySymbol(currency);
  const rate = currency === 'USD' ? 1 : rates?.[currency];
  const convertFromUSD = (amount: number) => (rate === undefined ? amount : amount * rate);
  const ratesNote = rate !== undefined && currency !== 'USD' ? staleRatesNote(ratesDate) : '';
  return {
    currency,
    symbol,
    invoiceTerms,
    rates,
    ratesDate,
    ratesNote,
    fmt: (amount) => formatMoney(symbol, amount),
    convertFromUSD,
    // Without a rate the amount stays in dollars and says so with "$"; a
    // conversion with old rates names their date.
    fmtFromUSD: (amount) => {
      if (amount === null || amount === undefined || amount === '') return '—';
      const dollars = Number(amount) || 0;
      if (rate === undefined) return formatMoney('$', dollars);
      const shown = formatMoney(symbol, convertFromUSD(dollars));
      return ratesNote ? `${shown} (${ratesNote})` : shown;
    },
    refreshCurrency,
  };
}

export const CurrencyContext = createContext<CurrencyValue>(currencyValue('USD'));

export function useCurrency(): CurrencyValue {
  return useContext(CurrencyContext);
}

/** The currency of a country, for settings that name a country but no currency. */
export const CountryCurrencyTable: Readonly<Record<string, string>> = {
  Pakistan: 'PKR', India: 'INR', Bangladesh: 'BDT', 'United States': 'USD', Canada: 'CAD', 'United Kingdom': 'GBP',
  Germany: 'EUR', France: 'EUR', Italy: 'EUR', Spain: 'EUR', Netherlands: 'EUR', UAE: 'AED',
  'United Arab Emirates': 'AED', 'Saudi Arabia': 'SAR', Australia: 'AUD', 'New Zealand': 'NZD', Singapore: 'SGD',
  Malaysia: 'MYR', Thailand: 'THB', Japan: 'JPY', China: 'CNY', 'South Korea': 'KRW', Turkey: 'TRY',
  'South Africa': 'ZAR', Nigeria: 'NGN',
};

/** The code a settings record stands for: its currency, else its country's, else "USD". */
export function settingsCurrency(settings: { currency?: unknown; country?: unknown }): string {
  if (typeof settings.currency === 'string' && settings.currency.trim() !== '') return settings.currency.trim();
  if (typeof settings.country === 'string' && CountryCurrencyTable[settings.country.trim()]) {
    return CountryCurrencyTable[settings.country.trim()];
  }
  return 'USD';
}

/** Where the rates per US dollar are read: the service, never a public host. */
export const ExchangeRatesPath = '/exchange-rates/latest/USD';

export interface ExchangeRates {
  rates: Record<string, number>;
  /** The day the table is of (YYYY-MM-DD), null when the answer names none. */
  date: string | null;
}

/** The rates per US dollar and their date, or null on any failure. Sent without the transport: no token, no branch header. */
export async function fetchExchangeRates(): Promise<ExchangeRates | null> {
  try {
    const response = await fetch(apiAddress(ExchangeRatesPath));
    if (!response.ok) return null;
    const body: unknown = await response.json();
    if (!isRecord(body) || !isRecord(body.rates)) return null;
    const rates: Record<string, number> = {};
    for (const [code, rate] of Object.entries(body.rates)) {
      if (typeof rate === 'number' && Number.isFinite(rate) && rate > 0) rates[code] = rate;
    }
    const date = typeof body.date === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(body.date) ? body.date : null;
    return { rates, date };
  } catch {
    return null;
  }
}

const OperatorRoles = new Set(['super-admin', 'support-staff']);

function storedCurrency(): string | null {
  try {
    return localStorage.getItem(StorageKeys.currency);
  } catch {
    return null;
  }
}

function rememberCurrency(code: string): void {
  try {
    localStorage.setItem(StorageKeys.currency, code);
  } catch {
    // Local storage unavailable: the code still applies for this page.
  }
}

type CurrencyRoot = { auth: { user: SessionUser | null }; branch?: { activeBranch?: { id?: string } | null } };

/**
 * The context of one portal. It starts from the user's currency, else the
 * last known one, else "USD"; reads the settings (refreshCurrency) and the
 * rates when it opens and whenever the user's id or role or the active branch
 * changes; and takes the user's own currency whenever that changes.
 */
export function CurrencyProvider({ children }: { children: ReactNode }) {
  const user = useSelector((state: CurrencyRoot) => state.auth.user);
  const branchKey = useSelector((state: CurrencyRoot) => state.branch?.activeBranch?.id ?? 'main');
  const [currency, setCurrency] = useState(() => user?.currency || storedCurrency() || 'USD');
  const [rates, setRates] = useState<ExchangeRates | null>(null);
  const [invoiceTerms, setInvoiceTerms] = useState('');
  const userRef = useRef(user);
  userRef.current = user;

  const refreshCurrency = useCallback(async () => {
    const current = userRef.current;
    if (!current || OperatorRoles.has(current.role)) return;
    try {
      const response = await ApiTransport('/admin/settings');
      if (!response.ok) return;
      const body: unknown = await response.json();
      if (!isRecord(body) || !isRecord(body.data)) return;
      const code = settingsCurrency(body.data);
      setCurrency(code);
      rememberCurrency(code);
      if ('invoiceTerms' in body.data) {
        const terms = body.data.invoiceTerms;
        setInvoiceTerms(typeof terms === 'string' ? terms : '');
      }
    } catch {
      // The currency stays as it was.
    }
  }, []);

  const userId = user?.id;
  const role = user?.role;
  useEffect(() => {
    if (!userId) return;
    let current = true;
    void refreshCurrency();
    void fetchExchangeRates().then((next) => {
      if (current) setRates(next);
    });
    return () => {
      current = false;
    };
  }, [userId, role, branchKey, refreshCurrency]);

  const userCurrency = user?.currency;
  useEffect(() => {
    if (!userCurrency) return;
    setCurrency(userCurrency);
    rememberCurrency(userCurrency);
  }, [userCurrency]);

  const value = useMemo(
    () => currencyValue(currency, rates?.rates ?? null, invoiceTerms, refreshCurrency, rates?.date ?? null),
    [currency, rates, invoiceTerms, refreshCurrency],
  );
  return <CurrencyContext.Provider value={value}>{children}</CurrencyContext.Provider>;
}
