// PortalLayout: the frame of every portal view. Outermost the business
// currency; then the layout's own state and the guided tour; then the
// progress bar, the header (with the operator's-entry banner above it) and
// a row of the sidebar and the main area; after them the support-chat slot
// (the owner's support chat) and the feedback prompt.
//
// When it opens, and again when the signed-in user changes, it refreshes the
// user from "/user/profile", reads the profile image (and, for owners, the
// business logo from "/admin/settings") and rebuilds the branch list; the
// notification bell starts the unread-count polling and the push listener.
// Every failure of these reads is ignored. The current view is rebuilt from
// scratch whenever the active branch or the refresh key changes.

import { lazy, Suspense, useEffect, useMemo, useState, type ReactNode } from 'react';
import { Outlet, useNavigate } from 'react-router-dom';
import { ApiTransport, onBranchRefused } from '../api/transport';
import { branchRefused, clearBranch, isBranchMode, refreshBranches } from '../branch/branch-store';
import { PortalViewBoundary } from '../portals/RouteErrorBoundary';
import { refreshProfile, stopImpersonating } from '../session/auth-store';
import { isRecord } from '../storage/keys';
import { useAppDispatch, useAppSelector } from '../store/hooks';
import { CurrencyProvider } from '../../sales/settings/CurrencyContext';
import { FeedbackPrompt } from './FeedbackPrompt';
import { GuidedTourProvider } from './GuidedTour';
import { LayoutHeader, type HeaderIdentity } from './LayoutHeader';
import {
  actingRole,
  displayedBusiness,
  displayedName,
  displayedRole,
  effectivePermissions,
  headerLogoLink,
  isOperatorEntry,
  profilePath,
  settingsPath,
  showsSettings,
} from './layout-values';
import { filterNavigationMenu } from './navigation-menu';
import { NavigationProgressBar } from './NavigationProgressBar';
import { Sidebar } from './Sidebar';
import { useUnreadSupportCount } from './support-unread';

/** The `data` record of a GET, or null on any failure. */
async function readData(path: string): Promise<Record<string, unknown> | null> {
  try {
    const response = await ApiTransport(path);
    if (!response.ok) return null;
    const body: unknown = await response.json();
    return isRecord(body) && isRecord(body.data) ? body.data : null;
  } catch {
    return null;
  }
}

function text(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

type SettingsSlice = { settings?: { logoUrl?: unknown } | null };

/** The loaded business settings of the `adminSettings` store, or none. */
function settingsOf(admin: unknown): { logoUrl?: unknown } | null {
  const slice = isRecord(admin) ? (admin.settings as SettingsSlice | undefined) : undefined;
  return slice?.settings ?? null;
}

const OwnerSupportWidget = lazy(() => import('../../platform/support/OwnerSupportWidget'));

/** Owners have a chat with support. */
export const showsSupportChat = (role: string | undefined): boolean => role === 'admin';

/** The support-chat widget's place. */
export function SupportChatSlot({ role }: { role: string | undefined }): ReactNode {
  if (!showsSupportChat(role)) return null;
  return (
    <Suspense fallback={null}>
      <OwnerSupportWidget />
    </Suspense>
  );
}

export function PortalLayout() {
  return (
    <CurrencyProvider>
      <LayoutFrame />
    </CurrencyProvider>
  );
}

function LayoutFrame() {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const user = useAppSelector((state) => state.auth.user);
  const activeBranch = useAppSelector((state) => state.branch.activeBranch);
  const settingsLoaded = useAppSelector((state) => Boolean(settingsOf(state.admin)));
  const settingsLogo = useAppSelector((state) => text(settingsOf(state.admin)?.logoUrl));
  const userId = user?.id === undefined || user?.id === null ? null : String(user.id);

  const [collapsed, setCollapsed] = useState(false);
  const [sidebarOpen, setSidebarOpen] = useState(false);
  const [refreshKey, setRefreshKey] = useState(0);
  // Read for one user; shown only while that user is the signed-in one.
  const [opening, setOpening] = useState<{ userId: string | null; logo: string | null }>({ userId: null, logo: null });
  const [image, setImage] = useState<{ userId: string | null; url: string | null }>({ userId: null, url: null });
  const openingLogo = opening.userId === userId ? opening.logo : null;
  const profileImage = image.userId === userId ? image.url : null;

  useEffect(() => {
    if (userId === null) return undefined;
    let live = true;
    void dispatch(refreshProfile(userId));
    void readData('/user/profile').then((profile) => {
      if (live) setImage({ userId, url: text(profile?.profileImg) });
    });
    if (user?.role === 'admin') {
      void readData('/admin/settings').then((settings) => {
        if (live) setOpening({ userId, logo: text(settings?.logoUrl) });
      });
    }
    void dispatch(refreshBranches());
    return () => {
      live = false;
    };
    // The reads follow the user's id; a role change comes with a new id.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [dispatch, userId]);

  useEffect(() => onBranchRefused(() => dispatch(branchRefused())), [dispatch]);

  const role = actingRole(user, activeBranch);
  const permissions = useMemo(() => effectivePermissions(user, activeBranch), [user, activeBranch]);
  const branchMode = isBranchMode(activeBranch);
  const entries = useMemo(
    () =>
      filterNavigationMenu({
        role,
        permissionCodes: permissions,
        businessPermissionCodes: Array.isArray(user?.businessPermissionCodes) ? user.businessPermissionCodes : [],
        primaryDashboard: user?.primaryDashboard,
        branchMode,
      }),
    [role, permissions, user?.businessPermissionCodes, user?.primaryDashboard, branchMode],
  );

  const supportBadge = user?.role === 'super-admin' || (user?.role === 'support-staff' && permissions.includes('chat_support'));
  const supportUnread = useUnreadSupportCount(supportBadge);

  const identity: HeaderIdentity = {
    business: displayedBusiness(user, activeBranch),
    name: displayedName(user),
    role: displayedRole(user),
    logoLink: headerLogoLink(user),
    logo: settingsLoaded ? settingsLogo : openingLogo,
    profileImage,
    profilePath: profilePath(user?.role),
    settingsPath: showsSettings(user?.role, permissions) ? settingsPath(user?.role) : null,
  };

  const returnToOperator = async () => {
    await dispatch(stopImpersonating());
    dispatch(clearBranch());
    navigate('/super-admin/businesses');
  };

  const viewKey = `${activeBranch?.id ?? 'main'}:${refreshKey}`;

  return (
    <GuidedTourProvider role={role}>
      <div className="min-h-screen bg-gray-50 text-gray-900 dark:bg-gray-950 dark:text-gray-100">
        <NavigationProgressBar />
        {isOperatorEntry(activeBranch) && (
          <div role="status" className="flex items-center justify-center gap-3 bg-amber-500 px-4 py-2 text-sm font-medium text-white">
            <span>
              You are currently managing: <strong>{activeBranch.name}</strong>
            </span>
            <button type="button" onClick={() => void returnToOperator()} className="rounded-md bg-white/20 px-3 py-1 hover:bg-white/30">
              Return to Super Admin
            </button>
          </div>
        )}
        <LayoutHeader
          identity={identity}
          collapsed={collapsed}
          onToggleCollapsed={() => setCollapsed((value) => !value)}
          onToggleSidebar={() => setSidebarOpen((value) => !value)}
          onRefresh={() => setRefreshKey((value) => value + 1)}
        />
        <div className="flex">
          <Sidebar
            entries={entries}
            collapsed={collapsed}
            open={sidebarOpen}
            onExpand={() => setCollapsed(false)}
            onClose={() => setSidebarOpen(false)}
            supportUnread={supportBadge ? supportUnread : null}
          />
          {/* Room below the last row so the floating support button never covers it. */}
          <main className={showsSupportChat(user?.role) ? 'min-w-0 flex-1 pb-24' : 'min-w-0 flex-1'}>
            <PortalViewBoundary key={viewKey}>
              <Outlet />
            </PortalViewBoundary>
          </main>
        </div>
        <SupportChatSlot role={user?.role} />
        <FeedbackPrompt userId={userId} />
      </div>
    </GuidedTourProvider>
  );
}
