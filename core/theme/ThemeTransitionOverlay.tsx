// ThemeTransitionOverlay: while the theme switches, a layer in the page
// background colour covers the window with a spinning ring. It fades in over
// 0.1 s and lets pointer input through; otherwise it is not rendered.

import { useTheme } from './theme-context';

export function ThemeTransitionOverlay() {
  const { isTransitioning } = useTheme();
  if (!isTransitioning) return null;
  return (
    <div
      role="status"
      aria-label="Switching theme"
      className="pointer-events-none fixed inset-0 z-[2147483647] flex animate-overlay-in items-center justify-center bg-page"
    >
      <div className="h-10 w-10 animate-spin rounded-full border-4 border-brand-500/25 border-t-brand-600" />
    </div>
  );
}
