// The portal header, left to right: the small-screen menu button, the
// business identity as a link, the sidebar collapse button, "Tour", refresh,
// theme, the notification bell and the user menu (profile, settings,
// logout).

import { useEffect, useRef, useState } from 'react';
import { Link, useNavigate } from 'react-router-dom';
import { ChevronDown, Compass, LogOut, Menu, Moon, PanelLeftClose, PanelLeftOpen, RefreshCw, Settings, Sun, User, UserRound } from 'lucide-react';
import { useCloseOnOutsidePress } from '../branch/outside-press';
import { NotificationBell } from '../notifications/NotificationBell';
import { logout } from '../session/auth-store';
import { useAppDispatch } from '../store/hooks';
import { useTheme } from '../theme/theme-context';
import { useGuidedTour } from './GuidedTour';
import { uploadedImageSource } from '../api/uploads';

export const REFRESH_SPIN_MS = 600;

export interface HeaderIdentity {
  business: string;
  name: string;
  role: string;
  logoLink: string;
  /** Business logo address, or null for the product logo. */
  logo: string | null;
  profileImage: string | null;
  profilePath: string;
  /** Null when "Settings" is not offered. */
  settingsPath: string | null;
}

const iconButton =
  'inline-flex h-9 w-9 items-center justify-center rounded-lg text-gray-600 hover:bg-gray-100 disabled:opacity-60 dark:text-gray-300 dark:hover:bg-gray-800';

export function LayoutHeader({
  identity,
  collapsed,
  onToggleCollapsed,
  onToggleSidebar,
  onRefresh,
}: {
  identity: HeaderIdentity;
  collapsed: boolean;
  onToggleCollapsed: () => void;
  onToggleSidebar: () => void;
  onRefresh: () => void;
}) {
  const { theme, toggleTheme } = useTheme();
  const tour = useGuidedTour();
  const [spinning, setSpinning] = useState(false);
  const spinTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(spinTimer.current), []);

  const refresh = () => {
    onRefresh();
    setSpinning(true);
    clearTimeout(spinTimer.current);
    spinTimer.current = setTimeout(() => setSpinning(false), REFRESH_SPIN_MS);
  };
  const collapseLabel = collapsed ? 'Expand sidebar' : 'Collapse sidebar';
  const themeLabel = theme === 'dark' ? 'Switch to light mode' : 'Switch to dark mode';

  return (
    <header className="sticky top-0 z-50 flex h-16 items-center gap-2 border-b border-gray-200 bg-white px-3 dark:border-gray-800 dark:bg-gray-900">
      <button type="button" aria-label="Open menu" onClick={onToggleSidebar} className={`${iconButton} md:hidden`}>
        <Menu aria-hidden="true" className="h-5 w-5" />
      </button>
      <Link to={identity.logoLink} className="flex min-w-0 items-center gap-2">
        <img src={uploadedImageSource(identity.logo) || '/newlogo.png'} alt="" className="h-9 w-9 shrink-0 rounded object-contain" />
        <span className="hidden min-w-0 sm:block">
          <span className="block truncate text-sm font-bold text-gray-900 dark:text-gray-100">{identity.business}</span>
          <span className="block truncate text-xs text-gray-500 dark:text-gray-400">{identity.role}</span>
        </span>
      </Link>
      <button type="button" aria-label={collapseLabel} title={collapseLabel} onClick={onToggleCollapsed} className={`${iconButton} hidden md:inline-flex`}>
        {collapsed ? <PanelLeftOpen aria-hidden="true" className="h-5 w-5" /> : <PanelLeftClose aria-hidden="true" className="h-5 w-5" />}
      </button>
      <div className="ml-auto flex items-center gap-1">
        <button
          type="button"
          title="Take a tour"
          onClick={tour.start}
          className="inline-flex h-9 items-center gap-1.5 rounded-lg px-2.5 text-sm font-medium text-gray-600 hover:bg-gray-100 dark:text-gray-300 dark:hover:bg-gray-800"
        >
          <Compass aria-hidden="true" className="h-4 w-4" />
          Tour
        </button>
        <button type="button" aria-label="Refresh page" title="Refresh page" onClick={refresh} disabled={spinning} className={iconButton}>
          <RefreshCw aria-hidden="true" className={`h-5 w-5 ${spinning ? 'animate-spin' : ''}`} />
        </button>
        <button type="button" aria-label={themeLabel} title={themeLabel} onClick={toggleTheme} className={iconButton}>
          {theme === 'dark' ? <Sun aria-hidden="true" className="h-5 w-5" /> : <Moon aria-hidden="true" className="h-5 w-5" />}
        </button>
        <NotificationBell />
        <UserMenu identity={identity} />
      </div>
    </header>
  );
}

function UserMenu({ identity }: { identity: HeaderIdentity }) {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const [open, setOpen] = useState(false);
  const frame = useRef<HTMLDivElement>(null);
  useCloseOnOutsidePress(frame, open, () => setOpen(false));

  const signOut = () => {
    setOpen(false);
    dispatch(logout());
    navigate('/login', { replace: true });
  };
  const item = 'flex w-full items-center gap-2 px-4 py-2 text-left text-sm text-gray-700 hover:bg-gray-50 dark:text-gray-200 dark:hover:bg-gray-800';

  return (
    <div ref={frame} className="relative">
      <button
        type="button"
        aria-label="User menu"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((value) => !value)}
        className="flex items-center gap-2 rounded-lg px-2 py-1 hover:bg-gray-100 dark:hover:bg-gray-800"
      >
        <span className="hidden text-right lg:block">
          <span className="block max-w-[12rem] truncate text-sm font-medium text-gray-900 dark:text-gray-100">{identity.business}</span>
          <span className="block max-w-[12rem] truncate text-xs text-gray-500 dark:text-gray-400">
            {identity.name} · {identity.role}
          </span>
        </span>
        {identity.profileImage ? (
          <img src={uploadedImageSource(identity.profileImage) ?? ''} alt="" className="h-8 w-8 rounded-full object-cover" />
        ) : (
          <span className="flex h-8 w-8 items-center justify-center rounded-full bg-gray-100 text-gray-500 dark:bg-gray-800 dark:text-gray-300">
            <User aria-hidden="true" className="h-4 w-4" />
          </span>
        )}
        <ChevronDown aria-hidden="true" className="h-4 w-4 text-gray-400" />
      </button>
      {open && (
        <div role="menu" className="absolute right-0 z-50 mt-2 w-56 rounded-lg border border-gray-200 bg-white py-1 shadow-lg dark:border-gray-700 dark:bg-gray-900">
          <div className="px-4 py-2">
            <p className="truncate text-sm font-medium text-gray-900 dark:text-gray-100">{identity.name}</p>
            <p className="truncate text-xs text-gray-500 dark:text-gray-400">{identity.role}</p>
          </div>
          <Link role="menuitem" to={identity.profilePath} onClick={() => setOpen(false)} className={item}>
            <UserRound aria-hidden="true" className="h-4 w-4" />
            Profile
          </Link>
          {identity.settingsPath !== null && (
            <Link role="menuitem" to={identity.settingsPath} onClick={() => setOpen(false)} className={item}>
              <Settings aria-hidden="true" className="h-4 w-4" />
              Settings
            </Link>
          )}
          <hr className="my-1 border-gray-200 dark:border-gray-700" />
          <button type="button" role="menuitem" onClick={signOut} className={`${item} text-red-600 dark:text-red-400`}>
            <LogOut aria-hidden="true" className="h-4 w-4" />
            Logout
          </button>
        </div>
      )}
    </div>
  );
}
