// Period chooser (Today … All Time, Custom) yielding a start and an end date as YYYY-MM-DD.
import { useEffect, useId, useRef, useState } from 'react';
import { format, startOfYear, subDays } from 'date-fns';

export type Period = 'today' | 'week' | 'month' | 'year' | 'all' | 'custom';

export const PERIOD_OPTIONS: { value: Period; label: string }[] = [
  { value: 'today', label: 'Today' },
  { value: 'week', label: 'This Week' },
  { value: 'month', label: 'This Month' },
  { value: 'year', label: 'This Year' },
  { value: 'all', label: 'All Time' },
  { value: 'custom', label: 'Custom' },
];

export const ALL_TIME_START = '1970-01-01';

export interface PeriodRange {
  period: Period;
  startDate: string;
  endDate: string;
}

const ymd = (d: Date) => format(d, 'yyyy-MM-dd');

/**
 * The dates of `period` on the device's calendar as of `now`. "custom" returns the entered
 * dates as they are (either may be empty), or all time when both are empty.
 */
export function periodRange(
  period: Period,
  now: Date = new Date(),
  customStart = '',
  customEnd = '',
): PeriodRange {
  const today = ymd(now);
  switch (period) {
    case 'today':
      return { period, startDate: today, endDate: today };
    case 'week':
      return { period, startDate: ymd(subDays(now, 6)), endDate: today };
    case 'month':
      return { period, startDate: ymd(subDays(now, 29)), endDate: today };
    case 'year':
      return { period, startDate: ymd(startOfYear(now)), endDate: today };
    case 'all':
      return { period, startDate: ALL_TIME_START, endDate: today };
    case 'custom':
      if (!customStart && !customEnd) return { period, startDate: ALL_TIME_START, endDate: today };
      return { period, startDate: customStart, endDate: customEnd };
  }
}

export interface PeriodFilterProps {
  initialPeriod?: Period;
  /** Receives the range on mount and whenever it changes. */
  onChange: (range: PeriodRange) => void;
  /** Keeps the "Period" label for assistive technology only. */
  hideLabel?: boolean;
  className?: string;
}

const fieldClass =
  'rounded-md border border-gray-300 bg-white px-2 py-1.5 text-sm text-gray-900 dark:border-gray-600 dark:bg-gray-800 dark:text-gray-100 dark:[color-scheme:dark]';

export function PeriodFilter({ initialPeriod = 'month', onChange, hideLabel = false, className = '' }: PeriodFilterProps) {
  const selectId = useId();
  const [period, setPeriod] = useState<Period>(initialPeriod);
  const [customStart, setCustomStart] = useState('');
  const [customEnd, setCustomEnd] = useState('');
  const { startDate, endDate } = periodRange(period, new Date(), customStart, customEnd);

  const onChangeRef = useRef(onChange);
  onChangeRef.current = onChange;
  useEffect(() => {
    onChangeRef.current({ period, startDate, endDate });
  }, [period, startDate, endDate]);

  return (
    <div className={`flex flex-wrap items-center gap-2 ${className}`}>
      <label
        htmlFor={selectId}
        className={hideLabel ? 'sr-only' : 'text-sm font-medium text-gray-700 dark:text-gray-300'}
      >
        Period
      </label>
      <select
        id={selectId}
        value={period}
        onChange={(e) => setPeriod(e.target.value as Period)}
        className={fieldClass}
      >
        {PERIOD_OPTIONS.map((o) => (
          <option key={o.value} value={o.value}>
            {o.label}
          </option>
        ))}
      </select>
      {period === 'custom' && (
        <>
          <input
            type="date"
            aria-label="Start date"
            value={customStart}
            onChange={(e) => setCustomStart(e.target.value)}
            className={fieldClass}
          />
          <span className="text-sm text-gray-500 dark:text-gray-400">to</span>
          <input
            type="date"
            aria-label="End date"
            value={customEnd}
            onChange={(e) => setCustomEnd(e.target.value)}
            className={fieldClass}
          />
        </>
      )}
    </div>
  );
}
