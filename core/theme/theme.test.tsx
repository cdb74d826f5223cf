// The colour theme: where it starts, what a toggle writes, and the overlay
// shown for 450 ms after each toggle.
import { act, fireEvent, render, screen } from '@testing-library/react';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ThemeProvider, useTheme } from './theme-context';
import { ThemeTransitionOverlay } from './ThemeTransitionOverlay';

function prefersDark(dark: boolean) {
  vi.stubGlobal('matchMedia', (query: string) => ({ matches: dark && query === '(prefers-color-scheme: dark)', media: query }));
}

function Probe() {
  const { theme, toggleTheme } = useTheme();
  return (
    <button type="button" onClick={toggleTheme}>
      theme {theme}
    </button>
  );
}

function renderTheme() {
  render(
    <ThemeProvider>
      <Probe />
      <ThemeTransitionOverlay />
    </ThemeProvider>,
  );
  return screen.getByRole('button');
}

const overlay = () => screen.queryByRole('status', { name: 'Switching theme' });
const rootIsDark = () => document.documentElement.classList.contains('dark');

afterEach(() => {
  vi.useRealTimers();
});

describe('ThemeProvider', () => {
  it.each([
    { stored: 'dark', systemDark: false, theme: 'dark' },
    { stored: 'light', systemDark: true, theme: 'light' },
    { stored: null, systemDark: true, theme: 'dark' },
    { stored: null, systemDark: false, theme: 'light' },
    { stored: 'blue', systemDark: true, theme: 'dark' },
  ])('starts $theme with "app-theme" $stored and a dark system $systemDark', ({ stored, systemDark, theme }) => {
    if (stored) localStorage.setItem('app-theme', stored);
    prefersDark(systemDark);
    expect(renderTheme().textContent).toBe(`theme ${theme}`);
    expect(rootIsDark()).toBe(theme === 'dark');
    // Only a toggle stores a choice; starting leaves storage as it was.
    expect(localStorage.getItem('app-theme')).toBe(stored);
  });

  it('starts light where the system preference cannot be read', () => {
    vi.stubGlobal('matchMedia', undefined);
    expect(renderTheme().textContent).toBe('theme light');
  });

  it('a toggle switches the class and the key at once and shows the overlay for 450 ms', () => {
    vi.useFakeTimers();
    localStorage.setItem('app-theme', 'light');
    const button = renderTheme();
    expect(overlay()).toBeNull();

    fireEvent.click(button);
    expect([rootIsDark(), localStorage.getItem('app-theme'), button.textContent]).toEqual([true, 'dark', 'theme dark']);
    expect(overlay()).not.toBeNull();
    expect(overlay()!.className).toContain('pointer-events-none');

    act(() => vi.advanceTimersByTime(449));
    expect(overlay()).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(overlay()).toBeNull();

    fireEvent.click(button);
    expect([rootIsDark(), localStorage.getItem('app-theme')]).toEqual([false, 'light']);
  });

  it('a second toggle restarts the 450 ms', () => {
    vi.useFakeTimers();
    localStorage.setItem('app-theme', 'dark');
    const button = renderTheme();
    fireEvent.click(button);
    act(() => vi.advanceTimersByTime(300));
    fireEvent.click(button);
    act(() => vi.advanceTimersByTime(300));
    expect(overlay()).not.toBeNull();
    act(() => vi.advanceTimersByTime(150));
    expect(overlay()).toBeNull();
    expect(rootIsDark()).toBe(true);
  });
});

describe('start page theme initialiser', () => {
  const page = readFileSync(resolve(process.cwd(), 'assets/index.html'), 'utf8');
  const initialiser = /<script>([\s\S]*?)<\/script>/.exec(page)![1];

  it.each([
    { stored: null, systemDark: true, dark: true },
    { stored: null, systemDark: false, dark: false },
    { stored: 'dark', systemDark: false, dark: true },
    { stored: 'light', systemDark: true, dark: false },
  ])('with "app-theme" $stored and a dark system $systemDark paints dark $dark', ({ stored, systemDark, dark }) => {
    if (stored) localStorage.setItem('app-theme', stored);
    prefersDark(systemDark);
    new Function(initialiser)();
    expect(rootIsDark()).toBe(dark);
  });

  it('ignores errors', () => {
    vi.stubGlobal('matchMedia', undefined);
    expect(() => new Function(initialiser)()).not.toThrow();
    expect(rootIsDark()).toBe(false);
  });

  it('comes before the interface script', () => {
    expect(page.indexOf(initialiser)).toBeLessThan(page.indexOf('type="module"'));
  });
});
