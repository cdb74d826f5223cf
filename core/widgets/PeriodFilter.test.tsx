// Tests of the period chooser and its date ranges, on a fixed device date.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { PeriodFilter, periodRange, type Period } from './PeriodFilter';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(2025, 2, 10, 23, 30));
});
afterEach(() => {
  vi.useRealTimers();
});

describe('periodRange on 10 March 2025, 23:30 local time', () => {
  it.each<[Period, string, string, string, string]>([
    ['today', '', '', '2025-03-10', '2025-03-10'],
    ['week', '', '', '2025-03-04', '2025-03-10'],
    ['month', '', '', '2025-02-09', '2025-03-10'],
    ['year', '', '', '2025-01-01', '2025-03-10'],
    ['all', '', '', '1970-01-01', '2025-03-10'],
    ['custom', '', '', '1970-01-01', '2025-03-10'],
    ['custom', '2025-01-05', '', '2025-01-05', ''],
    ['custom', '', '2025-02-01', '', '2025-02-01'],
    ['custom', '2025-01-05', '2025-02-01', '2025-01-05', '2025-02-01'],
  ])('%s (%j to %j) gives %s to %s', (period, customStart, customEnd, startDate, endDate) => {
    expect(periodRange(period, new Date(), customStart, customEnd)).toEqual({ period, startDate, endDate });
  });
});

describe('PeriodFilter', () => {
  it('reports the initial period, then each choice', async () => {
    const onChange = vi.fn();
    render(<PeriodFilter initialPeriod="today" onChange={onChange} />);
    expect(onChange).toHaveBeenLastCalledWith({ period: 'today', startDate: '2025-03-10', endDate: '2025-03-10' });
    const select = screen.getByLabelText('Period') as HTMLSelectElement;
    expect(Array.from(select.options).map((o) => o.text)).toEqual([
      'Today',
      'This Week',
      'This Month',
      'This Year',
      'All Time',
      'Custom',
    ]);
    await userEvent.selectOptions(select, 'This Week');
    expect(onChange).toHaveBeenLastCalledWith({ period: 'week', startDate: '2025-03-04', endDate: '2025-03-10' });
  });

  it('adds two date fields joined by "to" for Custom and passes the entered dates on', async () => {
    const onChange = vi.fn();
    render(<PeriodFilter onChange={onChange} />);
    expect(screen.queryByLabelText('Start date')).toBeNull();
    await userEvent.selectOptions(screen.getByLabelText('Period'), 'Custom');
    expect(onChange).toHaveBeenLastCalledWith({ period: 'custom', startDate: '1970-01-01', endDate: '2025-03-10' });
    expect(screen.getByText('to')).toBeTruthy();
    fireEvent.change(screen.getByLabelText('Start date'), { target: { value: '2025-03-01' } });
    expect(onChange).toHaveBeenLastCalledWith({ period: 'custom', startDate: '2025-03-01', endDate: '' });
    fireEvent.change(screen.getByLabelText('End date'), { target: { value: '2025-03-05' } });
    expect(onChange).toHaveBeenLastCalledWith({ period: 'custom', startDate: '2025-03-01', endDate: '2025-03-05' });
  });

  it('keeps the hidden label for assistive technology', () => {
    render(<PeriodFilter onChange={() => {}} hideLabel />);
    expect(screen.getByRole('combobox', { name: 'Period' })).toBeTruthy();
    expect(screen.getByText('Period').className).toContain('sr-only');
  });
});
