// The chat formatting and values: marks become elements and anything else,
// HTML included, stays text; bullets; ages; initials and tints.
import { describe, expect, it } from 'vitest';
import { render } from '@testing-library/react';
import { FormattedMessage, PlainMessage } from './message-format';
import { withBullets } from './ChatInput';
import { AvatarTint, avatarTintIndex, initials, messageAge } from './chat-values';

describe('FormattedMessage', () => {
  it.each([
    ['<img src=x onerror="window.hacked=1">', 0],
    ['<script>window.hacked=1</script> **bold <b>tag</b>**', 1],
    ['&lt;b&gt; _<i>x</i>_', 0],
  ])('shows %s as the characters it is', (text, bolds) => {
    const { container } = render(<FormattedMessage text={text} />);
    expect(container.querySelector('img, script, b, i')).toBeNull();
    expect(container.querySelectorAll('strong')).toHaveLength(bolds);
    expect(container.textContent).toBe(text.replace(/\*\*/g, '').replace(/(^|\s)_(.+?)_(?=\s|$)/g, '$1$2'));
    expect((window as { hacked?: number }).hacked).toBeUndefined();
  });

  it('shows bold, italic, bullets and line breaks', () => {
    const { container } = render(<FormattedMessage text={'🎫 Support ticket created: **TKT-000001** — Printer\n• first _one_\n• second'} />);
    expect(container.querySelector('strong')?.textContent).toBe('TKT-000001');
    expect(container.querySelector('em')?.textContent).toBe('one');
    expect(container.querySelectorAll('br')).toHaveLength(1);
    expect(container.textContent).toContain('•second');
  });

  it('keeps the marks as written in the plain panels', () => {
    const { container } = render(<PlainMessage text={'**TKT-1** <b>x</b>'} />);
    expect(container.textContent).toBe('**TKT-1** <b>x</b>');
    expect(container.querySelector('b, strong')).toBeNull();
  });
});

describe('chat values', () => {
  it('prefixes every selected line with a bullet, or inserts one at the cursor', () => {
    expect(withBullets('ab', 1, 1)).toEqual({ text: 'a• b', cursor: 3 });
    expect(withBullets('one\ntwo\nthree', 2, 6).text).toBe('• one\n• two\nthree');
    expect(withBullets('• one', 0, 5).text).toBe('• one');
  });

  it.each([
    [30_000, 'just now'],
    [5 * 60_000, '5m ago'],
    [3 * 3_600_000, '3h ago'],
  ])('gives the age of a message %i ms old as %s', (age, text) => {
    const now = Date.UTC(2027, 0, 4, 12);
    expect(messageAge(new Date(now - age), now)).toBe(text);
  });

  it('makes initials and a stable tint of six', () => {
    expect(initials('  dana  marie owner ')).toBe('DM');
    expect(initials('Sam')).toBe('S');
    // h = h*31 + code, unsigned: "a" -> 97 -> 97 % 6 = 1 (purple).
    expect(avatarTintIndex('a')).toBe(1);
    expect(AvatarTint('a')).toContain('purple');
    const long = 'x'.repeat(40);
    expect(avatarTintIndex(long)).toBe(avatarTintIndex(long));
    expect(avatarTintIndex(long)).toBeGreaterThanOrEqual(0);
  });
});
