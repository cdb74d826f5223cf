// MultiBranchView against a stubbed service: totals, shares (0.0 % when the
// total is 0), the failure view, and the CSV of the branches.
import { screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { stubService, type StubReply } from '../session/testing/service-stub';
import MultiBranchView, { summarise } from './MultiBranchView';
import { mount, signIn } from './testing/mount';
import { CurrencyProvider } from '../../sales/settings/CurrencyContext';
import { captureDownloads } from '../test/downloads';

const stats = [
  { id: 'm1', name: 'Head Office', email: 'head@shop.com', status: 'Active', revenue: '7500.5', orders: 30, staff: 4, products: 120 },
  { id: 'b2', name: 'North', status: 'Inactive', revenue: 2500, orders: '10', staff: 2, products: 80 },
  { id: 'b3', name: 'Kiosk, Mall', status: 'Active', revenue: 0, orders: 0, staff: 1, products: 5 },
];

function openView(answer: StubReply, currency = 'EUR') {
  stubService({
    'GET /admin/branches/consolidated': answer,
    'GET /admin/settings': { body: { data: { currency } } },
    'GET /exchange-rates/latest/USD': { status: 503, body: {} },
  });
  signIn({ role: 'admin', currency });
  mount(
    <CurrencyProvider>
      <MultiBranchView />
    </CurrencyProvider>,
  );
}

const tile = (label: string) => screen.getByText(label).nextElementSibling?.textContent;
const figure = (branch: string, label: string) => within(screen.getByRole('article', { name: branch })).getByText(label).nextElementSibling?.textContent;

describe('MultiBranchView', () => {
  it('sums revenue, orders and staff and shows each branch with its share', async () => {
    openView({ body: { data: stats } });
    expect(await screen.findByRole('article', { name: 'North' })).toBeTruthy();
    expect([tile('Total Branches'), tile('Total Revenue'), tile('Total Orders'), tile('Total Staff')]).toEqual(['3', '€10,000.5', '40', '7']);
    expect([figure('Head Office', 'Revenue'), figure('Head Office', 'Share')]).toEqual(['€7,500.5', '75.0%']);
    expect([figure('North', 'Share'), figure('Kiosk, Mall', 'Share')]).toEqual(['25.0%', '0.0%']);
    expect(within(screen.getByRole('article', { name: 'Head Office' })).getByText('head@shop.com')).toBeTruthy();
  });

  it.each([
    ['CAD', 'C$10,000.5'],
    ['AUD', 'A$10,000.5'],
    ['AED', 'د.إ10,000.5'],
    ['SAR', '﷼10,000.5'],
  ])('shows %s revenue with the symbol every other view uses', async (currency, total) => {
    openView({ body: { data: stats } }, currency);
    expect(await screen.findByRole('article', { name: 'North' })).toBeTruthy();
    expect(tile('Total Revenue')).toBe(total);
  });

  it('gives every branch a share of 0.0 % when the total revenue is 0', () => {
    expect(summarise([{ ...stats[2] }, { ...stats[2], id: 'b4' }]).branches.map((entry) => entry.share)).toEqual(['0.0', '0.0']);
  });

  it.each([
    { what: 'a failure', answer: { status: 500, body: { message: 'down' } } },
    { what: 'no network', answer: new TypeError('Failed to fetch') },
    { what: 'an empty list', answer: { body: { data: [] } } },
  ])('shows "No branches found." after $what', async ({ answer }) => {
    openView(answer);
    expect(await screen.findByText('No branches found.')).toBeTruthy();
  });

  describe('export', () => {
    const { blobs } = captureDownloads();

    it('writes one row per branch with its figures and share', async () => {
      openView({ body: { data: stats } });
      await screen.findByRole('article', { name: 'North' });
      await userEvent.click(screen.getByRole('button', { name: 'Export' }));
      expect(await blobs[0].text()).toBe(
        [
          'Name,Email,Status,Revenue,Share,Orders,Staff,Products',
          'Head Office,head@shop.com,Active,7500.5,75.0%,30,4,120',
          'North,,Inactive,2500,25.0%,10,2,80',
          '"Kiosk, Mall",,Active,0,0.0%,0,1,5',
        ].join('\r\n'),
      );
    });
  });
});
