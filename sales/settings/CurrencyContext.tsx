// The business's currency for every view: the code, its symbol, the money
// formatter and the conversion of amounts kept in US dollars. Outside a
// portal the defaults apply ("USD", "$", two decimals).

import { createContext, useContext, type ReactNode } from 'react';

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
  fmt: (amount: unknown) => string;
  convertFromUSD: (amount: number) => number;
  fmtFromUSD: (amount: unknown) => string;
  refreshCurrency: () => Promise<void>;
}

export function currencyValue(
  currency: string,
  rates: Readonly<Record<string, number>> | null = null,
  invoiceTerms = '',
  refreshCurrency: () => Promise<void> = async () => {},
): CurrencyValue {
  const symbol = currencySymbol(currency);
  const convertFromUSD = (amount: number) => {
    const rate = rates?.[currency];
    return rate === undefined ? amount : amount * rate;
  };
  return {
    currency,
    symbol,
    invoiceTerms,
    rates,
    fmt: (amount) => formatMoney(symbol, amount),
    convertFromUSD,
    fmtFromUSD: (amount) =>
      amount === null || amount === undefined || amount === '' ? '—' : formatMoney(symbol, convertFromUSD(Number(amount) || 0)),
    refreshCurrency,
  };
}

export const CurrencyContext = createContext<CurrencyValue>(currencyValue('USD'));

export function useCurrency(): CurrencyValue {
  return useContext(CurrencyContext);
}

/** Placeholder provider until the settings store feeds it. */
export function CurrencyProvider({ children }: { children: ReactNode }) {
  return <CurrencyContext.Provider value={currencyValue('USD')}>{children}</CurrencyContext.Provider>;
}
