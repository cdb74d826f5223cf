// The portal sidebar: the branch switcher, the filtered menu with its section
// titles, groups and highlight of the current path, and the app download
// link. Collapsed, it shows only icons; on small screens it slides in over
// the page and closes when a link is chosen.

import { useEffect, useState } from 'react';
import { Link, useLocation } from 'react-router-dom';
import { ChevronDown } from 'lucide-react';
import { BranchSwitcher } from '../branch/BranchSwitcher';
import { AppDownloadLink } from './AppDownloadLink';
import { entryIsActive, pathIsActive, type ShownEntry } from './navigation-menu';
import { supportBadgeText } from './support-unread';

export const SUPPORT_CHAT_PATH = '/super-admin/customer-support';

interface SidebarProps {
  entries: ShownEntry[];
  collapsed: boolean;
  /** Open on small screens. */
  open: boolean;
  onExpand: () => void;
  onClose: () => void;
  /** Unread support conversations, shown on "Chat Support" (null: no badge). */
  supportUnread: number | null;
}

const linkBase = 'flex w-full items-center gap-3 rounded-lg px-3 py-2 text-sm transition-colors';
const linkIdle = 'text-gray-700 hover:bg-gray-100 dark:text-gray-300 dark:hover:bg-gray-800';
const linkActive = 'bg-blue-50 font-medium text-blue-700 dark:bg-blue-900/30 dark:text-blue-300';

function Badge({ count, collapsed }: { count: number | null; collapsed: boolean }) {
  if (count === null || count <= 0) return null;
  if (collapsed) return <span aria-label={`${count} unread`} className="absolute right-1.5 top-1.5 h-2 w-2 rounded-full bg-red-500" />;
  return (
    <span aria-label={`${count} unread`} className="ml-auto rounded-full bg-red-500 px-1.5 py-0.5 text-xs font-semibold leading-none text-white">
      {supportBadgeText(count)}
    </span>
  );
}

export function Sidebar({ entries, collapsed, open, onExpand, onClose, supportUnread }: SidebarProps) {
  const { pathname } = useLocation();
  const [expanded, setExpanded] = useState<Set<string>>(new Set());

  // Groups holding the current path open whenever the path changes.
  useEffect(() => {
    const holding = entries.filter((entry) => entry.subItems && entryIsActive(entry, pathname)).map((entry) => entry.key);
    if (holding.length > 0) setExpanded((current) => new Set([...current, ...holding]));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [pathname]);

  const toggle = (key: string) => {
    if (collapsed) {
      onExpand();
      setExpanded((current) => new Set([...current, key]));
      return;
    }
    setExpanded((current) => {
      const next = new Set(current);
      if (next.has(key)) next.delete(key);
      else next.add(key);
      return next;
    });
  };

  return (
    <>
      {open && <div aria-hidden="true" onClick={onClose} className="fixed inset-0 z-30 bg-black/40 md:hidden" />}
      <aside
        aria-label="Sidebar"
        className={`fixed inset-y-0 left-0 z-40 flex flex-col border-r border-gray-200 bg-white pt-16 transition-transform dark:border-gray-800 dark:bg-gray-900 md:sticky md:top-16 md:z-10 md:h-[calc(100vh-4rem)] md:translate-x-0 md:pt-0 ${
          open ? 'translate-x-0' : '-translate-x-full'
        } ${collapsed ? 'w-16' : 'w-64'}`}
      >
        <BranchSwitcher collapsed={collapsed} />
        <nav aria-label="Main menu" className="flex-1 overflow-y-auto px-2 py-2">
          <ul className="space-y-0.5">
            {entries.map((entry, position) => {
              const previous = position > 0 ? entries[position - 1].sectionLabel : undefined;
              const title = entry.sectionLabel !== undefined && entry.sectionLabel !== previous ? entry.sectionLabel : null;
              const Icon = entry.icon;
              const active = entryIsActive(entry, pathname);
              const badge = entry.path === SUPPORT_CHAT_PATH ? supportUnread : null;
              return (
                <li key={entry.key}>
                  {title !== null &&
                    (collapsed ? (
                      <hr className="mx-2 my-2 border-gray-200 dark:border-gray-700" />
                    ) : (
                      <p className="px-3 pb-1 pt-4 text-xs font-semibold uppercase tracking-wide text-gray-400 dark:text-gray-500">{title}</p>
                    ))}
                  {entry.subItems ? (
                    <>
                      <button
                        type="button"
                        data-tour={entry.tourKey}
                        aria-expanded={expanded.has(entry.key)}
                        title={collapsed ? entry.label : undefined}
                        onClick={() => toggle(entry.key)}
                        className={`${linkBase} ${active ? linkActive : linkIdle} ${collapsed ? 'justify-center' : ''}`}
                      >
                        <Icon aria-hidden="true" className="h-5 w-5 shrink-0" />
                        {collapsed ? (
                          <span className="sr-only">{entry.label}</span>
                        ) : (
                          <>
                            <span className="min-w-0 flex-1 truncate text-left">{entry.label}</span>
                            <ChevronDown aria-hidden="true" className={`h-4 w-4 shrink-0 transition-transform ${expanded.has(entry.key) ? 'rotate-180' : ''}`} />
                          </>
                        )}
                      </button>
                      {!collapsed && expanded.has(entry.key) && (
                        <ul className="ml-8 mt-0.5 space-y-0.5">
                          {entry.subItems.map((sub) => (
                            <li key={sub.path}>
                              <Link
                                to={sub.path}
                                onClick={onClose}
                                aria-current={pathIsActive(sub.path, pathname) ? 'page' : undefined}
                                className={`${linkBase} py-1.5 ${pathIsActive(sub.path, pathname) ? linkActive : linkIdle}`}
                              >
                                {sub.label}
                              </Link>
                            </li>
                          ))}
                        </ul>
                      )}
                    </>
                  ) : (
                    <Link
                      to={entry.path ?? '/'}
                      data-tour={entry.tourKey}
                      onClick={onClose}
                      title={collapsed ? entry.label : undefined}
                      aria-current={active ? 'page' : undefined}
                      className={`relative ${linkBase} ${active ? linkActive : linkIdle} ${collapsed ? 'justify-center' : ''}`}
                    >
                      <Icon aria-hidden="true" className="h-5 w-5 shrink-0" />
                      {collapsed ? <span className="sr-only">{entry.label}</span> : <span className="min-w-0 flex-1 truncate">{entry.label}</span>}
                      <Badge count={badge} collapsed={collapsed} />
                    </Link>
                  )}
                </li>
              );
            })}
          </ul>
        </nav>
        <div className="border-t border-gray-200 p-2 dark:border-gray-800">
          <AppDownloadLink collapsed={collapsed} />
        </div>
      </aside>
    </>
  );
}
