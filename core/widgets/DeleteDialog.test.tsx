// Tests of the delete confirmation dialog.
import { describe, expect, it, vi } from 'vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { DeleteDialog } from './DeleteDialog';


describe('DeleteDialog', () => {
  it('renders nothing while closed', () => {
    render(<DeleteDialog open={false} onOpenChange={() => {}} onConfirm={() => {}} />);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('shows the default texts; Cancel closes and Delete confirms', async () => {
    const onOpenChange = vi.fn();
    const onConfirm = vi.fn();
    render(<DeleteDialog open onOpenChange={onOpenChange} onConfirm={onConfirm} />);
    const dialog = screen.getByRole('dialog', { name: 'Confirm Delete' });
    expect(dialog.getAttribute('aria-describedby')).toBe(screen.getByText('This action cannot be undone.').id);
    await userEvent.click(screen.getByRole('button', { name: 'Delete' }));
    expect(onConfirm).toHaveBeenCalledTimes(1);
    expect(onOpenChange).not.toHaveBeenCalled();
    await userEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  it('closes on Escape', async () => {
    const onOpenChange = vi.fn();
    render(<DeleteDialog open onOpenChange={onOpenChange} onConfirm={() => {}} />);
    await userEvent.keyboard('{Escape}');
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  it('uses the view’s texts and locks both buttons while busy', async () => {
    const onOpenChange = vi.fn();
    const { rerender } = render(
      <DeleteDialog
        open
        onOpenChange={onOpenChange}
        onConfirm={() => {}}
        title="Delete customer"
        description="Their orders stay."
        confirmLabel="Remove"
      />,
    );
    expect(screen.getByRole('dialog', { name: 'Delete customer' })).toBeTruthy();
    expect(screen.getByText('Their orders stay.')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Remove' })).toBeTruthy();

    rerender(<DeleteDialog open onOpenChange={onOpenChange} onConfirm={() => {}} confirmLabel="Remove" loading />);
    const confirm = screen.getByRole('button', { name: 'Deleting...' }) as HTMLButtonElement;
    const cancel = screen.getByRole('button', { name: 'Cancel' }) as HTMLButtonElement;
    expect([confirm.disabled, cancel.disabled]).toEqual([true, true]);
    await userEvent.keyboard('{Escape}');
    expect(onOpenChange).not.toHaveBeenCalled();
  });
});
