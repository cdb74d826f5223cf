// MyTrainingsView ("/staff/trainings"): the trainings open for enrolment,
// then the past ones; the user enrols while seats are left and leaves a
// training they are enrolled in.

import { useEffect } from 'react';
import { Check } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { outlineButton, primaryButton } from '../../core/widgets/Modal';
import { CardPlaceholders, PageHeader, Pill } from '../../core/widgets/page-parts';
import { enrollTraining, fetchMyTrainings, isFull, unenrollTraining } from './directory-store';
import { TrainingCard } from './TrainingsView';
import type { Training } from './types';

export default function MyTrainingsView() {
  const dispatch = useAppDispatch();
  const { trainings, enrolledIds, loading, enrollingId } = useAppSelector((state) => state.employee.trainings);
  useEffect(() => {
    void dispatch(fetchMyTrainings()).then((result) => {
      if (fetchMyTrainings.rejected.match(result)) toast.error(result.payload ?? 'Failed to fetch trainings');
    });
  }, [dispatch]);
  const current = trainings.filter((t) => t.status !== 'completed' && t.status !== 'cancelled');
  const past = trainings.filter((t) => t.status === 'completed' || t.status === 'cancelled');
  const enroll = async (t: Training) => {
    const result = await dispatch(enrollTraining(t.id));
    if (enrollTraining.fulfilled.match(result)) toast.success('Enrolled');
    else toast.error(result.payload ?? 'Failed to enroll');
  };
  const unenroll = async (t: Training) => {
    const result = await dispatch(unenrollTraining(t.id));
    if (unenrollTraining.fulfilled.match(result)) toast.success('Unenrolled');
    else toast.error(result.payload ?? 'Failed to unenroll');
  };
  const card = (t: Training, open: boolean) => {
    const enrolled = enrolledIds.includes(t.id);
    const busy = enrollingId === t.id;
    const badge = enrolled ? (
      <Pill tone="green">
        <Check aria-hidden className="mr-1 inline h-3 w-3" />
        Enrolled
      </Pill>
    ) : null;
    let action = null;
    if (open && t.status === 'upcoming') {
      if (enrolled)
        action = (
          <button type="button" className={outlineButton} disabled={busy} onClick={() => void unenroll(t)}>
            {busy ? '...' : 'Unenroll'}
          </button>
        );
      else if (isFull(t, enrolled))
        action = (
          <button type="button" className={outlineButton} disabled>
            Full
          </button>
        );
      else
        action = (
          <button type="button" className={primaryButton} disabled={busy} onClick={() => void enroll(t)}>
            {busy ? '...' : 'Enroll'}
          </button>
        );
    }
    return <TrainingCard key={t.id} training={t} badge={badge} actions={action} />;
  };
  return (
    <div className="space-y-4 p-6">
      <PageHeader title="Upcoming Trainings" subtitle="Enroll in available training sessions" />
      <div className="space-y-3">
        {loading ? (
          <CardPlaceholders count={3} />
        ) : trainings.length === 0 ? (
          <p className="py-10 text-center text-gray-500">No trainings scheduled yet.</p>
        ) : (
          current.map((t) => card(t, true))
        )}
      </div>
      {!loading && past.length ? (
        <section className="space-y-3">
          <h2 className="text-lg font-semibold">Past Trainings</h2>
          {past.map((t) => card(t, false))}
        </section>
      ) : null}
    </div>
  );
}
