// CreateTicketDialog: opens a support ticket from a chat. On success the
// reference goes into the chat as a message (without the reply check and
// without a notification) and a toast confirms it; the dialog stays open
// with the service's message when it refuses.

import { useRef, useState } from 'react';
import { X } from 'lucide-react';
import { ApiTransport } from '../../core/api/transport';
import { ApiErrorText } from '../../core/api/error-text';
import { uploadFile } from '../../core/api/uploads';
import { toast } from '../../core/feedback/toast';
import { fieldClass, FormField, labelClass, Modal, outlineButton, ModalButtons } from '../../core/widgets/Modal';
import type { TeamMember } from './desk-hooks';
import { replyTo, type DeskMember, type SupportConversation } from './support-documents';

type TicketStatus = 'open' | 'in_progress' | 'resolved' | 'closed';
type Priority = 'low' | 'medium' | 'high';

const Statuses: [TicketStatus, string][] = [
  ['open', 'Open'],
  ['in_progress', 'In Progress'],
  ['resolved', 'Resolved'],
  ['closed', 'Closed'],
];
const Priorities: [Priority, string][] = [
  ['low', 'Low'],
  ['medium', 'Medium'],
  ['high', 'High'],
];

export function ticketMessage(reference: string, title: string): string {
  return `🎫 Support ticket created: **${reference}** — ${title}\nOur team will reach out soon. Please keep this reference number for follow-ups.`;
}

export function CreateTicketDialog({
  conversation,
  member,
  team,
  onClose,
}: {
  conversation: SupportConversation;
  member: DeskMember;
  team: TeamMember[];
  onClose: () => void;
}) {
  const [title, setTitle] = useState('');
  const [description, setDescription] = useState('');
  const [status, setStatus] = useState<TicketStatus>('open');
  const [priority, setPriority] = useState<Priority>('medium');
  const [assignee, setAssignee] = useState('');
  const [imageUrl, setImageUrl] = useState('');
  const [uploading, setUploading] = useState(false);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState('');
  const picker = useRef<HTMLInputElement>(null);

  const upload = async (file: File | undefined) => {
    if (!file) return;
    setUploading(true);
    const stored = await uploadFile(file);
    setUploading(false);
    if (picker.current) picker.current.value = '';
    if (!stored) {
      toast.error('Image upload failed');
      return;
    }
    setImageUrl(stored.url);
  };

  const save = async () => {
    if (!title.trim()) {
      setError('Title is required');
      return;
    }
    setError('');
    setSaving(true);
    const chosen = team.find((m) => m.id === assignee);
    const body: Record<string, unknown> = {
      title: title.trim(),
      description: description.trim() || undefined,
      status,
      priority,
      imageUrl: imageUrl || undefined,
      conversationId: conversation.id,
      conversationType: conversation.kind === 'owner' ? 'admin' : 'guest',
      assignedToId: chosen?.id,
      assignedToName: chosen?.name,
      customerId: conversation.customerId || undefined,
      customerEmail: conversation.customerEmail || undefined,
      customerName: conversation.customerName || undefined,
    };
    try {
      const response = await ApiTransport('/support/tickets', { method: 'POST', body: JSON.stringify(body) });
      const answer: unknown = await response.json().catch(() => null);
      if (!response.ok) {
        setError(ApiErrorText(answer, 'Failed to create ticket'));
        toast.error('Failed to create ticket');
        return;
      }
      const record = answer as { data?: { ticketRef?: unknown }; ticketRef?: unknown } | null;
      const reference = String(record?.data?.ticketRef ?? record?.ticketRef ?? '');
      await replyTo(member, conversation, ticketMessage(reference, title.trim()), { notify: false }).catch(() => undefined);
      toast.success(`Ticket ${reference} created — confirmation email sent`);
      onClose();
    } catch {
      setError('Failed to create ticket');
      toast.error('Failed to create ticket');
    } finally {
      setSaving(false);
    }
  };

  return (
    <Modal
      title="Create Support Ticket"
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void save()} disabled={!title.trim() || saving} confirm="Create Ticket" />}
    >
      <div className="space-y-3">
        <FormField id="ticket-title" label="Title *">
          <input id="ticket-title" className={fieldClass} value={title} placeholder="Brief description of the issue" onChange={(e) => setTitle(e.target.value)} />
        </FormField>
        <FormField id="ticket-issue" label="Issue">
          <textarea id="ticket-issue" rows={3} className={fieldClass} value={description} placeholder="Detailed notes…" onChange={(e) => setDescription(e.target.value)} />
        </FormField>
        <div className="grid grid-cols-2 gap-3">
          <FormField id="ticket-status" label="Status">
            <select id="ticket-status" className={fieldClass} value={status} onChange={(e) => setStatus(e.target.value as TicketStatus)}>
              {Statuses.map(([value, label]) => (
                <option key={value} value={value}>
                  {label}
                </option>
              ))}
            </select>
          </FormField>
          <FormField id="ticket-priority" label="Priority">
            <select id="ticket-priority" className={fieldClass} value={priority} onChange={(e) => setPriority(e.target.value as Priority)}>
              {Priorities.map(([value, label]) => (
                <option key={value} value={value}>
                  {label}
                </option>
              ))}
            </select>
          </FormField>
        </div>
        <FormField id="ticket-assignee" label="Assign To">
          <select id="ticket-assignee" className={fieldClass} value={assignee} onChange={(e) => setAssignee(e.target.value)}>
            <option value="">— Unassigned —</option>
            {team.map((m) => (
              <option key={m.id} value={m.id}>
                {m.name}
              </option>
            ))}
          </select>
        </FormField>
        <div>
          <span className={labelClass}>Screenshot / Image</span>
          {imageUrl ? (
            <div className="relative inline-block">
              <img src={imageUrl} alt="Ticket attachment" className="max-h-40 rounded border" />
              <button type="button" aria-label="Remove image" onClick={() => setImageUrl('')} className="absolute right-1 top-1 rounded-full bg-white p-0.5 shadow">
                <X className="h-3.5 w-3.5" />
              </button>
            </div>
          ) : (
            <button type="button" className={outlineButton} disabled={uploading} onClick={() => picker.current?.click()}>
              Upload image
            </button>
          )}
          <input ref={picker} type="file" accept="image/*" hidden onChange={(e) => void upload(e.target.files?.[0])} />
        </div>
        {error ? (
          <p role="alert" className="text-sm text-red-600">
            {error}
          </p>
        ) : null}
      </div>
    </Modal>
  );
}
