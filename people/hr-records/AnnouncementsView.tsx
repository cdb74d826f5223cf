// AnnouncementsView ("/admin/announcements" and "/staff/announcements"): the
// notices, newest first; managers (owner or "manage_announcements") post
// and delete them.

import { useEffect, useState } from 'react';
import { Trash2 } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useManager } from '../../core/portals/manager-mode';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { useDeleteConfirm } from '../../core/widgets/useDeleteConfirm';
import { fieldClass, FormField, Modal, ModalButtons } from '../../core/widgets/Modal';
import { CardPlaceholders, dayText, PageHeader } from '../../core/widgets/page-parts';
import { createAnnouncement, deleteAnnouncement, fetchAnnouncements } from './records-store';
import type { Announcement } from './types';

function PostDialog({ onClose }: { onClose: () => void }) {
  const dispatch = useAppDispatch();
  const [title, setTitle] = useState('');
  const [content, setContent] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const post = async () => {
    setBusy(true);
    setError(null);
    const result = await dispatch(createAnnouncement({ title: title.trim(), content: content.trim() }));
    setBusy(false);
    if (createAnnouncement.fulfilled.match(result)) {
      toast.success('Announcement posted');
      onClose();
    } else {
      const message = result.payload ?? 'Failed to post announcement';
      setError(message);
      toast.error(message === 'Failed to create announcement' ? 'Failed to post announcement' : message);
    }
  };
  return (
    <Modal
      title="Post Announcement"
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void post()} disabled={busy || !title.trim() || !content.trim()} confirm={busy ? 'Posting...' : 'Post Announcement'} />}
    >
      <div className="space-y-4">
        <FormField id="announcement-title" label="Title *">
          <input id="announcement-title" className={fieldClass} placeholder="e.g. Office closed on Friday" value={title} onChange={(e) => setTitle(e.target.value)} />
        </FormField>
        <FormField id="announcement-content" label="Content *">
          <textarea id="announcement-content" rows={6} className={fieldClass} placeholder="Write your announcement..." value={content} onChange={(e) => setContent(e.target.value)} />
        </FormField>
        {error ? <p className="text-sm text-red-600">{error}</p> : null}
      </div>
    </Modal>
  );
}

export default function AnnouncementsView() {
  const dispatch = useAppDispatch();
  const manager = useManager('manage_announcements');
  const { items, loading, actionLoading } = useAppSelector((state) => state.admin.announcements);
  const [posting, setPosting] = useState(false);
  useEffect(() => {
    void dispatch(fetchAnnouncements()).then((result) => {
      if (fetchAnnouncements.rejected.match(result)) toast.error(result.payload ?? 'Failed to load announcements');
    });
  }, [dispatch]);
  const { deleting, setDeleting, dialog: deleteDialog } = useDeleteConfirm<Announcement>({
    operation: deleteAnnouncement,
    deleted: 'Announcement deleted',
    failure: 'Failed to delete announcement',
  });
  return (
    <div className="space-y-4 p-6">
      <PageHeader
        title="Announcements"
        subtitle={manager ? 'Post updates and notices to your team' : 'Latest updates from management'}
        action={manager ? ' Post Announcement' : undefined}
        onAction={() => setPosting(true)}
      />
      <div className="space-y-3">
        {loading ? (
          <CardPlaceholders count={3} />
        ) : items.length === 0 ? (
          <p className="py-10 text-center text-gray-500">No announcements yet</p>
        ) : (
          items.map((a) => (
            <article key={a.id} className="rounded-xl border border-gray-200 bg-white p-5 dark:border-gray-700 dark:bg-gray-900">
              <div className="flex items-start justify-between gap-3">
                <h2 className="text-lg font-semibold">{a.title}</h2>
                {manager ? (
                  <button type="button" aria-label={`Delete ${a.title}`} className="rounded p-1 text-red-600 hover:bg-red-50" onClick={() => setDeleting(a)}>
                    <Trash2 className="h-4 w-4" />
                  </button>
                ) : null}
              </div>
              <p className="mt-2 whitespace-pre-line text-sm text-gray-700 dark:text-gray-300">{a.content}</p>
              <p className="mt-3 text-xs text-gray-500">{`Posted by ${a.postedBy?.name ?? '—'} · ${dayText(a.createdAt, 'dd MMM yyyy, hh:mm a')}`}</p>
            </article>
          ))
        )}
      </div>
      {posting ? <PostDialog onClose={() => setPosting(false)} /> : null}
      <DeleteDialog
        {...deleteDialog}
        loading={actionLoading}
        title="Delete Announcement"
        description={`Are you sure you want to delete ${deleting?.title ?? ''}? This action cannot be undone.`}
      />
    </div>
  );
}
