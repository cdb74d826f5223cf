// PortalLayout in a router with a probe view: what it reads when it opens,
// the current view rebuilt on a branch change and on refresh, the header's
// controls (theme, user menu, tour), the operator's-entry banner and the
// sidebar's groups and highlight.
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { useEffect } from 'react';
import { Provider } from 'react-redux';
import { RouterProvider, createMemoryRouter } from 'react-router-dom';
import { describe, expect, it } from 'vitest';
import { ApiTransport } from '../api/transport';
import { setActiveBranch } from '../branch/branch-store';
import { sessionUser } from '../session/testing/open-app';
import { stubService, type StubReply } from '../session/testing/service-stub';
import type { SessionUser } from '../session/types';
import { createTestStore } from '../branch/testing/mount';
import { ThemeProvider } from '../theme/theme-context';
import { PortalLayout } from './PortalLayout';

const owner = sessionUser({ id: 'u7', role: 'admin', name: 'Ayesha Khan', businessName: 'Corner Shop', primaryDashboard: 'pos' });

/** A view that asks the service for its data each time it is built. */
function Probe() {
  useEffect(() => {
    void ApiTransport('/admin/probe');
  }, []);
  return <h1>Probe view</h1>;
}

function mountLayout(user: SessionUser, path = '/admin/probe', answers: Record<string, StubReply | StubReply[]> = {}) {
  const service = stubService({
    'GET /user/profile': { body: { data: { ...user, profileImg: 'https://files.example.test/me.png' } } },
    'GET /admin/settings': { body: { data: { logoUrl: 'https://files.example.test/logo.png' } } },
    'GET /admin/branches': { body: { data: { main: { id: 'm1', name: 'Corner Shop' }, branches: [{ id: 'b2', name: 'Downtown' }] } } },
    'GET /notifications/unread-count': { body: { data: { count: 3 } } },
    'GET /admin/probe': { body: { data: [] } },
    ...answers,
  });
  localStorage.setItem('pos_access_token', 'tok');
  localStorage.setItem('pos_user', JSON.stringify(user));
  const store = createTestStore();
  const router = createMemoryRouter(
    [
      {
        path: '/',
        element: <PortalLayout />,
        children: [
          { path: 'admin/probe', element: <Probe /> },
          { path: 'admin/products/:id', element: <h1>Product view</h1> },
          { path: '*', element: <h1>Other view</h1> },
        ],
      },
      { path: '/login', element: <h1>Sign in</h1> },
    ],
    { initialEntries: [path] },
  );
  render(
    <Provider store={store}>
      <ThemeProvider>
        <RouterProvider router={router} />
      </ThemeProvider>
    </Provider>,
  );
  return { service, store, router };
}

const sidebar = () => within(screen.getByRole('navigation', { name: 'Main menu' }));

describe('PortalLayout on opening', () => {
  it('reads the profile, the logo, the branches and the unread count, and shows them', async () => {
    const { service } = mountLayout(owner);
    expect(await screen.findByRole('heading', { name: 'Probe view' })).toBeTruthy();

    await waitFor(() => expect(screen.getByText('3')).toBeTruthy());
    expect(service.sent('GET /user/profile').length).toBeGreaterThanOrEqual(2); // the profile refresh and the image
    expect(service.sent('GET /admin/settings').length).toBeGreaterThanOrEqual(1);
    await waitFor(() => expect(screen.getByRole('button', { name: /Corner Shop/ })).toBeTruthy()); // the branch switcher
    const images = () => Array.from(document.querySelectorAll('img')).map((image) => image.getAttribute('src'));
    await waitFor(() => expect(images()).toEqual(['https://files.example.test/logo.png', 'https://files.example.test/me.png']));
    expect(screen.getByRole('link', { name: /Corner Shop\s*Business Admin/ }).getAttribute('href')).toBe('/admin');
    expect(sidebar().getByRole('link', { name: 'POS' })).toBeTruthy();
    expect(screen.getByTitle('Mobile app coming soon')).toBeTruthy();
  });

  it('ignores failed reads and shows the product logo to staff', async () => {
    const cashier = sessionUser({ role: 'staff', permissionCodes: ['pos_sales'], businessPermissionCodes: ['pos_sales'] });
    const { service } = mountLayout(cashier, '/admin/probe', {
      'GET /user/profile': { status: 500, body: { message: 'down' } },
      'GET /notifications/unread-count': new TypeError('Failed to fetch'),
      'GET /public/apk': { body: { data: { apkUrl: 'https://downloads.example.test/app.apk' } } },
    });
    expect(await screen.findByRole('heading', { name: 'Probe view' })).toBeTruthy();
    expect(await screen.findByRole('link', { name: /Download App/ })).toBeTruthy();
    expect(service.sent('GET /admin/branches')).toHaveLength(0);
    expect(Array.from(document.querySelectorAll('img')).map((image) => image.getAttribute('src'))).toEqual(['/newlogo.png']);
    expect(sidebar().getAllByRole('link').map((link) => link.textContent)).toEqual(['POS', 'Dashboard']);
  });
});

describe('the current view', () => {
  it('is built again when the active branch changes and when the page is refreshed', async () => {
    const { service, store } = mountLayout(owner);
    await waitFor(() => expect(service.sent('GET /admin/probe')).toHaveLength(1));
    expect(service.sent('GET /admin/probe')[0].headers.get('X-Branch-Id')).toBeNull();

    act(() => store.dispatch(setActiveBranch({ id: 'b2', name: 'Downtown', isMain: false })));
    await waitFor(() => expect(service.sent('GET /admin/probe')).toHaveLength(2));
    expect(service.sent('GET /admin/probe')[1].headers.get('X-Branch-Id')).toBe('b2');
    // Branch mode: the header names the branch, the main location's entries are gone.
    expect(screen.getByRole('link', { name: /Downtown\s*Business Admin/ })).toBeTruthy();
    expect(sidebar().queryByRole('link', { name: 'My Businesses' })).toBeNull();
    expect(sidebar().queryByRole('link', { name: 'Dashboard' })).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'Refresh page' }));
    await waitFor(() => expect(service.sent('GET /admin/probe')).toHaveLength(3));
    expect((screen.getByRole('button', { name: 'Refresh page' }) as HTMLButtonElement).disabled).toBe(true);
  });
  it('returns to the main location and reads the branches again when the service refuses the removed active branch', async () => {
    localStorage.setItem('pos_active_branch', JSON.stringify({ id: 'b2', name: 'Downtown', isMain: false }));
    const refusing =
      (ok: StubReply): StubReply =>
      (request) =>
        request.headers.get('X-Branch-Id') === 'b2' ? { status: 403, body: { message: 'Branch not accessible' } } : (ok as object);
    const { service, store } = mountLayout(owner, '/admin/probe', {
      'GET /admin/probe': refusing({ body: { data: [] } }),
      'GET /admin/branches': refusing({ body: { data: { main: { id: 'm1', name: 'Corner Shop' }, branches: [] } } }),
    });
    await waitFor(() => expect(store.getState().branch.activeBranch).toBeNull());
    expect(localStorage.getItem('pos_active_branch')).toBeNull();
    await waitFor(() => expect(service.sent('GET /admin/branches').at(-1)?.headers.get('X-Branch-Id')).toBeNull());
    await waitFor(() => expect(store.getState().branch.branches.map((entry) => entry.id)).toEqual(['m1']));
    await waitFor(() => expect(service.sent('GET /admin/probe').at(-1)?.headers.get('X-Branch-Id')).toBeNull());
    expect(screen.getByRole('link', { name: /Corner Shop\s*Business Admin/ })).toBeTruthy();
  });
});

describe('the header', () => {
  it('switches the theme', async () => {
    mountLayout(owner);
    fireEvent.click(await screen.findByRole('button', { name: 'Switch to dark mode' }));
    expect(document.documentElement.classList.contains('dark')).toBe(true);
    expect(localStorage.getItem('app-theme')).toBe('dark');
    expect(screen.getByRole('button', { name: 'Switch to light mode' })).toBeTruthy();
  });

  it.each([
    { user: owner, items: ['Profile', 'Settings', 'Logout'], profile: '/admin/profile' },
    { user: sessionUser({ role: 'staff', permissionCodes: ['system_settings'] }), items: ['Profile', 'Settings', 'Logout'], profile: '/staff/profile' },
    { user: sessionUser({ role: 'staff', permissionCodes: ['pos_sales'] }), items: ['Profile', 'Logout'], profile: '/staff/profile' },
    { user: sessionUser({ role: 'super-admin' }), items: ['Profile', 'Logout'], profile: '/super-admin/profile' },
  ])('offers a $user.role the user menu $items', async ({ user, items, profile }) => {
    mountLayout(user);
    fireEvent.click(await screen.findByRole('button', { name: 'User menu' }));
    const menu = within(screen.getByRole('menu'));
    expect(menu.getAllByRole('menuitem').map((item) => item.textContent)).toEqual(items);
    expect(menu.getByRole('menuitem', { name: 'Profile' }).getAttribute('href')).toBe(profile);
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('logs out from the user menu', async () => {
    const { router, store } = mountLayout(owner);
    fireEvent.click(await screen.findByRole('button', { name: 'User menu' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Logout' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/login'));
    expect(store.getState().auth.user).toBeNull();
    expect(localStorage.getItem('pos_access_token')).toBeNull();
  });

  it('walks the owner through the tour and opens a step’s guide', async () => {
    const { router } = mountLayout(owner);
    fireEvent.click(await screen.findByRole('button', { name: 'Tour' }));
    const card = () => within(screen.getByRole('dialog'));
    expect(card().getByText('1 / 7')).toBeTruthy();
    expect(card().getByText('Dashboard')).toBeTruthy();
    expect(card().queryByRole('button', { name: 'Prev' })).toBeNull();
    fireEvent.click(card().getByRole('button', { name: 'Next' }));
    expect(card().getByText('Point of Sale')).toBeTruthy();
    fireEvent.click(card().getByRole('button', { name: 'Step 7' }));
    expect(card().getByText('7 / 7')).toBeTruthy();
    expect(card().getByRole('button', { name: 'Done' })).toBeTruthy();
    fireEvent.click(card().getByRole('button', { name: 'Prev' }));
    fireEvent.click(card().getByRole('button', { name: 'Learn More' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    await waitFor(() => expect(router.state.location.pathname).toBe('/admin/learn/reports'));
  });

  it('shows the operator’s entry with the owner menu and its codes, and returns to the console', async () => {
    const operator = sessionUser({ role: 'super-admin', name: 'Omar Operator', permissionCodes: ['sa_dashboard'] });
    localStorage.setItem('pos_original_token', 'operator-tok');
    localStorage.setItem(
      'pos_active_branch',
      JSON.stringify({ id: '41', name: 'Harbour Foods', isMain: false, isSuperAdmin: true, permissions: JSON.stringify([{ code: 'pos_sales' }]) }),
    );
    const { router, service } = mountLayout(operator);
    expect(await screen.findByText('Harbour Foods', { selector: 'strong' })).toBeTruthy();
    expect(sidebar().getAllByRole('link').map((link) => link.textContent)).toEqual(['Dashboard', 'POS', 'Learn & Guides']);

    fireEvent.click(screen.getByRole('button', { name: 'Return to Super Admin' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/super-admin/businesses'));
    expect(localStorage.getItem('pos_active_branch')).toBeNull();
    expect(localStorage.getItem('pos_access_token')).toBe('operator-tok');
    expect(service.sent('GET /user/profile').at(-1)?.headers.get('Authorization')).toBe('Bearer operator-tok');
  });
});

describe('the sidebar', () => {
  it('highlights Products below its path and expands Inventory; collapsed, a group press expands the sidebar', async () => {
    mountLayout(owner, '/admin/products/p7');
    const products = await sidebar().findByRole('link', { name: 'Products' });
    expect(products.getAttribute('aria-current')).toBe('page');
    const inventory = sidebar().getByRole('button', { name: 'Inventory' });
    expect(inventory.getAttribute('aria-expanded')).toBe('true');

    fireEvent.click(inventory);
    expect(sidebar().queryByRole('link', { name: 'Products' })).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'Collapse sidebar' }));
    expect(sidebar().getByRole('link', { name: 'POS' }).getAttribute('title')).toBe('POS');
    fireEvent.click(sidebar().getByRole('button', { name: 'Inventory' }));
    expect(screen.getByRole('button', { name: 'Collapse sidebar' })).toBeTruthy();
    expect(sidebar().getByRole('link', { name: 'Products' })).toBeTruthy();
  });

  it('titles each section once, before its first entry', async () => {
    mountLayout(sessionUser({ role: 'staff', permissionCodes: ['manage_leave', 'manage_payroll'], businessPermissionCodes: ['manage_attendance', 'manage_leave'] }));
    const nav = await screen.findByRole('navigation', { name: 'Main menu' });
    const texts = Array.from(nav.querySelectorAll('p, a')).map((node) => `${node.tagName === 'P' ? '# ' : ''}${node.textContent}`);
    expect(texts).toEqual(['# HRMS', 'Leave', 'Payroll', 'Salary Advances', 'Fines', '# Staff', 'Dashboard', 'My Attendance', 'My Leave']);
  });
});
