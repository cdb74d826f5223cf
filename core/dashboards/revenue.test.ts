import { describe, expect, it } from 'vitest';
import { barHeight, orderAge, revenueBuckets } from './revenue';

describe('revenueBuckets', () => {
  it('groups 90 days by the week of their Sunday', () => {
    // 2025-03-12 is a Wednesday, 2025-03-15 the following Saturday, both in the week of Sunday 03-09.
    const buckets = revenueBuckets(
      [
        { date: '2025-03-15', revenue: 5 },
        { date: '2025-03-12', revenue: 10 },
        { date: '2025-03-16', revenue: 1 },
      ],
      '90d',
    );
    expect(buckets).toEqual([
      { key: '2025-03-09', label: '03-09', revenue: 15 },
      { key: '2025-03-16', label: '03-16', revenue: 1 },
    ]);
  });

  it.each([
    ['7d', ['01-31', '02-01']],
    ['1y', ["Jan '25", "Feb '25"]],
    ['all', ["Jan '25", "Feb '25"]],
  ] as const)('labels the %s buckets', (period, labels) => {
    const buckets = revenueBuckets(
      [
        { date: '2025-02-01T10:00:00Z', revenue: 2 },
        { date: '2025-01-31', revenue: 3 },
      ],
      period,
    );
    expect(buckets.map((bucket) => bucket.label)).toEqual(labels);
  });

  it('skips entries without a date and counts non-numbers as 0', () => {
    expect(revenueBuckets([{ date: '', revenue: 4 }, { date: '2025-01-01', revenue: Number.NaN }], '30d')).toEqual([
      { key: '2025-01-01', label: '01-01', revenue: 0 },
    ]);
  });
});

describe('barHeight and orderAge', () => {
  it('draws 4-pixel bars when every value is 0 and scales to 220', () => {
    expect(barHeight(0, 0)).toBe(4);
    expect(barHeight(50, 100)).toBe(110);
    expect(barHeight(100, 100)).toBe(220);
  });

  it.each([
    [30_000, 'just now'],
    [5 * 60_000, '5 min ago'],
    [59 * 60_000, '59 min ago'],
    [150 * 60_000, '2h ago'],
  ])('an order placed %i ms ago is "%s"', (ago, text) => {
    const now = Date.parse('2026-01-01T12:00:00Z');
    expect(orderAge(new Date(now - ago).toISOString(), now)).toBe(text);
  });
});
