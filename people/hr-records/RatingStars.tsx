// RatingStars: five stars, star k filled when k ≤ rating, then the rating
// and "/5".

import { Star } from 'lucide-react';

export function RatingStars({ rating }: { rating: number }) {
  return (
    <span className="inline-flex items-center gap-0.5" aria-label={`Rating ${rating} of 5`}>
      {[1, 2, 3, 4, 5].map((k) => (
        <Star key={k} data-filled={k <= rating} aria-hidden className={`h-4 w-4 ${k <= rating ? 'fill-amber-400 text-amber-400' : 'text-gray-300'}`} />
      ))}
      <span className="ml-1 text-sm text-gray-600 dark:text-gray-300">{`${rating}/5`}</span>
    </span>
  );
}
