// The "⋮" menu of a table row: a button named "Actions for <name>" that opens
// a list of actions; choosing one closes the menu and runs it.

import { useState, type ReactNode } from 'react';
import { MoreVertical } from 'lucide-react';
import { iconButton } from './ListPage';

export interface RowAction {
  label: string;
  run?: () => void;
  danger?: boolean;
  disabled?: boolean;
  icon?: ReactNode;
  /** A rule above this action. */
  separated?: boolean;
}

const item = 'flex w-full items-center gap-2 px-3 py-2 text-left text-sm hover:bg-gray-100 disabled:cursor-not-allowed disabled:opacity-50 dark:hover:bg-gray-800';

export function RowActionsMenu({ name, actions, width = 'w-36' }: { name: string; actions: readonly (RowAction | false | null | undefined)[]; width?: string }) {
  const [open, setOpen] = useState(false);
  return (
    <div className="relative">
      <button type="button" aria-label={`Actions for ${name}`} aria-haspopup="menu" className={iconButton} onClick={() => setOpen(!open)}>
        <MoreVertical className="h-4 w-4" />
      </button>
      {open && (
        <div role="menu" className={`absolute right-0 z-20 mt-1 ${width} rounded-md border border-gray-200 bg-white py-1 shadow-lg dark:border-gray-700 dark:bg-gray-900`}>
          {actions.map((action) =>
            action ? (
              <div key={action.label}>
                {action.separated && <hr className="my-1 border-gray-200 dark:border-gray-700" />}
                <button
                  type="button"
                  role="menuitem"
                  className={`${item} ${action.danger ? 'text-red-600' : ''}`}
                  disabled={action.disabled}
                  onClick={() => {
                    setOpen(false);
                    action.run?.();
                  }}
                >
                  {action.icon}
                  {action.label}
                </button>
              </div>
            ) : null,
          )}
        </div>
      )}
    </div>
  );
}
