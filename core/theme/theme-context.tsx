// ThemeContext: the colour theme ("light" or "dark"). It starts from
// "app-theme" when that holds "dark" or "light", else from the system
// preference; every change sets or removes the class "dark" on <html> and
// writes "app-theme". toggleTheme reports isTransitioning for 450 ms.

import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { StorageKeys } from '../storage/keys';

export type Theme = 'light' | 'dark';

export const THEME_TRANSITION_MS = 450;

export interface ThemeContextValue {
  theme: Theme;
  toggleTheme: () => void;
  isTransitioning: boolean;
}

export const ThemeContext = createContext<ThemeContextValue | null>(null);

function systemPrefersDark(): boolean {
  try {
    return typeof window.matchMedia === 'function' && window.matchMedia('(prefers-color-scheme: dark)').matches;
  } catch {
    return false;
  }
}

export function initialTheme(): Theme {
  try {
    const stored = localStorage.getItem(StorageKeys.theme);
    if (stored === 'dark' || stored === 'light') return stored;
  } catch {
    // Storage unavailable: fall back to the system preference.
  }
  return systemPrefersDark() ? 'dark' : 'light';
}

function applyClass(theme: Theme): void {
  document.documentElement.classList.toggle('dark', theme === 'dark');
}

function applyTheme(theme: Theme): void {
  applyClass(theme);
  try {
    localStorage.setItem(StorageKeys.theme, theme);
  } catch {
    // The class still applies for this page.
  }
}

export function ThemeProvider({ children }: { children: ReactNode }) {
  const [theme, setTheme] = useState<Theme>(initialTheme);
  const [isTransitioning, setTransitioning] = useState(false);
  const current = useRef(theme);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  // The starting theme is only drawn, not stored: storage holds a choice the
  // user made, so a page opened after a sign-out or a 401 leaves it empty.
  useEffect(() => {
    current.current = theme;
    applyClass(theme);
  }, [theme]);

  useEffect(() => () => clearTimeout(timer.current), []);

  const toggleTheme = useCallback(() => {
    const next: Theme = current.current === 'dark' ? 'light' : 'dark';
    current.current = next;
    applyTheme(next);
    setTheme(next);
    setTransitioning(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setTransitioning(false), THEME_TRANSITION_MS);
  }, []);

  const value = useMemo(() => ({ theme, toggleTheme, isTransitioning }), [theme, toggleTheme, isTransitioning]);
  return <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>;
}

export function useTheme(): ThemeContextValue {
  const value = useContext(ThemeContext);
  if (!value) throw new Error('useTheme must be used inside ThemeProvider');
  return value;
}
