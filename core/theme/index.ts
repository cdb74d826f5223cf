// Colour theme: provider, hook and the transition overlay.
export { ThemeContext, ThemeProvider, THEME_TRANSITION_MS, initialTheme, useTheme, type Theme } from './theme-context';
export { ThemeTransitionOverlay } from './ThemeTransitionOverlay';
