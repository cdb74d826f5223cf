// The record a DeleteDialog is asking about, and the delete operation run once
// the user confirms: success toast, dialog closed, then onDeleted; on failure
// the dialog stays open and the failure (or the service's own text) is shown.
import { useState } from 'react';
import { toast } from '../feedback/toast';
import { useAppDispatch } from '../store/hooks';
import type { Operation } from '../store/operation';

export interface DeleteConfirmConfig<T extends { id: unknown }> {
  /** The delete operation, called with the record's id; what it fulfils with does not matter here. */
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  operation: Operation<any, T['id']>;
  /** Success toast, such as "Task deleted". */
  deleted: string;
  /** Failure toast, such as "Failed to delete task". */
  failure: string;
  /** Show the service's rejection text when there is one. */
  serverMessage?: boolean;
  onDeleted?: (item: T) => void;
}

export function useDeleteConfirm<T extends { id: unknown }>(config: DeleteConfirmConfig<T>) {
  const dispatch = useAppDispatch();
  const [deleting, setDeleting] = useState<T | null>(null);
  const remove = async () => {
    if (!deleting) return;
    const { operation, deleted, failure, serverMessage, onDeleted } = config;
    // The thunk's call signature cannot be resolved for a generic id type.
    const result = await dispatch(operation(deleting.id as never));
    if (operation.fulfilled.match(result)) {
      toast.success(deleted);
      setDeleting(null);
      onDeleted?.(deleting);
    } else toast.error((serverMessage ? result.payload : undefined) ?? failure);
  };
  /** open / onOpenChange / onConfirm for the DeleteDialog. */
  const dialog = {
    open: deleting !== null,
    onOpenChange: (open: boolean) => {
      if (!open) setDeleting(null);
    },
    onConfirm: () => void remove(),
  };
  return { deleting, setDeleting, remove, dialog };
}
