import { describe, expect, it } from 'vitest';
import { countOpen, supportBadgeText } from './support-unread';

const doc = (data: Record<string, unknown>) => ({ data: () => data });

describe('support badge', () => {
  it('counts unread conversations that are not completed, as the chat desk does', () => {
    expect(countOpen([doc({ status: 'open' }), doc({ status: 'completed' }), doc({ status: 'on_hold' }), doc({})])).toBe(3);
  });

  it.each([
    [0, '0'],
    [99, '99'],
    [100, '99+'],
  ])('shows %i as "%s"', (count, text) => {
    expect(supportBadgeText(count)).toBe(text);
  });
});
