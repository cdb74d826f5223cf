// GamingTicketsView against a stubbed service: a sale sends the rate's
// currency and its US dollar value, names the new ticket and prints it; the
// countdown of a ticket whose time is up reads "Ended" without a reload;
// filters change the empty text.
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { render } from '@testing-library/react';
import { Provider } from 'react-redux';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ToastArea } from '../../core/feedback/ToastArea';
import { toast } from '../../core/feedback/toast';
import { stubService } from '../../core/session/testing/service-stub';
import { createAppStore } from '../../core/store/app-store';
import { ThemeProvider } from '../../core/theme/theme-context';
import { CurrencyContext, currencyValue } from '../../sales/settings/CurrencyContext';
import { findToast, signIn } from '../timed-play/testing/mount';
import GamingTicketsView from './GamingTicketsView';

afterEach(() => {
  toast.dismiss();
  vi.restoreAllMocks();
});

const hour = { id: 'r1', label: '1 Hour', durationMinutes: 60, price: '10.00', currency: null, isActive: true };
const sold = {
  id: 'k1',
  ticketNumber: 'GT-0001',
  ticketName: 'Birthday Party',
  customer: null,
  numberOfUsers: 3,
  durationMinutes: 60,
  amount: 10,
  currency: 'PKR',
  startTime: new Date().toISOString(),
  expiresAt: new Date(Date.now() + 3600_000).toISOString(),
  status: 'Active',
};
const past = { ...sold, id: 'k0', ticketNumber: 'GT-0000', ticketName: 'Earlier', expiresAt: new Date(Date.now() - 1000).toISOString() };

function mountInPkr() {
  const store = createAppStore();
  render(
    <Provider store={store}>
      <ThemeProvider>
        <CurrencyContext.Provider value={currencyValue('PKR', { PKR: 280 })}>
          <MemoryRouter>
            <GamingTicketsView />
          </MemoryRouter>
          <ToastArea />
        </CurrencyContext.Provider>
      </ThemeProvider>
    </Provider>,
  );
}

describe('GamingTicketsView', { timeout: 30_000 }, () => {
  it('sells a ticket at the rate, sends its dollar value and prints it', async () => {
    signIn('admin');
    const written: string[] = [];
    vi.spyOn(window, 'open').mockImplementation(() => ({ document: { open() {}, write: (h: string) => written.push(h), close() {} } }) as unknown as Window);
    const service = stubService({
      'GET /admin/gaming-ticket-rates': { body: { data: [hour] } },
      'GET /admin/customers': { body: { data: { items: [], total: 0 } } },
      'GET /admin/settings': { body: { data: { name: 'Pixel Arcade', phone: '', email: '', address: '', logoUrl: null, invoiceTerms: null } } },
      'GET /admin/gaming-ticket-template': { body: { data: { config: { style: 'modern' } } } },
      'GET /admin/gaming-tickets': [{ body: { data: [past] } }, { body: { data: [sold, past] } }],
      'POST /admin/gaming-tickets': { status: 201, body: { data: sold } },
    });
    mountInPkr();
    const earlier = (await screen.findByText('Earlier')).closest('tr')!;
    expect(within(earlier).getByText('Ended')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: /Create Ticket/ }));
    const dialog = screen.getByRole('dialog', { name: /Create Gaming Ticket/ });
    await userEvent.type(within(dialog).getByLabelText('Ticket Name *'), 'Birthday Party');
    await userEvent.clear(within(dialog).getByLabelText('Number of Users'));
    await userEvent.type(within(dialog).getByLabelText('Number of Users'), '3');
    await userEvent.selectOptions(within(dialog).getByLabelText('Duration *'), 'r1');
    expect((within(dialog).getByLabelText('Amount *') as HTMLInputElement).value).toBe('10');
    expect(within(dialog).getByText('Session will run for 1h from the moment the ticket is created.')).toBeTruthy();
    await userEvent.click(within(dialog).getByRole('button', { name: 'Create Ticket' }));
    expect(await findToast('Ticket GT-0001 created')).toBeTruthy();
    const sent = service.sent('POST /admin/gaming-tickets')[0];
    expect(sent.body).toEqual({ ticketName: 'Birthday Party', numberOfUsers: 3, rateId: 'r1', amount: 10, currency: 'PKR', amountInUSD: 10 / 280 });
    expect(sent.headers.get('Idempotency-Key')).toBeTruthy();
    await waitFor(() => expect(written).toHaveLength(1));
    const doc = new DOMParser().parseFromString(written[0], 'text/html');
    expect(doc.title).toBe('Gaming Ticket – GT-0001');
    expect(doc.querySelector('[data-part="header"]')?.getAttribute('style')).toContain('background:#2563eb');
    expect(doc.querySelector('[data-part="amount"]')?.textContent).toContain('Rs10.00');
    expect(await screen.findByText('GT-0001')).toBeTruthy();
  });

  it('shows the filtered empty text and sends only the filters that are set', async () => {
    signIn('admin');
    const service = stubService({
      'GET /admin/gaming-ticket-rates': { body: { data: [] } },
      'GET /admin/customers': { body: { data: { items: [] } } },
      'GET /admin/settings': { body: { data: {} } },
      'GET /admin/gaming-ticket-template': { body: { data: {} } },
      'GET /admin/gaming-tickets': { body: { data: [] } },
    });
    mountInPkr();
    expect(await screen.findByText('No gaming tickets created yet.')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: /Filter/ }));
    await userEvent.selectOptions(screen.getByLabelText('Status'), 'Ended');
    expect(await screen.findByText('No tickets match the selected filters.')).toBeTruthy();
    await waitFor(() => expect([...service.sent('GET /admin/gaming-tickets').at(-1)!.query.entries()]).toEqual([['status', 'Ended']]));
    await userEvent.click(screen.getByRole('button', { name: 'Clear' }));
    expect(await screen.findByText('No gaming tickets created yet.')).toBeTruthy();
  });
});
