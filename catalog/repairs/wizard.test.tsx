// The new-ticket wizard: the create body rules, the step gates, parts and
// charges with the estimate pre-fill and an excluded tax, the pattern lock,
// and creating the ticket.
import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it } from 'vitest';
import { toast } from '../../core/feedback/toast';
import { stubService, type StubReply } from '../../core/session/testing/service-stub';
import NewTicketWizard from './NewTicketWizard';
import { findToast, mount, signIn } from './testing';
import { addPart, createBody, emptyExtras, emptyWizardForm, prefilledEstimate, warrantyInDays } from './wizard';

describe('create body', () => {
  const form = { ...emptyWizardForm(), customerName: 'Ada', issue: 'Screen' };

  it('leaves empty fields out and converts the warranty, lock and specifications', () => {
    expect(createBody(form, emptyExtras())).toEqual({ customerName: 'Ada', issue: 'Screen', priority: 'Normal', isTaxExcluded: false });
    const body = createBody(
      { ...form, warrantyDays: '2', brand: 'Acme' },
      {
        ...emptyExtras(),
        warrantyUnit: 'Months',
        lockType: 'pattern',
        pattern: [0, 1, 2, 5, 8],
        status: 'Default',
        categoryChain: ['c1', 'c7'],
        specifications: [{ key: ' Storage ', value: '256GB ' }, { key: '  ', value: 'dropped' }],
      },
    );
    expect(body).toMatchObject({ warrantyDays: 60, lockType: 'pattern', lockCode: '0-1-2-5-8', categoryId: 'c7', brand: 'Acme', specifications: [{ key: 'Storage', value: '256GB' }] });
    expect(body).not.toHaveProperty('status');
    expect(warrantyInDays('1', 'Years')).toBe(365);
    expect(createBody({ ...form, lockCode: '' }, { ...emptyExtras(), lockType: 'passcode' })).not.toHaveProperty('lockType');
    expect(createBody({ ...form, lockCode: '1234' }, { ...emptyExtras(), lockType: 'pattern' })).not.toHaveProperty('lockCode');
  });

  it('adds a product twice as one line and pre-fills the estimate', () => {
    const once = addPart([], { id: '9', name: 'Screen', price: '50' });
    expect(addPart(once, { id: '9', name: 'Screen', price: '50' })).toEqual([{ productId: '9', productName: 'Screen', quantity: 2, unitPrice: 50 }]);
    expect(prefilledEstimate(100, 10, false, 5)).toBe('110.00');
    expect(prefilledEstimate(100, 10, true, 5)).toBe('115.50');
    expect(prefilledEstimate(0, 0, true, 5)).toBeNull();
  });
});

function open(answers: Record<string, StubReply | StubReply[]> = {}) {
  signIn('admin');
  const service = stubService({
    'GET /admin/manufacturers': { body: { data: [{ id: 'm1', name: 'Acme' }] } },
    'GET /admin/manufacturers/m1/devices': { body: { data: [{ id: 'd1', name: 'Phone X', model: 'PX-2', deviceType: 'Phone' }] } },
    'GET /admin/misc-charges': { body: { data: [{ id: 'c1', name: 'Labour', amount: '10', type: 'percentage', isActive: true }, { id: 'c2', name: 'Old', amount: '5', type: 'fixed', isActive: false }] } },
    'GET /admin/staff': { body: { data: [{ id: '5', fullName: 'Theo Tech' }] } },
    'GET /admin/categories': { status: 500, body: {} },
    'GET /admin/taxes': { body: { data: [{ id: 't1', name: 'VAT', percentage: '5', isActive: true }] } },
    'GET /admin/ticket-statuses': { body: { data: [{ id: 's1', name: 'Received', color: '#3B82F6', isDefault: true, sortOrder: 0 }] } },
    'GET /admin/customers': { body: { data: [{ id: 'cu1', name: 'Ada Lane', phone: '+923001234567' }] } },
    'GET /admin/products': { body: { data: [{ id: 'p1', name: 'Screen', sku: 'SCR-1', price: '50' }] } },
    'POST /admin/tickets': { status: 201, body: { data: { id: '1' } } },
    ...answers,
  });
  const view = mount('/admin/tickets/new', <NewTicketWizard />);
  return { service, ...view };
}

const next = (name: string) => screen.getByRole('button', { name });

afterEach(() => toast.dismiss());

describe('NewTicketWizard', { timeout: 30_000 }, () => {
  it('books a ticket through the four steps', async () => {
    const { service, where } = open();
    const search = await screen.findByLabelText('Search customer');
    expect((next('Next: Device Details') as HTMLButtonElement).disabled).toBe(true);
    await userEvent.type(search, 'Ada');
    await userEvent.click(await screen.findByRole('option', { name: /Ada Lane/ }));
    expect(screen.getByText('+923001234567', { selector: '[data-chosen-customer] *' })).toBeTruthy();
    await userEvent.click(next('Next: Device Details'));

    // Step 2: manufacturer devices, pattern lock, a specification.
    expect(screen.queryByLabelText('Category (optional)')).toBeNull(); // the category list failed: none shown
    await userEvent.selectOptions(screen.getByLabelText('Manufacturer'), 'm1');
    await waitFor(() => expect((screen.getByLabelText('Device / Model') as HTMLSelectElement).disabled).toBe(false));
    await userEvent.selectOptions(screen.getByLabelText('Device / Model'), 'd1');
    // The chosen manufacturer and device fill brand and type, which stay editable.
    expect([(screen.getByLabelText('Brand') as HTMLInputElement).value, (screen.getByLabelText('Device Type') as HTMLInputElement).value]).toEqual(['Acme', 'Phone']);
    await userEvent.clear(screen.getByLabelText('Device Type'));
    await userEvent.type(screen.getByLabelText('Device Type'), 'Smartphone');
    await userEvent.click(screen.getByRole('radio', { name: 'Pattern Lock' }));
    await userEvent.click(screen.getByRole('button', { name: 'Click to draw pattern lock' }));
    const pad = screen.getByRole('dialog');
    fireEvent.mouseDown(within(pad).getByLabelText('Point 0'));
    for (const p of [1, 2, 5, 8, 1]) fireEvent.mouseEnter(within(pad).getByLabelText(`Point ${p}`));
    fireEvent.mouseUp(window);
    fireEvent.mouseEnter(within(pad).getByLabelText('Point 4')); // after release: not added
    await userEvent.click(within(pad).getByRole('button', { name: 'Save Pattern' }));
    expect(screen.getByRole('button', { name: 'Pattern set (5 points)' })).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: /Add Spec/ }));
    await userEvent.type(screen.getByLabelText('Specification key 1'), 'Storage');
    await userEvent.type(screen.getByLabelText('Specification value 1'), '256GB');
    await userEvent.click(next('Next: Service & Pricing'));

    // Step 3: the issue gate, parts chosen twice, a percentage charge.
    expect((next('Next: Pricing & Assign') as HTMLButtonElement).disabled).toBe(true);
    await userEvent.type(screen.getByLabelText('Problem Description *'), 'Cracked screen');
    for (let i = 0; i < 2; i++) {
      await userEvent.type(screen.getByLabelText('Search parts'), 'scr');
      await userEvent.click(await screen.findByRole('option', { name: /Screen \(SCR-1\)/ }, { timeout: 3000 }));
    }
    expect((screen.getByLabelText('Quantity of Screen') as HTMLInputElement).value).toBe('2');
    const picker = screen.getByLabelText('Add charge');
    expect(within(picker).getAllByRole('option').map((o) => o.textContent)).toEqual(['+ Add charge', 'Labour (10%)']);
    await userEvent.selectOptions(picker, 'c1');
    expect(screen.queryByLabelText('Add charge')).toBeNull();
    expect(screen.getByText('$10.00', { selector: 'tfoot td' })).toBeTruthy();
    await userEvent.click(next('Next: Pricing & Assign'));

    // Step 4: the pre-filled estimate, an excluded tax, the preset status.
    const estimate = screen.getByLabelText('Estimated Cost ($)') as HTMLInputElement;
    expect(estimate.value).toBe('110.00');
    expect(screen.getByText('Parts: $100.00 + Charges: $10.00 = $110.00 — you can set a different estimated cost above')).toBeTruthy();
    expect((screen.getByLabelText('Ticket Status') as HTMLSelectElement).value).toBe('Received');
    await userEvent.click(screen.getByLabelText('Exclude Tax'));
    await userEvent.selectOptions(screen.getByLabelText('Select Tax'), 't1');
    expect(estimate.value).toBe('115.50');
    expect(screen.getByText('$5.50')).toBeTruthy();
    await userEvent.type(screen.getByLabelText('Advance Payment ($)'), '20');
    await userEvent.type(screen.getByLabelText('Warranty Applicable'), '1');
    await userEvent.selectOptions(screen.getByLabelText('Warranty unit'), 'Years');
    await userEvent.selectOptions(screen.getByLabelText('Assign To (Optional)'), '5');
    await userEvent.click(screen.getByRole('button', { name: 'Create Ticket' }));

    expect(await findToast('Ticket created')).toBeTruthy();
    expect(service.sent('POST /admin/tickets')[0].body).toEqual({
      customerName: 'Ada Lane',
      customerPhone: '+923001234567',
      customerId: 'cu1',
      assignedUserId: '5',
      manufacturerId: 'm1',
      deviceId: 'd1',
      deviceType: 'Smartphone',
      brand: 'Acme',
      model: 'PX-2',
      issue: 'Cracked screen',
      priority: 'Normal',
      status: 'Received',
      estimatedCost: 115.5,
      advancePayment: 20,
      taxId: 't1',
      isTaxExcluded: true,
      products: [{ productId: 'p1', quantity: 2, unitPrice: 50 }],
      miscCharges: [{ name: 'Labour', amount: 10, type: 'percentage' }],
      lockType: 'pattern',
      lockCode: '0-1-2-5-8',
      warrantyDays: 365,
      specifications: [{ key: 'Storage', value: '256GB' }],
    });
    await waitFor(() => expect(where()).toBe('/admin/tickets'));
  });

  it('keeps everything for a retry when the service refuses', async () => {
    const { service, where } = open({ 'POST /admin/tickets': { status: 400, body: { error: 'Product not found', field: 'products[0].productId' } } });
    await userEvent.type(await screen.findByLabelText('Customer Name *'), 'Walk In');
    await userEvent.click(next('Next: Device Details'));
    await userEvent.click(next('Next: Service & Pricing'));
    await userEvent.type(screen.getByLabelText('Problem Description *'), 'No power');
    await userEvent.click(next('Next: Pricing & Assign'));
    await userEvent.selectOptions(screen.getByLabelText('Ticket Status'), 'Default');
    await userEvent.click(screen.getByRole('button', { name: 'Create Ticket' }));
    expect(await findToast('Product not found')).toBeTruthy();
    expect(where()).toBe('/admin/tickets/new');
    // Finished steps can be revisited with their data.
    await userEvent.click(screen.getByRole('button', { name: /Customer Who is this ticket for\?/ }));
    expect((screen.getByLabelText('Customer Name *') as HTMLInputElement).value).toBe('Walk In');
    expect(service.sent('POST /admin/tickets')[0].body).not.toHaveProperty('status');
  });
});
