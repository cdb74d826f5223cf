// List table with loading placeholders, an empty text and optional cross-page row selection.
import { useEffect, useRef, type Key, type ReactNode } from 'react';

export interface DataTableColumn<T> {
  /** Header text, or a renderer of the header cell. */
  header: ReactNode | (() => ReactNode);
  cell: (row: T, rowIndex: number) => ReactNode;
  /** React key of the column; the index is used when missing. */
  key?: string;
  className?: string;
  headerClassName?: string;
  /** Keep the cells on one line (codes, numbers, amounts, badges). */
  nowrap?: boolean;
  /** The last column stays at the box's right edge while the table scrolls sideways (row actions). */
  pinned?: boolean;
}

const pinnedHead = 'sticky right-0 z-10 bg-gray-50 shadow-[-6px_0_6px_-6px_rgba(0,0,0,0.25)] dark:bg-gray-800';
const pinnedCell = 'sticky right-0 z-10 bg-white shadow-[-6px_0_6px_-6px_rgba(0,0,0,0.25)] dark:bg-gray-900';

function columnClass<T>(col: DataTableColumn<T>, head: boolean): string {
  const parts = [head ? (col.headerClassName ?? '') : (col.className ?? '')];
  if (col.nowrap || col.pinned) parts.push('whitespace-nowrap');
  if (col.pinned) parts.push(head ? pinnedHead : pinnedCell);
  return parts.join(' ');
}

export interface DataTableSelection<K extends Key> {
  selectedKeys: K[];
  onChange: (keys: K[]) => void;
  /** Bulk actions for the selected keys; "No actions configured" when missing. */
  renderBulkActions?: (keys: K[]) => ReactNode;
}

export interface DataTableProps<T, K extends Key> {
  columns: DataTableColumn<T>[];
  rows: T[];
  rowKey: (row: T) => K;
  loading?: boolean;
  placeholderRows?: number;
  emptyText?: string;
  selection?: DataTableSelection<K>;
  className?: string;
}

/** Width of a loading bar, in percent of its cell. */
export function placeholderWidth(columnIndex: number, rowIndex: number): number {
  return 60 + ((columnIndex * 17 + rowIndex * 11) % 35);
}

const cellClass = 'px-4 py-3 text-sm text-gray-700 dark:text-gray-200';
const headClass =
  'px-4 py-3 text-left text-xs font-semibold uppercase tracking-wide text-gray-500 dark:text-gray-400';
const boxClass = 'h-4 w-4 rounded border-gray-300 accent-blue-600 dark:border-gray-600';

function HeaderCheckbox({ checked, mixed, onChange }: { checked: boolean; mixed: boolean; onChange: () => void }) {
  const ref = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (ref.current) ref.current.indeterminate = mixed;
  }, [mixed]);
  return (
    <input
      ref={ref}
      type="checkbox"
      aria-label="Select all rows on this page"
      checked={checked}
      aria-checked={mixed ? 'mixed' : checked}
      onChange={onChange}
      className={boxClass}
    />
  );
}

export function DataTable<T, K extends Key>({
  columns,
  rows,
  rowKey,
  loading = false,
  placeholderRows = 6,
  emptyText = 'No data found.',
  selection,
  className = '',
}: DataTableProps<T, K>) {
  if (!loading && rows.length === 0) {
    return <div className="py-10 text-center text-sm text-gray-500 dark:text-gray-400">{emptyText}</div>;
  }

  const selected = new Set<K>(selection?.selectedKeys ?? []);
  const pageKeys = loading ? [] : rows.map(rowKey);
  const onPage = pageKeys.filter((k) => selected.has(k)).length;
  const allOnPage = pageKeys.length > 0 && onPage === pageKeys.length;

  const togglePage = () => {
    if (!selection) return;
    if (allOnPage) {
      const page = new Set(pageKeys);
      selection.onChange(selection.selectedKeys.filter((k) => !page.has(k)));
    } else {
      selection.onChange([...selection.selectedKeys, ...pageKeys.filter((k) => !selected.has(k))]);
    }
  };
  const toggleRow = (key: K) => {
    if (!selection) return;
    selection.onChange(
      selected.has(key) ? selection.selectedKeys.filter((k) => k !== key) : [...selection.selectedKeys, key],
    );
  };

  const count = selection?.selectedKeys.length ?? 0;

  return (
    <div className={className}>
      {selection && count > 0 && (
        <div className="mb-2 flex flex-wrap items-center gap-3 rounded-md border border-blue-200 bg-blue-50 px-4 py-2 text-sm text-blue-900 dark:border-blue-800 dark:bg-blue-950/50 dark:text-blue-100">
          <span className="font-medium">
            {count} {count === 1 ? 'row' : 'rows'} selected
          </span>
          <div className="flex flex-1 flex-wrap items-center gap-2">
            {selection.renderBulkActions ? (
              selection.renderBulkActions(selection.selectedKeys)
            ) : (
              <span className="text-blue-700/70 dark:text-blue-200/70">No actions configured</span>
            )}
          </div>
          <button
            type="button"
            onClick={() => selection.onChange([])}
            className="rounded px-2 py-1 font-medium text-blue-700 hover:bg-blue-100 dark:text-blue-200 dark:hover:bg-blue-900"
          >
            Clear
          </button>
        </div>
      )}
      <div className="overflow-x-auto rounded-lg border border-gray-200 bg-white dark:border-gray-700 dark:bg-gray-900">
        <table className="min-w-full divide-y divide-gray-200 dark:divide-gray-700">
          <thead className="bg-gray-50 dark:bg-gray-800">
            <tr>
              {selection && (
                <th scope="col" className="w-10 px-4 py-3">
                  {!loading && (
                    <HeaderCheckbox checked={allOnPage} mixed={onPage > 0 && !allOnPage} onChange={togglePage} />
                  )}
                </th>
              )}
              {columns.map((col, ci) => (
                <th key={col.key ?? ci} scope="col" className={`${headClass} ${columnClass(col, true)}`}>
                  {typeof col.header === 'function' ? col.header() : col.header}
                </th>
              ))}
            </tr>
          </thead>
          <tbody className="divide-y divide-gray-200 dark:divide-gray-700">
            {loading
              ? Array.from({ length: placeholderRows }, (_, ri) => (
                  <tr key={ri} data-placeholder="">
                    {selection && <td className="w-10 px-4 py-3" />}
                    {columns.map((col, ci) => (
                      <td key={col.key ?? ci} className={cellClass}>
                        <div
                          className="h-4 animate-pulse rounded bg-gray-200 dark:bg-gray-700"
                          style={{ width: `${placeholderWidth(ci, ri)}%` }}
                        />
                      </td>
                    ))}
                  </tr>
                ))
              : rows.map((row, ri) => {
                  const key = pageKeys[ri];
                  const isSelected = selected.has(key);
                  return (
                    <tr
                      key={key}
                      aria-selected={selection ? isSelected : undefined}
                      className={`${isSelected ? 'bg-blue-50/60 dark:bg-blue-950/30' : ''} hover:bg-gray-50 dark:hover:bg-gray-800/60`}
                    >
                      {selection && (
                        <td className="w-10 px-4 py-3">
                          <input
                            type="checkbox"
                            aria-label="Select row"
                            checked={isSelected}
                            onChange={() => toggleRow(key)}
                            className={boxClass}
                          />
                        </td>
                      )}
                      {columns.map((col, ci) => (
                        <td key={col.key ?? ci} className={`${cellClass} ${columnClass(col, false)}`}>
                          {col.cell(row, ri)}
                        </td>
                      ))}
                    </tr>
                  );
                })}
          </tbody>
        </table>
      </div>
    </div>
  );
}
