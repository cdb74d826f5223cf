// RouteErrorBoundary: catches what a view throws while rendering. A view whose
// script failed to download (a newer build replaced it) reloads the page at
// once; any other error shows the error view with "Refresh Page" and "Go
// Home". One sits around the whole router, and one around each portal view,
// cleared whenever the path changes.

import { Component, type ErrorInfo, type ReactNode } from 'react';
import { useLocation, useNavigate } from 'react-router-dom';
import { AlertTriangle, RefreshCw } from 'lucide-react';

const ChunkLoadMessages = [
  'Failed to fetch dynamically imported module',
  'Importing a module script failed',
  'error loading dynamically imported module',
];

/** True for the failed download of a view's script. */
export function isChunkLoadError(error: unknown): boolean {
  if (typeof error !== 'object' || error === null) return false;
  const { name, message } = error as { name?: unknown; message?: unknown };
  return name === 'ChunkLoadError' || (typeof message === 'string' && ChunkLoadMessages.some((text) => message.includes(text)));
}

const buttonClass = 'rounded-lg px-4 py-2 text-sm font-medium';

export function RouteErrorView({ updating, onHome }: { updating: boolean; onHome: () => void }) {
  if (updating) {
    return (
      <div role="status" className="flex min-h-[60vh] flex-col items-center justify-center gap-3 p-6 text-center">
        <RefreshCw aria-hidden className="h-8 w-8 animate-spin text-brand-600" />
        <h2 className="text-xl font-semibold">Updating app…</h2>
        <p className="text-slate-500 dark:text-slate-400">A new version is available. The page is reloading automatically.</p>
      </div>
    );
  }
  return (
    <div role="alert" className="flex min-h-[60vh] flex-col items-center justify-center gap-3 p-6 text-center">
      <AlertTriangle aria-hidden className="h-12 w-12 text-red-500" />
      <h2 className="text-2xl font-semibold">Something went wrong</h2>
      <p className="max-w-lg text-slate-500 dark:text-slate-400">
        An unexpected error occurred. Don't worry, your data is safe. You can try refreshing the page or returning home.
      </p>
      <div className="mt-2 flex gap-3">
        <button type="button" onClick={() => window.location.reload()} className={`${buttonClass} bg-brand-600 text-white hover:bg-brand-700`}>
          Refresh Page
        </button>
        <button
          type="button"
          onClick={onHome}
          className={`${buttonClass} border border-slate-300 hover:bg-slate-50 dark:border-slate-600 dark:hover:bg-slate-800`}
        >
          Go Home
        </button>
      </div>
      <p className="text-xs text-slate-400">If the problem persists, please contact technical support.</p>
    </div>
  );
}

interface BoundaryProps {
  children: ReactNode;
  /** A change of this value clears a caught error. */
  resetKey?: string;
  /** "Go Home"; a full navigation to "/" unless given. */
  onHome?: () => void;
}

interface BoundaryState {
  error: unknown;
  caught: boolean;
  resetKey?: string;
}

export class RouteErrorBoundary extends Component<BoundaryProps, BoundaryState> {
  override state: BoundaryState = { error: null, caught: false, resetKey: this.props.resetKey };

  static getDerivedStateFromError(error: unknown): Partial<BoundaryState> {
    return { error, caught: true };
  }

  static getDerivedStateFromProps(props: BoundaryProps, state: BoundaryState): Partial<BoundaryState> | null {
    return props.resetKey === state.resetKey ? null : { error: null, caught: false, resetKey: props.resetKey };
  }

  override componentDidCatch(error: unknown, _info: ErrorInfo): void {
    if (isChunkLoadError(error)) window.location.reload();
  }

  override render(): ReactNode {
    if (!this.state.caught) return this.props.children;
    const home = this.props.onHome ?? (() => window.location.assign('/'));
    return <RouteErrorView updating={isChunkLoadError(this.state.error)} onHome={home} />;
  }
}

/** The boundary around one portal view: cleared by every change of path; "Go Home" stays in the app. */
export function PortalViewBoundary({ children }: { children: ReactNode }) {
  const { pathname } = useLocation();
  const navigate = useNavigate();
  return (
    <RouteErrorBoundary resetKey={pathname} onHome={() => navigate('/')}>
      {children}
    </RouteErrorBoundary>
  );
}
