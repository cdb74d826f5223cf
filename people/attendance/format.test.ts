// The attendance views' display rules: durations, the short/excess column,
// colours, the summary cards and the edit dialog's times on the record's day.
import { describe, expect, it } from 'vitest';
import { breakMinutesUsed, breakText, clientDate, elapsedText, hoursText, shortExcess, timeTone } from './format';
import { onRecordDay, summary } from './AttendanceView';
import { deviceBody } from './FingerprintDevicesView';
import { filterHistory } from './MyAttendanceView';
import type { AttendanceRecord } from './types';

const record = (over: Partial<AttendanceRecord>): AttendanceRecord => ({
  id: '1',
  date: '2027-01-04',
  clockIn: null,
  clockOut: null,
  hoursWorked: null,
  scheduledHours: 8,
  totalBreakMinutes: 0,
  breakMinutesAllowed: 30,
  isOnBreak: false,
  lateClockIn: null,
  earlyClockOut: null,
  status: null,
  notes: null,
  ...over,
});

describe('attendance texts', () => {
  it.each([
    [7.5, '7 hrs 30 mins'],
    [1, '1 hr'],
    [1 / 60, '1 min'],
    [0, '—'],
    [null, '—'],
  ])('hours %s read %s', (hours, text) => expect(hoursText(hours)).toBe(text));

  it.each([
    [45, '45m'],
    [120, '2h'],
    [65, '1h 5m'],
    [0, '—'],
  ])('break minutes %s read %s', (m, text) => expect(breakText(m)).toBe(text));

  it.each([
    [8.02, 'On time', 'text-green-600'],
    [8.06, '+0.1h', 'text-blue-600'],
    [7.5, '-0.5h', 'text-red-600'],
  ])('%s hours against the standard day read %s', (hours, text, tone) => {
    expect(shortExcess(record({ clockOut: '2027-01-04T17:00:00Z', hoursWorked: hours }))).toEqual({ text, tone });
  });

  it('measures an open break live and never counts negative time', () => {
    const start = '2027-01-04T12:00:00.000Z';
    const now = Date.parse('2027-01-04T12:30:00.000Z');
    const r = record({ isOnBreak: true, totalBreakMinutes: 0, breaks: [{ id: 'b', breakStart: start, breakEnd: null }] });
    expect(breakMinutesUsed(r, now)).toBe(30);
    expect(elapsedText(start, now + 5000)).toBe('30:05');
    expect(elapsedText(start, now - 3_600_000)).toBe('00:00');
    expect(clientDate(new Date(2027, 0, 4, 23, 59))).toBe('2027-01-04');
  });

  it('colours time against the schedule and sums the cards', () => {
    expect(timeTone(record({ hoursWorked: 8 }))).toBe('text-green-600');
    expect(timeTone(record({ hoursWorked: 7 }))).toBe('text-red-600');
    expect(timeTone(record({ hoursWorked: null }))).toBe('');
    const cards = summary([
      record({ clockIn: 'x', clockOut: 'y', hoursWorked: 8 }),
      record({ clockIn: 'x', hoursWorked: null }),
      record({ id: 'absent-2' }),
    ]);
    expect(cards).toEqual({ present: 2, completed: 1, absent: 1, avgHours: '8 hrs' });
    expect(summary([]).avgHours).toBe('0 mins');
  });

  it('sets an edited clock-out on the clock-in’s own day', () => {
    const r = record({ clockIn: new Date(2027, 0, 3, 22, 0).toISOString(), date: '2027-01-03' });
    expect(onRecordDay(r, '23:30')).toBe(new Date(2027, 0, 3, 23, 30).toISOString());
    expect(onRecordDay(r, '')).toBeNull();
  });

  it('saves an empty port as 4370 and leaves empty optional fields out', () => {
    expect(deviceBody({ ip: ' 10.0.0.5 ', port: '', deviceModel: '', serialNumber: ' SN1 ', adminPassword: '' })).toEqual({ ip: '10.0.0.5', port: 4370, serialNumber: 'SN1' });
    expect(deviceBody({ ip: '10.0.0.5', port: '4371', deviceModel: '', serialNumber: '', adminPassword: ' 1234 ', connection: 'udp' })).toEqual({ ip: '10.0.0.5', port: 4371, connection: 'udp', adminPassword: '1234' });
  });

  it('filters the history by date, weekday or status', () => {
    const rows = [record({ id: 'a', date: '2027-01-04', status: 'Late' }), record({ id: 'b', date: '2027-01-05', clockOut: 'z' })];
    expect(filterHistory(rows, 'monday', 'all').map((r) => r.id)).toEqual(['a']);
    expect(filterHistory(rows, '05 jan', 'all').map((r) => r.id)).toEqual(['b']);
    expect(filterHistory(rows, '', 'Complete').map((r) => r.id)).toEqual(['b']);
  });
});
