import { describe, expect, it } from 'vitest';
import type { MarketplaceListing } from './api';
import { addItem, belowMoq, complianceFields, groupByVendor, setItemQty, tierPrice } from './pricing';

const listing = (over: Partial<MarketplaceListing>): MarketplaceListing => ({
  id: 'l1', productName: 'Cable', vendorBusinessId: 'v1', vendorBusiness: { name: 'Alpha' }, basePrice: 100, unit: 'piece', moq: 1,
  priceTiers: [], meta: {}, isActive: true, stock: 100, deliveryCharge: null, deliveryPaymentMethods: null, ...over,
});

describe('wholesale prices and cart', () => {
  const tiered = listing({ priceTiers: [{ minQty: 50, discountPct: 10 }, { minQty: 10, discountPct: 5 }] });
  it.each([
    [9, 100, 0],
    [10, 95, 5],
    [49, 95, 5],
    [50, 90, 10],
    [500, 90, 10],
  ])('%i units cost %d each', (qty, price, discount) => {
    expect(tierPrice(tiered, qty)).toEqual({ price, discount });
  });
  it('puts a listing in at its MOQ and groups by vendor in the order first added', () => {
    let cart = addItem([], listing({ id: 'a', moq: 12, vendorBusinessId: 'v2', vendorBusiness: { name: 'Beta' } }));
    expect(cart[0].qty).toBe(12);
    cart = setItemQty(cart, 'a', 11);
    expect(belowMoq(cart[0])).toBe(true);
    cart = addItem(addItem(cart, tiered), listing({ id: 'c', basePrice: 3 }));
    const groups = groupByVendor(cart);
    expect(groups.map((g) => g.vendorName)).toEqual(['Beta', 'Alpha']);
    expect(groups[1].total).toBe(103);
    expect(setItemQty(cart, 'a', 0).map((c) => c.listing.id)).toEqual(['l1', 'c']);
  });
  it('takes the compliance fields of the first code held', () => {
    expect(complianceFields(['access_restaurant', 'access_pharmacy'])?.kind).toBe('Pharmacy');
    expect(complianceFields(['pos_sales'])).toBeNull();
  });
});
