// ReviewsView ("/admin/reviews"): the business's annual reviews for managers
// (owner or "manage_reviews"), who add, edit and delete them; others see
// their own.

import { useEffect, useState } from 'react';
import { Pencil, Trash2 } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useManager } from '../../core/portals/manager-mode';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DataTable } from '../../core/widgets/DataTable';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { useDeleteConfirm } from '../../core/widgets/useDeleteConfirm';
import { fieldClass, FormField, Modal, ModalButtons } from '../../core/widgets/Modal';
import { PageHeader, Pill } from '../../core/widgets/page-parts';
import { RatingStars } from './RatingStars';
import { createReview, deleteReview, fetchReviewStaff, fetchReviews, updateReview } from './records-store';
import type { PerformanceReview } from './types';

export const ReviewTone = { draft: 'gray', submitted: 'blue', acknowledged: 'green' } as const;
const Ratings = ['1', '1.5', '2', '2.5', '3', '3.5', '4', '4.5', '5'];

function ReviewDialog({ editing, onClose }: { editing: PerformanceReview | null; onClose: () => void }) {
  const dispatch = useAppDispatch();
  const { staffList, staffLoading } = useAppSelector((state) => state.admin.reviews);
  const thisYear = new Date().getFullYear();
  const [employeeId, setEmployeeId] = useState('');
  const [year, setYear] = useState(String(editing?.reviewYear ?? thisYear));
  const [rating, setRating] = useState(editing?.rating != null ? String(editing.rating) : '');
  const [comments, setComments] = useState(editing?.comments ?? '');
  const [goals, setGoals] = useState(editing?.goals ?? '');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    if (!editing && staffList.length === 0) void dispatch(fetchReviewStaff());
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [dispatch]);
  const save = async () => {
    setBusy(true);
    setError(null);
    const fields = { reviewYear: Number.parseInt(year, 10), comments: comments.trim() || undefined, goals: goals.trim() || undefined };
    const result = editing
      ? await dispatch(updateReview({ id: editing.id, body: { ...fields, rating: rating ? Number(rating) : null } }))
      : await dispatch(createReview({ employeeId, ...fields, ...(rating ? { rating: Number(rating) } : {}) }));
    setBusy(false);
    if (result.meta.requestStatus === 'fulfilled') {
      toast.success(editing ? 'Review updated' : 'Review added');
      onClose();
    } else {
      const message = (result.payload as string | undefined) ?? 'Failed to save review';
      setError(message);
      toast.error(message);
    }
  };
  return (
    <Modal
      title={editing ? 'Edit Review' : 'Add Review'}
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void save()} disabled={busy || (!editing && !employeeId)} confirm={busy ? 'Saving...' : editing ? 'Save Changes' : 'Add Review'} />}
    >
      <div className="space-y-4">
        {!editing ? (
          <FormField id="review-employee" label="Employee *">
            <select id="review-employee" className={fieldClass} value={employeeId} onChange={(e) => setEmployeeId(e.target.value)}>
              <option value="">{staffLoading ? 'Loading staff...' : 'Select employee'}</option>
              {staffList.map((s) => (
                <option key={s.id} value={s.id}>
                  {s.name}
                </option>
              ))}
            </select>
          </FormField>
        ) : null}
        <div className="grid grid-cols-2 gap-3">
          <FormField id="review-year" label="Review Year *">
            <select id="review-year" className={fieldClass} value={year} onChange={(e) => setYear(e.target.value)}>
              {[0, 1, 2, 3, 4].map((n) => (
                <option key={n} value={String(thisYear - n)}>
                  {thisYear - n}
                </option>
              ))}
              {editing && editing.reviewYear < thisYear - 4 ? <option value={String(editing.reviewYear)}>{editing.reviewYear}</option> : null}
            </select>
          </FormField>
          <FormField id="review-rating" label="Rating (1–5)">
            <select id="review-rating" className={fieldClass} value={rating} onChange={(e) => setRating(e.target.value)}>
              <option value="">Select</option>
              {Ratings.map((r) => (
                <option key={r} value={r}>
                  {r}
                </option>
              ))}
            </select>
          </FormField>
        </div>
        <FormField id="review-comments" label="Comments">
          <textarea id="review-comments" rows={3} className={fieldClass} placeholder="Performance feedback..." value={comments} onChange={(e) => setComments(e.target.value)} />
        </FormField>
        <FormField id="review-goals" label="Goals for Next Period">
          <textarea id="review-goals" rows={3} className={fieldClass} placeholder="Goals and targets..." value={goals} onChange={(e) => setGoals(e.target.value)} />
        </FormField>
        {error ? <p className="text-sm text-red-600">{error}</p> : null}
      </div>
    </Modal>
  );
}

export default function ReviewsView() {
  const dispatch = useAppDispatch();
  const manager = useManager('manage_reviews');
  const { reviews, loading, actionLoading } = useAppSelector((state) => state.admin.reviews);
  const [dialog, setDialog] = useState<{ editing: PerformanceReview | null } | null>(null);
  useEffect(() => {
    void dispatch(fetchReviews()).then((result) => {
      if (fetchReviews.rejected.match(result)) toast.error(result.payload ?? 'Failed to load reviews');
    });
  }, [dispatch]);
  const { deleting, setDeleting, dialog: deleteDialog } = useDeleteConfirm<PerformanceReview>({
    operation: deleteReview,
    deleted: 'Review deleted',
    failure: 'Failed to delete review',
  });
  return (
    <div className="space-y-4 p-6">
      <PageHeader
        title="Annual Reviews"
        subtitle={manager ? 'Manage employee performance reviews' : 'Your performance reviews'}
        action={manager ? ' Add Review' : undefined}
        onAction={() => setDialog({ editing: null })}
      />
      <div className="overflow-hidden rounded-xl border border-gray-200 bg-white dark:border-gray-700 dark:bg-gray-900">
        <DataTable
          rows={reviews}
          rowKey={(r) => r.id}
          loading={loading}
          emptyText={manager ? 'No reviews yet. Add the first review to get started.' : 'No reviews yet.'}
          columns={[
            { key: 'employee', header: 'Employee', cell: (r) => r.employee?.name ?? '—' },
            { key: 'year', header: 'Year', cell: (r) => r.reviewYear },
            { key: 'rating', header: 'Rating', cell: (r) => (r.rating != null ? <RatingStars rating={r.rating} /> : '—') },
            { key: 'status', header: 'Status', cell: (r) => <Pill tone={ReviewTone[r.status] ?? 'gray'}>{r.status}</Pill> },
            { key: 'comments', header: 'Comments', cell: (r) => r.comments || '—' },
            ...(manager
              ? [
                  {
                    key: 'actions',
                    header: '',
                    cell: (r: PerformanceReview) => (
                      <div className="flex gap-1">
                        <button type="button" aria-label={`Edit review of ${r.employee?.name}`} className="rounded p-1 text-gray-500 hover:bg-gray-100" onClick={() => setDialog({ editing: r })}>
                          <Pencil className="h-4 w-4" />
                        </button>
                        <button type="button" aria-label={`Delete review of ${r.employee?.name}`} className="rounded p-1 text-red-600 hover:bg-red-50" onClick={() => setDeleting(r)}>
                          <Trash2 className="h-4 w-4" />
                        </button>
                      </div>
                    ),
                  },
                ]
              : []),
          ]}
        />
      </div>
      {dialog ? <ReviewDialog editing={dialog.editing} onClose={() => setDialog(null)} /> : null}
      <DeleteDialog
        {...deleteDialog}
        loading={actionLoading}
        title="Delete Review"
        description={`Delete the review for ${deleting?.employee?.name ?? ''} (${deleting?.reviewYear ?? ''})? This cannot be undone.`}
      />
    </div>
  );
}
