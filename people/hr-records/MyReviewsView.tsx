// MyReviewsView ("/staff/reviews"): the user's annual reviews as cards; a
// submitted review can be acknowledged.

import { useEffect } from 'react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { outlineButton } from '../../core/widgets/Modal';
import { CardPlaceholders, PageHeader, Pill } from '../../core/widgets/page-parts';
import { RatingStars } from './RatingStars';
import { acknowledgeReview, fetchMyReviews } from './records-store';
import { ReviewTone } from './ReviewsView';

export default function MyReviewsView() {
  const dispatch = useAppDispatch();
  const { reviews, loading } = useAppSelector((state) => state.employee.reviews);
  useEffect(() => {
    void dispatch(fetchMyReviews()).then((result) => {
      if (fetchMyReviews.rejected.match(result)) toast.error(result.payload ?? 'Failed to fetch reviews');
    });
  }, [dispatch]);
  const acknowledge = async (id: string) => {
    const result = await dispatch(acknowledgeReview(id));
    if (acknowledgeReview.fulfilled.match(result)) toast.success('Review acknowledged');
    else toast.error(result.payload ?? 'Failed to acknowledge review');
  };
  return (
    <div className="space-y-4 p-6">
      <PageHeader title="My Reviews" subtitle="Your annual performance reviews" />
      <div className="space-y-3">
        {loading ? (
          <CardPlaceholders count={2} />
        ) : reviews.length === 0 ? (
          <p className="py-10 text-center text-gray-500">No reviews yet.</p>
        ) : (
          reviews.map((r) => (
            <article key={r.id} className="space-y-3 rounded-xl border border-gray-200 bg-white p-5 dark:border-gray-700 dark:bg-gray-900">
              <div className="flex items-start justify-between gap-3">
                <div>
                  <h2 className="text-lg font-semibold">{`${r.reviewYear} Performance Review`}</h2>
                  <p className="text-sm text-gray-500">{`Reviewed by ${r.reviewedBy?.name ?? '—'}`}</p>
                </div>
                <Pill tone={ReviewTone[r.status] ?? 'gray'}>{r.status}</Pill>
              </div>
              <div>
                <p className="text-xs font-medium uppercase text-gray-500">Overall Rating</p>
                {r.rating != null ? <RatingStars rating={r.rating} /> : <p className="text-sm text-gray-500">Not rated</p>}
              </div>
              {r.comments ? (
                <div>
                  <p className="text-xs font-medium uppercase text-gray-500">Feedback</p>
                  <p className="whitespace-pre-line text-sm">{r.comments}</p>
                </div>
              ) : null}
              {r.goals ? (
                <div>
                  <p className="text-xs font-medium uppercase text-gray-500">Goals for Next Period</p>
                  <p className="whitespace-pre-line text-sm">{r.goals}</p>
                </div>
              ) : null}
              {r.status === 'submitted' ? (
                <button type="button" className={outlineButton} onClick={() => void acknowledge(r.id)}>
                  Acknowledge
                </button>
              ) : null}
            </article>
          ))
        )}
      </div>
    </div>
  );
}
