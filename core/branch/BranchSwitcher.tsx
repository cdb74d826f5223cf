// BranchSwitcher: the "Active Branch" picker at the top of the sidebar. Shown
// to owners and staff when the business has more than one location, the
// sidebar is expanded and no operator's entry is active. Choosing the main
// location clears the active record; choosing a branch makes it active.

import { useRef, useState } from 'react';
import { Building2, Check, ChevronDown } from 'lucide-react';
import { useAppDispatch, useAppSelector } from '../store/hooks';
import { clearBranch, setActiveBranch } from './branch-store';
import { useCloseOnOutsidePress } from './outside-press';
import type { ActiveBranch } from './types';

/** True when `entry` of the list is the location in use. */
export function isCurrentLocation(entry: ActiveBranch, active: ActiveBranch | null): boolean {
  if (entry.isMain) return active === null || active.isMain === true;
  return active !== null && active.isMain !== true && String(active.id) === String(entry.id);
}

export function BranchSwitcher({ collapsed = false }: { collapsed?: boolean }) {
  const dispatch = useAppDispatch();
  const role = useAppSelector((state) => state.auth.user?.role);
  const { activeBranch, branches } = useAppSelector((state) => state.branch);
  const [open, setOpen] = useState(false);
  const frame = useRef<HTMLDivElement>(null);
  useCloseOnOutsidePress(frame, open, () => setOpen(false));

  if ((role !== 'admin' && role !== 'staff') || branches.length <= 1 || collapsed || activeBranch?.isSuperAdmin) return null;

  const main = branches.find((entry) => entry.isMain);
  const shownName = activeBranch?.name || main?.name || 'Main Business';

  const choose = (entry: ActiveBranch) => {
    dispatch(entry.isMain ? clearBranch() : setActiveBranch(entry));
    setOpen(false);
  };

  return (
    <div ref={frame} className="relative px-3 pb-2 pt-3">
      <p className="mb-1 text-xs font-medium uppercase tracking-wide text-gray-500 dark:text-gray-400">Active Branch</p>
      <button
        type="button"
        aria-haspopup="listbox"
        aria-expanded={open}
        onClick={() => setOpen((value) => !value)}
        className="flex w-full items-center gap-2 rounded-lg border border-gray-200 bg-white px-3 py-2 text-left text-sm font-medium text-gray-900 hover:bg-gray-50 dark:border-gray-700 dark:bg-gray-800 dark:text-gray-100 dark:hover:bg-gray-700"
      >
        <Building2 aria-hidden="true" className="h-4 w-4 shrink-0 text-blue-600 dark:text-blue-400" />
        <span className="min-w-0 flex-1 truncate">{shownName}</span>
        <ChevronDown aria-hidden="true" className={`h-4 w-4 shrink-0 transition-transform ${open ? 'rotate-180' : ''}`} />
      </button>
      {open && (
        <ul
          role="listbox"
          aria-label="Locations"
          className="absolute left-3 right-3 z-30 mt-1 max-h-72 overflow-y-auto rounded-lg border border-gray-200 bg-white py-1 shadow-lg dark:border-gray-700 dark:bg-gray-800"
        >
          {branches.map((entry) => {
            const current = isCurrentLocation(entry, activeBranch);
            return (
              <li key={`${entry.isMain ? 'main' : 'branch'}-${entry.id}`} role="option" aria-selected={current}>
                <button
                  type="button"
                  onClick={() => choose(entry)}
                  className={`flex w-full items-center gap-2 px-3 py-2 text-left text-sm hover:bg-gray-50 dark:hover:bg-gray-700 ${
                    current ? 'font-semibold text-blue-700 dark:text-blue-300' : 'text-gray-700 dark:text-gray-200'
                  }`}
                >
                  <span className="min-w-0 flex-1 truncate">{entry.name}</span>
                  {entry.isMain && (
                    <span className="rounded bg-gray-100 px-1.5 py-0.5 text-xs font-medium text-gray-600 dark:bg-gray-700 dark:text-gray-300">
                      Main
                    </span>
                  )}
                  {current && <Check aria-hidden="true" className="h-4 w-4 shrink-0" />}
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}
