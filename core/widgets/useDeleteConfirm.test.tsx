// Tests of the confirm-then-delete flow behind a DeleteDialog.
import { describe, expect, it, vi, beforeEach } from 'vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Provider } from 'react-redux';
import { createAsyncThunk } from '@reduxjs/toolkit';
import { createAppStore } from '../store/app-store';
import { DeleteDialog } from './DeleteDialog';
import { useDeleteConfirm } from './useDeleteConfirm';
import { toast } from '../feedback/toast';

vi.mock('../feedback/toast', () => ({ toast: { success: vi.fn(), error: vi.fn() } }));

type Row = { id: string; name: string };
const refusal = { current: null as string | null };
const remove = createAsyncThunk<string, string, { rejectValue: string }>('test/remove', async (id, { rejectWithValue }) =>
  refusal.current === null ? id : rejectWithValue(refusal.current),
);

function Rows({ serverMessage, onDeleted }: { serverMessage?: boolean; onDeleted: (row: Row) => void }) {
  const { deleting, setDeleting, dialog } = useDeleteConfirm<Row>({ operation: remove, deleted: 'Row deleted', failure: 'Failed to delete row', serverMessage, onDeleted });
  return (
    <>
      <button type="button" onClick={() => setDeleting({ id: 'r1', name: 'First' })}>
        Delete First
      </button>
      <DeleteDialog {...dialog} title="Delete Row" description={`Delete ${deleting?.name ?? ''}?`} />
    </>
  );
}

const open = async (props: Parameters<typeof Rows>[0]) => {
  render(
    <Provider store={createAppStore()}>
      <Rows {...props} />
    </Provider>,
  );
  await userEvent.click(screen.getByRole('button', { name: 'Delete First' }));
  expect(screen.getByRole('dialog', { name: 'Delete Row' }).textContent).toContain('Delete First?');
};

describe('useDeleteConfirm', () => {
  beforeEach(() => {
    vi.mocked(toast.success).mockClear();
    vi.mocked(toast.error).mockClear();
  });

  it('deletes on confirm: success toast, dialog closed, then onDeleted with the row', async () => {
    refusal.current = null;
    const onDeleted = vi.fn();
    await open({ onDeleted });
    await userEvent.click(screen.getByRole('button', { name: 'Delete' }));
    expect(toast.success).toHaveBeenCalledWith('Row deleted');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(onDeleted).toHaveBeenCalledWith({ id: 'r1', name: 'First' });
  });

  it.each([
    { serverMessage: true, shown: 'Row is still in use' },
    { serverMessage: false, shown: 'Failed to delete row' },
  ])('a refusal keeps the dialog open and shows $shown', async ({ serverMessage, shown }) => {
    refusal.current = 'Row is still in use';
    const onDeleted = vi.fn();
    await open({ serverMessage, onDeleted });
    await userEvent.click(screen.getByRole('button', { name: 'Delete' }));
    expect(toast.error).toHaveBeenCalledWith(shown);
    expect(screen.queryByRole('dialog', { name: 'Delete Row' })).not.toBeNull();
    expect(onDeleted).not.toHaveBeenCalled();
    await userEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
