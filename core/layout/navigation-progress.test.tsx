// The navigation progress bar over the real route table: a view whose script
// is still downloading keeps the bar running its long version until the view
// arrives; a view already loaded runs the quick version.
import { act, render, screen } from '@testing-library/react';
import { Link, Outlet, RouterProvider, createMemoryRouter } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { toRouteObjects, type ViewModule } from '../app/route-table';
import { NavigationProgressBar } from './NavigationProgressBar';

function Frame() {
  return (
    <>
      <NavigationProgressBar />
      <Link to="/slow">Slow</Link>
      <Link to="/home">Home</Link>
      <Outlet />
    </>
  );
}

function open() {
  let arrive: (module: ViewModule) => void = () => {};
  const slow = () => new Promise<ViewModule>((resolve) => (arrive = resolve));
  const home = async (): Promise<ViewModule> => ({ default: () => <h1>Home view</h1> });
  const router = createMemoryRouter(
    toRouteObjects([{ path: '/', element: <Frame />, children: [{ path: 'home', load: home }, { path: 'slow', load: slow }] }]),
    { initialEntries: ['/home'] },
  );
  render(<RouterProvider router={router} />);
  return { arrive: (module: ViewModule) => arrive(module) };
}

const bar = () => screen.queryByRole('progressbar', { name: 'Page loading' });
const width = () => bar()?.getAttribute('aria-valuenow') ?? null;
const pass = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
});

afterEach(() => {
  vi.useRealTimers();
});

const heading = (name: string) => screen.getByRole('heading', { name });
const press = (name: string) => act(async () => screen.getByRole('link', { name }).click());

describe('NavigationProgressBar', () => {
  it('runs while a view script downloads and completes when the view arrives', async () => {
    const { arrive } = open();
    await pass(1000);
    expect(heading('Home view')).toBeTruthy();
    expect(bar()).toBeNull();

    await press('Slow');
    await pass(2000);
    expect(width()).toBe('85');

    await act(async () => arrive({ default: () => <h1>Slow view</h1> }));
    await pass(0);
    expect(heading('Slow view')).toBeTruthy();
    expect(width()).toBe('100');
    await pass(500);
    expect(bar()).toBeNull();
  });

  it('runs the quick version for a view that is already loaded', async () => {
    const { arrive } = open();
    await pass(1000);
    await press('Slow');
    await act(async () => arrive({ default: () => <h1>Slow view</h1> }));
    await pass(1000);
    expect(bar()).toBeNull();

    await press('Home');
    await pass(200);
    expect(heading('Home view')).toBeTruthy();
    expect(width()).toBe('50');
    await pass(600);
    expect(bar()).toBeNull();
  });
});
