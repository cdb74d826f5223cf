// Short money texts of the report views (k, M, B) and the percentage badge
// of a trend.

import { ArrowDown, ArrowUp } from 'lucide-react';

const english = new Intl.NumberFormat('en-US', { minimumFractionDigits: 2, maximumFractionDigits: 2 });

function scaled(value: number, unit: number, suffix: string): string {
  const rounded = Math.round((value / unit) * 10) / 10;
  return `${String(rounded).replace(/\.0$/, '')}${suffix}`;
}

/** "—" for null; else "$1.5k", "$2M", "-$1.2M", "$999.50". */
export function CompactMoney(symbol: string, value: number | null | undefined): string {
  if (value === null || value === undefined || Number.isNaN(value)) return '—';
  const a = Math.abs(value);
  const sign = value < 0 ? '-' : '';
  if (a >= 1e9) return `${sign}${symbol}${scaled(a, 1e9, 'B')}`;
  if (a >= 1e6) return `${sign}${symbol}${scaled(a, 1e6, 'M')}`;
  if (a >= 1e3) return `${sign}${symbol}${scaled(a, 1e3, 'k')}`;
  return `${sign}${symbol}${english.format(a)}`;
}

/** Nothing for null; "— 0%" grey; an up arrow in green or a down arrow in red with the absolute percentage. */
export function TrendBadge({ value }: { value: number | null | undefined }) {
  if (value === null || value === undefined) return null;
  if (value === 0) return <span className="rounded-full bg-gray-100 px-2 py-0.5 text-xs text-gray-600">— 0%</span>;
  const up = value > 0;
  const Arrow = up ? ArrowUp : ArrowDown;
  return (
    <span className={`inline-flex items-center gap-0.5 rounded-full px-2 py-0.5 text-xs ${up ? 'bg-green-100 text-green-700' : 'bg-red-100 text-red-700'}`}>
      <Arrow aria-hidden className="h-3 w-3" />
      {Math.abs(value)}%
    </span>
  );
}
