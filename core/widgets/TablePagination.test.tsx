// Tests of page navigation and the rows-per-page picker.
import { describe, expect, it, vi } from 'vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { PageSizeChoices, TablePagination, totalText } from './TablePagination';


/** Page buttons and ellipses as shown, between Previous and Next. */
function shownPages(): string[] {
  const nav = screen.getByRole('navigation', { name: 'Pagination' });
  return Array.from(nav.children)
    .map((el) => el.textContent ?? '')
    .filter((t) => t !== 'Previous' && t !== 'Next');
}

describe('TablePagination', () => {
  it.each([
    [5, 10, '1 … 4 5 6 … 10'],
    [2, 10, '1 2 3 … 10'],
    [9, 10, '1 … 8 9 10'],
    [1, 10, '1 2 … 10'],
    [3, 10, '1 2 3 4 … 10'],
    [4, 10, '1 … 3 4 5 … 10'],
    [10, 10, '1 … 9 10'],
    [4, 7, '1 2 3 4 5 6 7'],
    [1, 2, '1 2'],
  ])('page %i of %i shows %s', (page, total, expected) => {
    render(<TablePagination page={page} totalPages={total} onPageChange={() => {}} />);
    expect(shownPages().join(' ')).toBe(expected);
    expect(screen.getByRole('button', { current: 'page' }).textContent).toBe(String(page));
  });

  it('shows nothing for a single page without a size choice', () => {
    const { container } = render(<TablePagination page={1} totalPages={1} onPageChange={() => {}} />);
    expect(container.innerHTML).toBe('');
  });

  it('shows only the size picker for a single page with a size choice', async () => {
    const onSize = vi.fn();
    render(<TablePagination page={1} totalPages={1} onPageChange={() => {}} pageSize={20} onPageSizeChange={onSize} />);
    expect(screen.queryByRole('navigation')).toBeNull();
    const picker = screen.getByLabelText('Rows per page:') as HTMLSelectElement;
    expect(Array.from(picker.options).map((o) => Number(o.value))).toEqual([...PageSizeChoices]);
    await userEvent.selectOptions(picker, '50');
    expect(onSize).toHaveBeenCalledWith(50);
  });

  it('disables Previous on the first page and Next on the last', async () => {
    const onPage = vi.fn();
    const { rerender } = render(<TablePagination page={1} totalPages={3} onPageChange={onPage} />);
    const prev = () => screen.getByRole('button', { name: 'Previous' }) as HTMLButtonElement;
    const next = () => screen.getByRole('button', { name: 'Next' }) as HTMLButtonElement;
    expect([prev().disabled, next().disabled]).toEqual([true, false]);
    await userEvent.click(next());
    expect(onPage).toHaveBeenLastCalledWith(2);

    rerender(<TablePagination page={3} totalPages={3} onPageChange={onPage} />);
    expect([prev().disabled, next().disabled]).toEqual([false, true]);
    await userEvent.click(prev());
    expect(onPage).toHaveBeenLastCalledWith(2);
    await userEvent.click(screen.getByRole('button', { name: '1' }));
    expect(onPage).toHaveBeenLastCalledWith(1);
  });

  it('shows a capped total as "10,000+" and lets Next go past the counted pages', async () => {
    expect([totalText(10000, true), totalText(1234), totalText(0)]).toEqual(['10,000+', '1,234', '0']);
    const onPage = vi.fn();
    render(<TablePagination page={500} totalPages={500} total={10000} totalCapped onPageChange={onPage} />);
    expect(screen.getByText('Total: 10,000+')).toBeTruthy();
    expect(shownPages().join(' ')).toBe('1 … 499 500+');
    const next = screen.getByRole('button', { name: 'Next' }) as HTMLButtonElement;
    expect(next.disabled).toBe(false);
    await userEvent.click(next);
    expect(onPage).toHaveBeenLastCalledWith(501);
  });

  it('shows an exact total without the mark', () => {
    render(<TablePagination page={1} totalPages={1} total={7} onPageChange={() => {}} />);
    expect(screen.getByText('Total: 7')).toBeTruthy();
    expect(screen.queryByRole('navigation')).toBeNull();
  });
});
