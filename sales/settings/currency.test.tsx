// The money formatter and conversion as a table, the code a settings record
// stands for, and CurrencyProvider fed by the settings and the rates.
import { render, screen, waitFor } from '@testing-library/react';
import { Provider } from 'react-redux';
import { describe, expect, it } from 'vitest';
import { stubService } from '../../core/session/testing/service-stub';
import { CurrencyProvider, currencyValue, settingsCurrency, useCurrency } from './CurrencyContext';
import { createTestStore, signIn } from './testing/mount';

describe('formatting', () => {
  it.each([
    ['PKR', 1234.5, null, 'Rs1,234.50'],
    ['USD', -42.1, null, '$-42.10'],
    ['EUR', 1234567890.126, null, '€1,234,567,890.13'],
    ['GBP', '19.5', null, '£19.50'],
    ['USD', 'abc', null, '$0.00'],
    ['USD', null, null, '—'],
    ['USD', undefined, null, '—'],
    ['CHF', 10, null, 'CHF 10.00'],
    ['AED', 3, null, 'د.إ3.00'],
  ])('fmt in %s of %j', (code, amount, _rates, expected) => {
    expect(currencyValue(code).fmt(amount)).toBe(expected);
  });

  const today = new Date().toISOString().slice(0, 10);
  const daysAgo = (days: number) => new Date(Date.now() - days * 86_400_000).toISOString().slice(0, 10);
  it.each([
    ['PKR', { PKR: 280 }, null, 10, 'Rs2,800.00'],
    ['PKR', { PKR: 280 }, today, 10, 'Rs2,800.00'],
    ['PKR', { PKR: 280 }, daysAgo(6), 10, 'Rs2,800.00'],
    ['PKR', { PKR: 280 }, '2025-01-02', 10, 'Rs2,800.00 (rates of 2025-01-02)'], // old rates name their date
    ['EUR', { EUR: 0.5 }, daysAgo(9), 3, `€1.50 (rates of ${daysAgo(9)})`],
    ['PKR', null, null, 10, '$10.00'], // no rates at all: the dollar amount, unconverted
    ['PKR', { EUR: 0.9 }, today, 10, '$10.00'], // no rate of the code
    ['USD', { USD: 1, PKR: 280 }, '2025-01-02', 10, '$10.00'], // nothing converted, no note
    ['USD', null, null, 10, '$10.00'],
    ['PKR', { PKR: 280 }, '2025-01-02', null, '—'],
  ])('fmtFromUSD in %s with %j of %s, amount %j', (code, rates, date, amount, expected) => {
    expect(currencyValue(code, rates, '', undefined, date).fmtFromUSD(amount)).toBe(expected);
  });

  it.each([
    [{ currency: 'EUR', country: 'Pakistan' }, 'EUR'],
    [{ currency: null, country: 'Pakistan' }, 'PKR'],
    [{ country: 'United Arab Emirates' }, 'AED'],
    [{ currency: null, country: 'Chile' }, 'USD'],
    [{}, 'USD'],
  ])('settings %j stand for %s', (settings, code) => {
    expect(settingsCurrency(settings)).toBe(code);
  });
});

function Probe() {
  const { currency, symbol, invoiceTerms, rates, fmtFromUSD } = useCurrency();
  return (
    <p data-testid="probe">
      {currency}|{symbol}|{invoiceTerms}|{rates ? 'rates' : 'none'}|{fmtFromUSD(1)}
    </p>
  );
}

function open() {
  const store = createTestStore();
  render(
    <Provider store={store}>
      <CurrencyProvider>
        <Probe />
      </CurrencyProvider>
    </Provider>,
  );
}

describe('CurrencyProvider', () => {
  it('takes the currency and terms from the settings and converts with the rates', async () => {
    const service = stubService({
      'GET /admin/settings': { body: { data: { currency: null, country: 'Pakistan', invoiceTerms: null } } },
      'GET /exchange-rates/latest/USD': { body: { rates: { USD: 1, PKR: 280 }, date: '2025-01-02' } },
    });
    signIn({ currency: 'USD' });
    open();
    await waitFor(() => expect(screen.getByTestId('probe').textContent).toBe('PKR|Rs||rates|Rs280.00 (rates of 2025-01-02)'));
    expect(localStorage.getItem('biz_currency')).toBe('PKR');
    const [rates] = service.sent('GET /exchange-rates/latest/USD');
    expect(rates.headers.get('Authorization')).toBeNull();
  });

  it('keeps the user currency without rates when the service fails, and skips operators', async () => {
    const service = stubService({
      'GET /admin/settings': { status: 500, body: { message: 'down' } },
      'GET /exchange-rates/latest/USD': new Error('offline'),
    });
    signIn({ currency: 'GBP' });
    open();
    await waitFor(() => expect(service.sent('GET /exchange-rates/latest/USD')).toHaveLength(1));
    expect(screen.getByTestId('probe').textContent).toBe('GBP|£||none|$1.00');

    localStorage.clear();
    const operator = stubService({});
    signIn({ role: 'super-admin', currency: undefined });
    localStorage.setItem('biz_currency', 'INR');
    open();
    await waitFor(() => expect(operator.sent('GET /exchange-rates/latest/USD')).toHaveLength(1));
    expect(operator.sent('GET /admin/settings')).toHaveLength(0);
    expect(screen.getAllByTestId('probe').at(-1)?.textContent).toBe('INR|₹||none|$1.00');
  });
});
