// Page navigation under a list: Previous, page buttons with ellipses, Next, and a rows-per-page picker.
import { useId } from 'react';

/** The rows-per-page values views offer. */
export const PageSizeChoices = [5, 10, 20, 50, 100, 200, 500, 1000, 1500, 2000] as const;

export type PageButton = number | 'ellipsis';

/** A list's total as shown: "10,000+" when the service stopped counting at it. */
export function totalText(total: number, capped = false): string {
  return `${total.toLocaleString('en-US')}${capped ? '+' : ''}`;
}

/**
 * Page buttons for `page` of `last`: every page up to 7 pages; otherwise the first, the
 * neighbours of the current page and the last, with an ellipsis for each gap.
 */
export function pageButtons(page: number, last: number): PageButton[] {
  if (last <= 7) return Array.from({ length: last }, (_, i) => i + 1);
  const out: PageButton[] = [1];
  if (page > 3) out.push('ellipsis');
  for (let p = Math.max(2, page - 1); p <= Math.min(last - 1, page + 1); p++) out.push(p);
  if (page < last - 2) out.push('ellipsis');
  out.push(last);
  return out;
}

export interface TablePaginationProps {
  /** Current page, from 1. */
  page: number;
  totalPages: number;
  onPageChange: (page: number) => void;
  pageSize?: number;
  onPageSizeChange?: (size: number) => void;
  pageSizeOptions?: readonly number[];
  className?: string;
  /** The rows of the whole list; shown beside the pages when given. */
  total?: number;
  /**
   * The total is the service's count bound and more rows match: it reads
   * "10,000+", the last page button "500+", and Next stays open after it.
   */
  totalCapped?: boolean;
}

const navClass =
  'rounded-md border border-gray-300 px-3 py-1.5 text-sm text-gray-700 hover:bg-gray-50 disabled:cursor-not-allowed disabled:opacity-50 dark:border-gray-600 dark:text-gray-200 dark:hover:bg-gray-700';

export function TablePagination({
  page,
  totalPages,
  onPageChange,
  pageSize,
  onPageSizeChange,
  pageSizeOptions = PageSizeChoices,
  className = '',
  total,
  totalCapped = false,
}: TablePaginationProps) {
  const sizeId = useId();
  const hasSizes = pageSize !== undefined && onPageSizeChange !== undefined;
  const hasPages = totalPages > 1 || (totalCapped && totalPages > 0);
  const hasTotal = total !== undefined;
  if (!hasPages && !hasSizes && !hasTotal) return null;
  // Past the counted pages of a capped list, the current page is the last known one.
  const last = totalCapped ? Math.max(totalPages, page) : totalPages;

  return (
    <div className={`flex flex-wrap items-center justify-between gap-3 py-3 ${className}`}>
      {hasSizes ? (
        <div className="flex items-center gap-2 text-sm text-gray-600 dark:text-gray-300">
          <label htmlFor={sizeId}>Rows per page:</label>
          <select
            id={sizeId}
            value={pageSize}
            onChange={(e) => onPageSizeChange(Number(e.target.value))}
            className="rounded-md border border-gray-300 bg-white px-2 py-1 text-sm text-gray-900 dark:border-gray-600 dark:bg-gray-800 dark:text-gray-100"
          >
            {pageSizeOptions.map((n) => (
              <option key={n} value={n}>
                {n}
              </option>
            ))}
          </select>
        </div>
      ) : (
        <span />
      )}
      {hasTotal && (
        <span className="text-sm text-gray-600 dark:text-gray-300">Total: {totalText(total, totalCapped)}</span>
      )}
      {hasPages && (
        <nav aria-label="Pagination" className="flex items-center gap-1">
          <button type="button" className={navClass} disabled={page <= 1} onClick={() => onPageChange(page - 1)}>
            Previous
          </button>
          {pageButtons(page, last).map((b, i) =>
            b === 'ellipsis' ? (
              <span key={`e${i}`} aria-hidden="true" className="px-2 text-sm text-gray-400 dark:text-gray-500">
                …
              </span>
            ) : (
              <button
                key={b}
                type="button"
                aria-current={b === page ? 'page' : undefined}
                onClick={() => onPageChange(b)}
                className={
                  b === page
                    ? 'min-w-9 rounded-md border border-blue-600 bg-blue-600 px-3 py-1.5 text-sm font-medium text-white dark:border-blue-500 dark:bg-blue-500'
                    : `min-w-9 ${navClass}`
                }
              >
                {totalCapped && b === last ? `${b}+` : b}
              </button>
            ),
          )}
          <button
            type="button"
            className={navClass}
            disabled={!totalCapped && page >= totalPages}
            onClick={() => onPageChange(page + 1)}
          >
            Next
          </button>
        </nav>
      )}
    </div>
  );
}
