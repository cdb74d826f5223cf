// The error boundary of the views: a failed script download reloads the page,
// any other error shows the error view, and a change of path clears it.
import { act, fireEvent, render, screen } from '@testing-library/react';
import { createMemoryRouter, Outlet, RouterProvider } from 'react-router-dom';
import { describe, expect, it, vi } from 'vitest';
import { PortalViewBoundary, isChunkLoadError } from './RouteErrorBoundary';

function Broken(): never {
  throw new Error('view failed');
}

function ChunkMissing(): never {
  throw new TypeError('Failed to fetch dynamically imported module: /assets/PosView-1a2b.js');
}

function mount(path: string) {
  const location = { ...window.location, reload: vi.fn(), assign: vi.fn() };
  vi.stubGlobal('location', location);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  const router = createMemoryRouter(
    [
      {
        element: (
          <PortalViewBoundary>
            <Outlet />
          </PortalViewBoundary>
        ),
        children: [
          { path: '/', element: <h1>Home</h1> },
          { path: '/broken', element: <Broken /> },
          { path: '/stale', element: <ChunkMissing /> },
        ],
      },
    ],
    { initialEntries: [path] },
  );
  render(<RouterProvider router={router} />);
  return { router, location };
}

describe('RouteErrorBoundary', () => {
  it('reloads the page when a view script fails to download', () => {
    const { location } = mount('/stale');
    expect(screen.getByRole('heading', { name: 'Updating app…' })).toBeTruthy();
    expect(screen.getByText('A new version is available. The page is reloading automatically.')).toBeTruthy();
    expect(location.reload).toHaveBeenCalledTimes(1);
  });

  it('shows the error view, goes home, and is cleared by the change of path', () => {
    const { router, location } = mount('/broken');
    expect(screen.getByRole('heading', { name: 'Something went wrong' })).toBeTruthy();
    expect(screen.getByText('If the problem persists, please contact technical support.')).toBeTruthy();
    expect(location.reload).not.toHaveBeenCalled();

    fireEvent.click(screen.getByRole('button', { name: 'Refresh Page' }));
    expect(location.reload).toHaveBeenCalledTimes(1);

    fireEvent.click(screen.getByRole('button', { name: 'Go Home' }));
    expect(router.state.location.pathname).toBe('/');
    expect(screen.getByRole('heading', { name: 'Home' })).toBeTruthy();

    act(() => void router.navigate('/broken'));
    expect(screen.getByRole('heading', { name: 'Something went wrong' })).toBeTruthy();
  });

  it.each([
    [new TypeError('Failed to fetch dynamically imported module: x.js'), true],
    [new TypeError('Importing a module script failed.'), true],
    [new Error('error loading dynamically imported module: x.js'), true],
    [Object.assign(new Error('Loading chunk 7 failed'), { name: 'ChunkLoadError' }), true],
    [new Error('Cannot read properties of undefined'), false],
    ['Failed to fetch dynamically imported module', false],
    [null, false],
  ])('counts %s as a failed download: %s', (error, expected) => {
    expect(isChunkLoadError(error)).toBe(expected);
  });
});
