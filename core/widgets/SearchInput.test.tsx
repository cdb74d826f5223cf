// Tests of the debounced search field, on fake timers.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { SearchInput } from './SearchInput';

// Events are fired directly: user-event's async wrapper waits on real timers.
beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

const field = () => screen.getByRole('textbox') as HTMLInputElement;
const wait = (ms: number) => act(() => vi.advanceTimersByTime(ms));

describe('SearchInput', () => {
  it('reports only the final text, 500 ms after the last key', () => {
    const onSearch = vi.fn();
    render(<SearchInput onSearch={onSearch} />);
    expect(field().placeholder).toBe('Search…');
    expect(field().autocomplete).toBe('off');
    for (const text of ['m', 'mi', 'mil', 'milk']) {
      fireEvent.change(field(), { target: { value: text } });
      wait(400);
    }
    wait(99);
    expect(onSearch).not.toHaveBeenCalled();
    wait(1);
    expect(onSearch.mock.calls).toEqual([['milk']]);
  });

  it('uses the view’s delay', () => {
    const onSearch = vi.fn();
    render(<SearchInput onSearch={onSearch} delay={300} />);
    fireEvent.change(field(), { target: { value: 'tea' } });
    wait(300);
    expect(onSearch.mock.calls).toEqual([['tea']]);
  });

  it('clears at once through the "Clear search" button, which shows only with text', () => {
    const onSearch = vi.fn();
    render(<SearchInput onSearch={onSearch} />);
    expect(screen.queryByRole('button', { name: 'Clear search' })).toBeNull();
    fireEvent.change(field(), { target: { value: 'tea' } });
    fireEvent.click(screen.getByRole('button', { name: 'Clear search' }));
    expect(onSearch.mock.calls).toEqual([['']]);
    expect(field().value).toBe('');
    expect(screen.queryByRole('button', { name: 'Clear search' })).toBeNull();
    wait(1000);
    expect(onSearch).toHaveBeenCalledTimes(1);
  });

  it('empties the field when the clear trigger changes and reports after the delay', () => {
    const onSearch = vi.fn();
    const { rerender } = render(<SearchInput onSearch={onSearch} initialValue="tea" clearTrigger={0} />);
    expect(field().value).toBe('tea');
    wait(1000);
    expect(onSearch).not.toHaveBeenCalled();
    rerender(<SearchInput onSearch={onSearch} initialValue="tea" clearTrigger={1} />);
    expect(field().value).toBe('');
    wait(499);
    expect(onSearch).not.toHaveBeenCalled();
    wait(1);
    expect(onSearch.mock.calls).toEqual([['']]);
  });

  it('passes each key press with the current text to the key handler', () => {
    const onKeyDown = vi.fn();
    render(<SearchInput onSearch={() => {}} initialValue="8901234" onKeyDown={onKeyDown} />);
    fireEvent.keyDown(field(), { key: 'Enter' });
    expect(onKeyDown).toHaveBeenCalledWith(expect.objectContaining({ key: 'Enter' }), '8901234');
  });
});
