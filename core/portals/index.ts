// Portals: the route table with its guards, the permission-code tables, the
// redirect targets and the error boundary of the views.
export {
  AccessDeniedPanel,
  AccessDeniedTexts,
  BusinessFeatureGuard,
  NotAvailableTexts,
  PermissionGuard,
  RoleRoute,
  StaffHome,
} from './guards';
export {
  EcommerceCodes,
  HrmsCodes,
  PermissionCatalogue,
  PermissionCategories,
  PermissionCodes,
  PortalRoles,
  RealEstateCodes,
  SocialMediaCodes,
  StaffBadgeCodes,
  codesAdmitting,
  hasBusinessFeature,
  permissionCode,
  permissionName,
  permits,
  roleAdmitted,
  type PermissionCategory,
  type PermissionCodeEntry,
  type PortalBase,
  type RoleRule,
} from './permission-codes';
export { PortalViews, type PortalView, type ViewLoader } from './placeholders';
export { PortalHome, StaffHomeRedirect } from './portal-home';
export { PortalDefinitions, PortalRouteTable, PublicPortalRoutes, portalRouteEntries, type PortalRoute, type RouteGuard } from './portal-routes';
export { PortalViewBoundary, RouteErrorBoundary, RouteErrorView, isChunkLoadError } from './RouteErrorBoundary';
