// The marketplace, rider and profile views against a stubbed service: the
// MOQ warning that holds the cart back, one checkout for two vendors with its
// refusal kept on screen, the rider's pickup note and the delivery dialog
// that needs a proof photo, and a suspended vendor's profile.
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { combineReducers, configureStore } from '@reduxjs/toolkit';
import { MemoryRouter } from 'react-router-dom';
import type { ReactNode } from 'react';
import { describe, expect, it } from 'vitest';
import { stubService } from '../../core/session/testing/service-stub';
import { findToast, renderWithStore } from '../../core/test/mount';
import type { MarketplaceListing, WholesaleOrder } from './api';
import MarketplaceView from './MarketplaceView';
import RiderDashboardView from './RiderDashboardView';
import RiderDeliveriesView from './RiderDeliveriesView';
import VendorListingsView from './VendorListingsView';
import VendorProfileView from './VendorProfileView';
import { marketplaceReducer, riderReducer, vendorIncomingOrdersReducer, vendorListingsReducer, vendorProfileReducer, wholesaleOrdersReducer } from './store';

const user = { id: 'u1', name: 'Riley Rider', email: 'r@x.test', role: 'admin', permissionCodes: [], businessPermissionCodes: [] };
const admin = combineReducers({
  marketplace: marketplaceReducer,
  wholesaleOrders: wholesaleOrdersReducer,
  vendorIncomingOrders: vendorIncomingOrdersReducer,
  rider: riderReducer,
  vendorProfile: vendorProfileReducer,
  vendorListings: vendorListingsReducer,
});
const mount = (ui: ReactNode) => renderWithStore(<MemoryRouter>{ui}</MemoryRouter>, configureStore({ reducer: { auth: () => ({ user }), admin } }));

const listing = (id: string, vendor: string, over: Partial<MarketplaceListing> = {}): MarketplaceListing => ({
  id, productName: `Item ${id}`, vendorBusinessId: vendor, vendorBusiness: { name: `Vendor ${vendor}` }, basePrice: 10, unit: 'piece', moq: 1,
  priceTiers: [], meta: {}, isActive: true, stock: 100, deliveryCharge: null, deliveryPaymentMethods: null, ...over,
});

const order = (over: Partial<WholesaleOrder> = {}): WholesaleOrder => ({
  id: 'o1', orderNumber: 'WO-7-0001', status: 'out_for_delivery', buyerBusiness: { name: 'Corner Shop' }, vendorBusiness: { name: 'Alpha' },
  createdAt: '2027-01-04T10:00:00.000Z', lines: [{ id: 'l1', productName: 'Cable', qty: 20, unitPrice: 3, discountPct: 0, subtotal: 60 }],
  subtotal: 60, deliveryCharge: 0, total: 60, notes: null, contactName: null, contactPhone: null, deliveryAddress: '1 Road',
  assignedUserId: 'u1', assignedUser: { fullName: 'Riley Rider' }, proofImageUrl: null, paymentProofUrl: null, paymentMethod: null, paymentNote: null, ...over,
});

describe('MarketplaceView', () => {
  it('holds the cart back below the MOQ and places both vendors in one checkout', async () => {
    const service = stubService({
      'GET /admin/vendor/marketplace': { body: { data: [listing('a', 'v1', { moq: 12 }), listing('b', 'v2')] } },
      'GET /admin/settings': { body: { data: { phone: '', address: '9 Shop Lane' } } },
      'POST /admin/vendor/orders': [
        { status: 409, body: { message: 'Only 3 piece of Item b left' } },
        { status: 201, body: { data: { orderNumbers: ['WO-1-0001', 'WO-2-0004'] } } },
      ],
    });
    mount(<MarketplaceView />);
    const a = await screen.findByRole('article', { name: 'Item a' });
    await userEvent.click(within(a).getByRole('button', { name: 'Add to Cart' }));
    expect(within(a).getByLabelText('Quantity')).toHaveProperty('value', '12');
    await userEvent.click(within(a).getByRole('button', { name: 'Decrease' }));
    expect(within(a).getByText('Min. order is 12 piece')).toBeTruthy();
    await userEvent.click(within(screen.getByRole('article', { name: 'Item b' })).getByRole('button', { name: 'Add to Cart' }));
    await userEvent.click(screen.getByRole('button', { name: /^Cart/ }));
    const cart = screen.getByRole('dialog', { name: 'Wholesale Cart' });
    expect(within(cart).getByText('2 separate orders will be placed (one per vendor)')).toBeTruthy();
    expect(within(cart).getByRole('button', { name: 'Place Order' })).toHaveProperty('disabled', true);
    await userEvent.click(within(within(cart).getByText('Vendor v1').closest('section')!).getByRole('button', { name: 'Increase' }));
    await waitFor(() => expect(within(cart).getByLabelText('Delivery address')).toHaveProperty('value', '9 Shop Lane'));

    await userEvent.click(within(cart).getByRole('button', { name: 'Place Order' }));
    expect(await within(cart).findByRole('alert')).toHaveProperty('textContent', 'Only 3 piece of Item b left');
    await userEvent.click(within(cart).getByRole('button', { name: 'Place Order' }));
    await findToast('Orders placed! Numbers: WO-1-0001, WO-2-0004');
    const [refused, placed] = service.sent('POST /admin/vendor/orders');
    expect(placed.body).toMatchObject({
      orders: [
        { vendorBusinessId: 'v1', lines: [{ listingId: 'a', qty: 12 }] },
        { vendorBusinessId: 'v2', lines: [{ listingId: 'b', qty: 1 }] },
      ],
      contactName: 'Riley Rider',
      deliveryAddress: '9 Shop Lane',
    });
    // The retry of a refused cart keeps its key; the service placed nothing the first time.
    expect(placed.headers.get('Idempotency-Key')).toBe(refused.headers.get('Idempotency-Key'));
    expect(screen.queryByRole('dialog', { name: 'Wholesale Cart' })).toBeNull();
  });
});

describe('rider views', () => {
  it.each([
    [{ assigned: 1, outForDelivery: 0, delivered: 0, total: 1 }, 'You have 1 order ready for pickup.'],
    [{ assigned: 2, outForDelivery: 1, delivered: 3, total: 6 }, 'You have 2 orders ready for pickup and 1 currently out for delivery.'],
  ])('reads the pickup note of %o', async (figures, text) => {
    stubService({ 'GET /admin/vendor/rider/dashboard': { body: { data: figures } } });
    mount(<RiderDashboardView />);
    await waitFor(() => expect(screen.getByText(/^You have/).textContent).toBe(text));
  });

  it('delivers only with a proof photo, and a bank transfer needs no screenshot', async () => {
    const service = stubService({
      'GET /admin/vendor/rider/deliveries': { body: { data: [order()] } },
      'POST /upload': { body: { data: { url: 'http://127.0.0.1/uploads/proof1.png', key: 'proof1.png' } } },
      'PATCH /admin/vendor/rider/orders/o1/deliver': { body: { data: order({ status: 'delivered', paymentMethod: 'bank_transfer' }) } },
    });
    mount(<RiderDeliveriesView />);
    await userEvent.click(await screen.findByRole('button', { name: 'Mark Delivered' }));
    const dialog = screen.getByRole('dialog', { name: 'Mark as Delivered' });
    expect(within(dialog).getByRole('button', { name: 'Confirm Delivery' })).toHaveProperty('disabled', true);
    await userEvent.click(within(dialog).getByRole('button', { name: 'Bank Transfer' }));
    await userEvent.type(within(dialog).getByLabelText('Transaction Reference'), 'TXN123456');
    await userEvent.upload(within(dialog).getByLabelText('Delivery Proof Photo'), new File(['x'], 'proof.png', { type: 'image/png' }));
    await waitFor(() => expect(within(dialog).getByRole('button', { name: 'Confirm Delivery' })).toHaveProperty('disabled', false));
    await userEvent.click(within(dialog).getByRole('button', { name: 'Confirm Delivery' }));
    await findToast('Order marked as delivered');
    expect(service.sent('PATCH /admin/vendor/rider/orders/o1/deliver')[0].body).toEqual({
      paymentMethod: 'bank_transfer',
      paymentNote: 'TXN123456',
      proofImageUrl: 'http://127.0.0.1/uploads/proof1.png',
    });
    expect(screen.getByRole('tab', { name: 'Delivered (1)' })).toBeTruthy();
  });
});

describe('VendorProfileView', () => {
  it('cannot update a suspended profile', async () => {
    stubService({
      'GET /admin/vendor/profile': {
        body: { data: { status: 'suspended', suspensionReason: 'Expired licence', registrationNumber: 'R', taxId: 'T', ownerNationalId: 'N', meta: {} } },
      },
      'GET /admin/settings': { body: { data: {} } },
    });
    mount(<VendorProfileView />);
    expect(await screen.findByText('Reason: Expired licence')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Update Profile' })).toHaveProperty('disabled', true);
    expect(screen.getByText('Profile updates are disabled while suspended.')).toBeTruthy();
  });
});

describe('rider store', () => {
  it('moves the loaded dashboard counters in place after a pickup and a delivery, never below 0', () => {
    let state = riderReducer(undefined, { type: 'rider/fetchDashboard/fulfilled', payload: { assigned: 1, outForDelivery: 0, delivered: 4, total: 5 } });
    state = riderReducer(state, { type: 'rider/markPickedUp/fulfilled', payload: order({ status: 'out_for_delivery' }) });
    expect(state.dashboard).toEqual({ assigned: 0, outForDelivery: 1, delivered: 4, total: 5 });
    state = riderReducer(state, { type: 'rider/markPickedUp/fulfilled', payload: order() });
    expect(state.dashboard?.assigned).toBe(0);
    state = riderReducer(state, { type: 'rider/markDelivered/fulfilled', payload: order({ status: 'delivered' }) });
    expect(state.dashboard).toEqual({ assigned: 0, outForDelivery: 1, delivered: 5, total: 5 });
  });
});

describe('VendorListingsView', () => {
  it('asks for an active profile first, then toggles a listing with isActive alone', async () => {
    const service = stubService({
      'GET /admin/vendor/profile': [{ body: { data: null } }, { body: { data: { status: 'active' } } }],
      'GET /admin/vendor/listings': { body: { data: [listing('a', 'me', { priceTiers: [{ minQty: 10, discountPct: 5 }] })] } },
      'PATCH /admin/vendor/listings/a': { body: { data: listing('a', 'me', { isActive: false, priceTiers: [{ minQty: 10, discountPct: 5 }] }) } },
    });
    const first = mount(<VendorListingsView />);
    expect(await screen.findByText('Vendor approval required')).toBeTruthy();
    first.unmount();
    mount(<VendorListingsView />);
    const row = await screen.findByRole('listitem', { name: 'Item a' });
    expect(row.textContent).toContain('1 tier');
    await userEvent.click(within(row).getByRole('button', { name: 'Active' }));
    expect(await within(row).findByRole('button', { name: 'Inactive' })).toBeTruthy();
    expect(service.sent('PATCH /admin/vendor/listings/a')[0].body).toEqual({ isActive: false });
  });
});
