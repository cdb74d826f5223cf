// The route table as data: one entry per path, a view for every route and a
// route for every view, the profile view under every portal, and a route for
// every place a user is sent to.
import { describe, expect, it } from 'vitest';
import type { RouteEntry } from '../app/route-table';
import { LandingRoutes } from '../session/landing';
import { sessionRoutes } from '../session/routes';
import { PortalViews } from './placeholders';
import { PortalDefinitions, PortalRouteTable, PublicPortalRoutes } from './portal-routes';

function sessionPaths(entries: RouteEntry[]): string[] {
  return entries.flatMap((entry) => [...(entry.path ? [entry.path] : []), ...sessionPaths(entry.children ?? [])]);
}

const portalPaths = PortalRouteTable.map((route) => route.path);
const routePaths = [...sessionPaths(sessionRoutes), ...PublicPortalRoutes, ...portalPaths];

describe('route table', () => {
  it('holds every path once', () => {
    expect(routePaths.filter((path, index) => routePaths.indexOf(path) !== index)).toEqual([]);
  });

  it('has a view for every route and a route for every view', () => {
    const withViews = [...PublicPortalRoutes, ...portalPaths];
    expect(withViews.filter((path) => !(path in PortalViews))).toEqual([]);
    expect(Object.keys(PortalViews).filter((path) => !withViews.includes(path))).toEqual([]);
  });

  it('mounts the profile view under every portal', async () => {
    const profileModule = await import('../session/views/ProfileView');
    for (const { base } of PortalDefinitions) {
      const view = PortalViews[`${base}/profile`];
      expect(typeof view, base).toBe('function');
      if (typeof view === 'function') expect((await view()).default, base).toBe(profileModule.default);
    }
  });

  it.each([
    ['the sign-in landing routes', LandingRoutes],
    ['the redirect targets', ['/admin/my-businesses', '/admin/vendor/dashboard', '/client/dashboard', '/doctor/dashboard', '/affiliate', '/staff/medical/dashboard']],
  ])('has a route for each of %s', (_what, targets) => {
    expect(targets.filter((path) => !routePaths.includes(path))).toEqual([]);
  });
});
