// Colours of the small labels lists show (status, type, category, codes): a
// light and a dark form of each tone, on one line.

export type BadgeTone = 'gray' | 'green' | 'blue' | 'yellow' | 'amber' | 'orange' | 'red' | 'purple' | 'emerald';

export const BadgeTones: Readonly<Record<BadgeTone, string>> = {
  gray: 'bg-gray-100 text-gray-700 dark:bg-gray-800 dark:text-gray-300',
  green: 'bg-green-100 text-green-700 dark:bg-green-900/40 dark:text-green-300',
  blue: 'bg-blue-100 text-blue-700 dark:bg-blue-900/40 dark:text-blue-300',
  yellow: 'bg-yellow-100 text-yellow-700 dark:bg-yellow-900/40 dark:text-yellow-300',
  amber: 'bg-amber-100 text-amber-800 dark:bg-amber-900/40 dark:text-amber-300',
  orange: 'bg-orange-100 text-orange-700 dark:bg-orange-900/40 dark:text-orange-300',
  red: 'bg-red-100 text-red-700 dark:bg-red-900/40 dark:text-red-300',
  purple: 'bg-purple-100 text-purple-700 dark:bg-purple-900/40 dark:text-purple-300',
  emerald: 'bg-emerald-100 text-emerald-700 dark:bg-emerald-900/40 dark:text-emerald-300',
};

/** The classes of a badge in `tone`: its colours, one line, small text. */
export function badgeClass(tone: BadgeTone, shape: 'rounded' | 'rounded-full' = 'rounded'): string {
  return `${shape} whitespace-nowrap px-2 py-0.5 text-xs ${BadgeTones[tone]}`;
}
