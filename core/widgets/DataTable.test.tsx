// Tests of the list table: placeholders, empty text and cross-page selection.
import { useState } from 'react';
import { describe, expect, it } from 'vitest';
import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { DataTable, type DataTableColumn } from './DataTable';


interface Item {
  id: number;
  name: string;
}
const items: Item[] = Array.from({ length: 6 }, (_, i) => ({ id: i + 1, name: `Item ${i + 1}` }));
const columns: DataTableColumn<Item>[] = [
  { header: 'Name', cell: (r) => r.name },
  { header: () => <em>Id</em>, cell: (r) => r.id },
  { header: 'Extra', cell: () => '' },
];

function Paged({ bulk }: { bulk?: boolean }) {
  const [page, setPage] = useState(1);
  const [keys, setKeys] = useState<number[]>([]);
  return (
    <>
      <DataTable
        columns={columns}
        rows={items.slice((page - 1) * 3, page * 3)}
        rowKey={(r) => r.id}
        selection={{
          selectedKeys: keys,
          onChange: setKeys,
          renderBulkActions: bulk ? (k) => <button type="button">Delete {k.join('+')}</button> : undefined,
        }}
      />
      <button type="button" onClick={() => setPage(page === 1 ? 2 : 1)}>
        Flip page
      </button>
      <output>{keys.join(',')}</output>
    </>
  );
}

const headerBox = () => screen.getByRole('checkbox', { name: 'Select all rows on this page' }) as HTMLInputElement;
const rowBoxes = () => screen.getAllByRole('checkbox', { name: 'Select row' }) as HTMLInputElement[];
const selectedKeys = () => screen.getByRole('status').textContent;

describe('DataTable', () => {
  it('draws the header and placeholder bars while loading', () => {
    render(<DataTable columns={columns} rows={[]} rowKey={(r) => r.id} loading />);
    expect(screen.getAllByRole('columnheader').map((h) => h.textContent)).toEqual(['Name', 'Id', 'Extra']);
    const bodyRows = screen.getAllByRole('row').slice(1);
    expect(bodyRows).toHaveLength(6);
    const width = (ri: number, ci: number) =>
      (within(bodyRows[ri]).getAllByRole('cell')[ci].firstElementChild as HTMLElement).style.width;
    expect([width(0, 0), width(1, 1), width(3, 2), width(5, 0)]).toEqual(['60%', '88%', '92%', '80%']);
  });

  it('honours a custom placeholder row count', () => {
    render(<DataTable columns={columns} rows={[]} rowKey={(r) => r.id} loading placeholderRows={2} />);
    expect(screen.getAllByRole('row')).toHaveLength(3);
  });

  it('shows only the empty text when there are no rows', () => {
    const { rerender } = render(<DataTable columns={columns} rows={[]} rowKey={(r) => r.id} />);
    expect(screen.getByText('No data found.')).toBeTruthy();
    expect(screen.queryByRole('table')).toBeNull();
    rerender(<DataTable columns={columns} rows={[]} rowKey={(r) => r.id} emptyText="No customers yet." />);
    expect(screen.getByText('No customers yet.')).toBeTruthy();
  });

  it('keeps the keys of page 1 when all of page 2 is selected', async () => {
    const user = userEvent.setup();
    render(<Paged />);
    await user.click(headerBox());
    await user.click(screen.getByRole('button', { name: 'Flip page' }));
    expect(headerBox().checked).toBe(false);
    await user.click(headerBox());
    expect(selectedKeys()).toBe('1,2,3,4,5,6');
    expect(screen.getByText('6 rows selected')).toBeTruthy();

    // Deselecting page 2 leaves page 1 selected.
    await user.click(headerBox());
    expect(selectedKeys()).toBe('1,2,3');
  });

  it('shows the selection bar with singular and plural counts, a mixed header box and Clear', async () => {
    const user = userEvent.setup();
    render(<Paged />);
    expect(screen.queryByText(/selected$/)).toBeNull();

    await user.click(rowBoxes()[0]);
    expect(screen.getByText('1 row selected')).toBeTruthy();
    expect(screen.getByText('No actions configured')).toBeTruthy();
    expect(headerBox().indeterminate).toBe(true);

    await user.click(rowBoxes()[2]);
    expect(screen.getByText('2 rows selected')).toBeTruthy();

    await user.click(screen.getByRole('button', { name: 'Clear' }));
    expect(selectedKeys()).toBe('');
    expect(screen.queryByText(/selected$/)).toBeNull();
  });

  it('renders the view’s bulk actions for the selected keys', async () => {
    const user = userEvent.setup();
    render(<Paged bulk />);
    await user.click(rowBoxes()[1]);
    await user.click(rowBoxes()[2]);
    expect(screen.getByRole('button', { name: 'Delete 2+3' })).toBeTruthy();
    expect(screen.queryByText('No actions configured')).toBeNull();
  });
});
