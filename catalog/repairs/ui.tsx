// Small pieces the repair views share: the status badge, and the modal frame
// with its button and field classes from core.

import { statusBadge, type TicketStatusRecord } from './types';

export { fieldClass, primaryButton, outlineButton, dangerButton, labelClass, Modal } from '../../core/widgets/Modal';

export function StatusBadge({ name, statuses }: { name: string; statuses: readonly TicketStatusRecord[] }) {
  const look = statusBadge(name, statuses);
  return (
    <span data-status-badge={name} className={`inline-block whitespace-nowrap rounded-full px-2.5 py-0.5 text-xs font-medium ${look.className}`} style={look.style}>
      {name}
    </span>
  );
}
