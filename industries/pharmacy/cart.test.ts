import { describe, expect, it } from 'vitest';
import { addToCart, cartTotal, setQuantity, stockClass } from './cart';

describe('pharmacy order cart', () => {
  const para = { id: 'm1', name: 'Paracetamol', price: 2.5 };
  it('adds the same medicine into one line and removes it at zero', () => {
    let cart = addToCart(addToCart(addToCart([], para), para), para);
    expect(cart).toEqual([{ medicineId: 'm1', name: 'Paracetamol', price: 2.5, quantity: 3 }]);
    expect(cartTotal(addToCart(cart, { id: 'm2', name: 'Amox', price: 7.8 }))).toBeCloseTo(15.3);
    for (let q = 2; q >= 0; q -= 1) cart = setQuantity(cart, 'm1', q);
    expect(cart).toEqual([]);
  });
  it.each([
    [4, 5, 'font-bold text-orange-500'],
    [5, 5, 'font-bold text-orange-500'],
    [6, 5, ''],
    [0, null, 'font-bold text-red-600'],
    [3, null, ''],
  ])('stock %i with threshold %s', (stock, threshold, expected) => {
    expect(stockClass(stock, threshold)).toBe(expected);
  });
});
