// The staff HR home's attendance trend: per calendar day of the last 14 days
// up to today, the records counted as present, late or half day.

export interface AttendanceRecord {
  id?: string;
  date?: string;
  clockIn?: string | null;
  clockOut?: string | null;
  status?: string | null;
  hoursWorked?: number | string | null;
}

export interface TrendDay {
  key: string;
  label: string;
  Present: number;
  Late: number;
  'Half Day': number;
}

const MonthNames = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
const two = (value: number) => String(value).padStart(2, '0');
const keyOf = (date: Date) => `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}`;

/** The local calendar date of a record: its date, else its clock-in time. */
function recordKey(record: AttendanceRecord): string | null {
  const text = record.date ?? record.clockIn ?? '';
  const plain = /^(\d{4}-\d{2}-\d{2})$/.exec(text);
  if (plain) return plain[1];
  const time = Date.parse(text);
  return Number.isFinite(time) ? keyOf(new Date(time)) : null;
}

export function attendanceTrend(records: readonly AttendanceRecord[], today: Date = new Date()): TrendDay[] {
  const days: TrendDay[] = [];
  const index = new Map<string, TrendDay>();
  for (let back = 13; back >= 0; back -= 1) {
    const date = new Date(today.getFullYear(), today.getMonth(), today.getDate() - back);
    const day: TrendDay = { key: keyOf(date), label: `${two(date.getDate())} ${MonthNames[date.getMonth()]}`, Present: 0, Late: 0, 'Half Day': 0 };
    days.push(day);
    index.set(day.key, day);
  }
  for (const record of records) {
    const key = recordKey(record);
    const day = key ? index.get(key) : undefined;
    if (!day) continue;
    if (record.status === 'Late') day.Late += 1;
    else if (record.status === 'Half Day') day['Half Day'] += 1;
    else day.Present += 1;
  }
  return days;
}
