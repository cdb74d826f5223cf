// The desk's rules: typed items to lines, actions by status, counters under
// a filter, the menu's page after a deletion and the card texts.
import { describe, expect, it } from 'vitest';
import {
  linesSummary,
  orderActions,
  orderCounters,
  orderHeading,
  orderStatusColour,
  orderTime,
  pageAfterDelete,
  parseOrderItems,
  visibleOrders,
} from './desk';
import type { RestaurantOrder } from './types';

const order = (status: string, extra: Partial<RestaurantOrder> = {}): RestaurantOrder => ({
  id: status,
  orderNumber: 'RO-0001',
  table: null,
  items: [],
  notes: '',
  status,
  total: '0.00',
  createdAt: '2026-12-19T21:05:00.000Z',
  ...extra,
});

describe('restaurant desk rules', () => {
  it.each([
    ['2x Grilled Salmon, , 1x Caesar Salad,Tea', [[2, 'Grilled Salmon'], [1, 'Caesar Salad'], [1, 'Tea']]],
    ['2 Grilled Salmon', [[2, 'Grilled Salmon']]],
    ['3X  Iced Tea  ', [[3, 'Iced Tea']]],
    ['3Tea', [[1, '3Tea']]],
    ['x2 Tea', [[1, 'x2 Tea']]],
    ['Caesar Salad', [[1, 'Caesar Salad']]],
    [' , ,', []],
  ])('reads %j as its lines, each priced "0"', (text, lines) => {
    expect(parseOrderItems(text)).toEqual(lines.map(([quantity, name]) => ({ quantity, name, price: '0' })));
  });

  it.each([
    ['Pending', ['Mark Ready', 'Cancel']],
    ['Preparing', ['Mark Ready', 'Cancel']],
    ['Ready', ['Mark Served', 'Cancel']],
    ['Served', []],
    ['Cancelled', []],
    ['ready', ['Cancel']],
  ])('offers on %s the actions %j', (status, labels) => {
    expect(orderActions(status).map((a) => a.label)).toEqual(labels);
  });

  it('counts the loaded orders in lower case, and only the filtered ones under a filter', () => {
    const loaded = [order('Pending'), order('preparing'), order('READY'), order('Served'), order('Cancelled')];
    expect(orderCounters(loaded)).toEqual({ preparing: 2, ready: 1, served: 1 });
    const ready = visibleOrders(loaded, 'Ready');
    expect(ready.map((o) => o.status)).toEqual(['READY']);
    expect(orderCounters(ready)).toEqual({ preparing: 0, ready: 1, served: 0 });
    expect(orderStatusColour('Cancelled')).toContain('red');
    expect(orderStatusColour('Cancelled', true)).toContain('gray');
  });

  it.each([
    [3, 41, 2],
    [3, 45, 3],
    [1, 1, 1],
    [2, 21, 1],
    [2, 22, 2],
  ])('on page %i of %i items a deletion shows page %i', (page, total, expected) => {
    expect(pageAfterDelete(page, total)).toBe(expected);
  });

  it('writes the card heading, the lines and the time', () => {
    const lines = [{ quantity: 2, name: 'Grilled Salmon', price: '18.50' }, { quantity: 1, name: 'Caesar Salad', price: '0' }];
    expect(orderHeading(order('Pending'))).toBe('RO-0001 - Table —');
    expect(orderHeading(order('Pending', { table: { id: '1', tableNumber: 4, capacity: 2, status: 'available' } }))).toBe(
      'RO-0001 - Table 4',
    );
    expect(linesSummary(order('Pending', { items: lines }))).toBe('2x Grilled Salmon, 1x Caesar Salad');
    expect(linesSummary(order('Pending', { items: 'oops' }))).toBe('');
    expect(orderTime(undefined)).toBe('—');
    expect(orderTime('not a time')).toBe('—');
    expect(orderTime('2026-12-19T09:05:00')).toBe('09:05 AM');
  });
});
