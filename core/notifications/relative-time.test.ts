// RelativeTime: whole minutes, hours and days, fractions dropped.
import { describe, expect, it } from 'vitest';
import { RelativeTime } from './relative-time';

const now = Date.parse('2026-03-10T12:00:00Z');
const ago = (ms: number) => new Date(now - ms).toISOString();
const MIN = 60_000;

describe('RelativeTime', () => {
  it.each([
    { at: ago(59_999), text: 'just now' },
    { at: ago(-5 * MIN), text: 'just now' },
    { at: ago(MIN), text: '1m ago' },
    { at: ago(59 * MIN + 59_999), text: '59m ago' },
    { at: ago(60 * MIN), text: '1h ago' },
    { at: ago(24 * 60 * MIN - 1), text: '23h ago' },
    { at: ago(24 * 60 * MIN), text: '1d ago' },
    { at: ago(47 * 60 * MIN + 59 * MIN), text: '1d ago' },
    { at: 'not a date', text: '' },
  ])('$at reads "$text"', ({ at, text }) => {
    expect(RelativeTime(at, now)).toBe(text);
  });
});
