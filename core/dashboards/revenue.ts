// Bucketing of the report's revenue by day into the bars of RevenueBars, the
// report periods, and the age of an order as the recent-orders lists show it.

export type ReportPeriod = '7d' | '30d' | '90d' | '1y' | 'all';

export const ReportPeriods: readonly { value: ReportPeriod; short: string; label: string }[] = [
  { value: '7d', short: '7D', label: 'Last 7 Days' },
  { value: '30d', short: '30D', label: 'Last 30 Days' },
  { value: '90d', short: '90D', label: 'Last 90 Days' },
  { value: '1y', short: '1Y', label: 'Last Year' },
  { value: 'all', short: 'All', label: 'All Time' },
];

export function periodLabel(period: ReportPeriod): string {
  return ReportPeriods.find((entry) => entry.value === period)?.label ?? '';
}

export interface RevenueDay {
  date: string;
  revenue: number;
}

export interface RevenueBucket {
  key: string;
  label: string;
  revenue: number;
}

const MonthNames = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
const two = (value: number) => String(value).padStart(2, '0');

/** A calendar date "YYYY-MM-DD" (or the date part of a time stamp) as a local date. */
function localDate(text: string): Date | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(text);
  if (!match) return null;
  return new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]));
}

function dayKey(date: Date): string {
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}`;
}

function bucketKey(date: Date, period: ReportPeriod): string {
  if (period === '7d' || period === '30d') return dayKey(date);
  if (period === '90d') {
    const sunday = new Date(date.getFullYear(), date.getMonth(), date.getDate() - date.getDay());
    return dayKey(sunday);
  }
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}`;
}

function bucketLabel(key: string, period: ReportPeriod): string {
  const [year, month, day] = key.split('-');
  if (period === '7d' || period === '30d' || period === '90d') return `${month}-${day}`;
  return `${MonthNames[Number(month) - 1]} '${year.slice(-2)}`;
}

/** Days per day (7d, 30d), per week keyed by its Sunday (90d) or per month (1y, all), sorted by key. */
export function revenueBuckets(days: readonly RevenueDay[], period: ReportPeriod): RevenueBucket[] {
  const sums = new Map<string, number>();
  for (const day of days) {
    const date = localDate(String(day.date ?? ''));
    if (!date) continue;
    const key = bucketKey(date, period);
    const revenue = Number(day.revenue);
    sums.set(key, (sums.get(key) ?? 0) + (Number.isFinite(revenue) ? revenue : 0));
  }
  return [...sums.keys()]
    .sort()
    .map((key) => ({ key, label: bucketLabel(key, period), revenue: sums.get(key) ?? 0 }));
}

/** Bar height in pixels: the share of the largest bucket (at least 1) of 220, at least 4. */
export function barHeight(revenue: number, largest: number): number {
  return Math.max((revenue / Math.max(largest, 1)) * 220, 4);
}

/** "just now" under a minute, "<n> min ago" under an hour, else "<h>h ago". */
export function orderAge(placedAt: string | null | undefined, now: number = Date.now()): string {
  const time = placedAt ? Date.parse(placedAt) : NaN;
  if (!Number.isFinite(time)) return '';
  const minutes = Math.floor((now - time) / 60_000);
  if (minutes < 1) return 'just now';
  if (minutes < 60) return `${minutes} min ago`;
  return `${Math.floor(minutes / 60)}h ago`;
}
