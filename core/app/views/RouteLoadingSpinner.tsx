// Shown while a view's script downloads.
export function RouteLoadingSpinner() {
  return (
    <div role="status" aria-label="Loading" className="flex min-h-screen items-center justify-center">
      <div className="h-8 w-8 animate-spin rounded-full border-4 border-brand-500/25 border-t-brand-600" />
    </div>
  );
}
