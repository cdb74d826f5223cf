// TrainingsView ("/admin/trainings"): the scheduled trainings with a status
// filter; managers ("manage_trainings") schedule them, move their status
// and delete them. TrainingCard serves MyTrainingsView too.

import { useEffect, useMemo, useState, type ReactNode } from 'react';
import { Calendar, MapPin, Trash2, User } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useManager } from '../../core/portals/manager-mode';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { useDeleteConfirm } from '../../core/widgets/useDeleteConfirm';
import { fieldClass, FormField, Modal, ModalButtons } from '../../core/widgets/Modal';
import { CardPlaceholders, dayText, FilterButtons, PageHeader, Pill } from '../../core/widgets/page-parts';
import { createTraining, deleteTraining, fetchTrainings, updateTrainingStatus } from './directory-store';
import type { Training, TrainingStatus } from './types';

const StatusTone = { upcoming: 'blue', ongoing: 'yellow', completed: 'green', cancelled: 'red' } as const;
const Filters = [
  { value: 'all', label: 'All' },
  { value: 'upcoming', label: 'upcoming' },
  { value: 'ongoing', label: 'ongoing' },
  { value: 'completed', label: 'completed' },
  { value: 'cancelled', label: 'cancelled' },
] as const;

/** "3/10 enrolled" with a seat limit, "3 enrolled" without. */
export function enrolledText(t: Training): string {
  return (t.maxSeats ?? 0) > 0 ? `${t.enrolledCount}/${t.maxSeats} enrolled` : `${t.enrolledCount} enrolled`;
}

export function TrainingCard({ training: t, badge, actions }: { training: Training; badge?: ReactNode; actions?: ReactNode }) {
  return (
    <article className="flex items-start justify-between gap-4 rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
      <div className="min-w-0 space-y-1">
        <div className="flex flex-wrap gap-2">
          <Pill tone={StatusTone[t.status] ?? 'gray'}>{t.status}</Pill>
          {badge}
        </div>
        <h2 className="font-semibold">{t.title}</h2>
        {t.description ? <p className="text-sm text-gray-600 dark:text-gray-400">{t.description}</p> : null}
        <div className="flex flex-wrap gap-4 text-xs text-gray-500">
          {t.trainerName ? (
            <span>
              <User aria-hidden className="mr-1 inline h-3 w-3" />
              {`Trainer: ${t.trainerName}`}
            </span>
          ) : null}
          {t.scheduledDate ? (
            <span>
              <Calendar aria-hidden className="mr-1 inline h-3 w-3" />
              {dayText(t.scheduledDate)}
            </span>
          ) : null}
          {t.location ? (
            <span>
              <MapPin aria-hidden className="mr-1 inline h-3 w-3" />
              {t.location}
            </span>
          ) : null}
          <span>{enrolledText(t)}</span>
        </div>
      </div>
      {actions ? <div className="flex shrink-0 items-center gap-2">{actions}</div> : null}
    </article>
  );
}

function ScheduleDialog({ onClose, onDone }: { onClose: () => void; onDone: () => void }) {
  const dispatch = useAppDispatch();
  const [f, setF] = useState({ title: '', description: '', trainerName: '', scheduledDate: '', location: '', maxSeats: '' });
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const set = (key: keyof typeof f) => (e: { target: { value: string } }) => setF({ ...f, [key]: e.target.value });
  const save = async () => {
    setBusy(true);
    setError(null);
    const text = (v: string) => (v.trim() ? v.trim() : undefined);
    const result = await dispatch(
      createTraining({
        title: f.title.trim(),
        description: text(f.description),
        trainerName: text(f.trainerName),
        scheduledDate: text(f.scheduledDate),
        location: text(f.location),
        maxSeats: f.maxSeats ? Number.parseInt(f.maxSeats, 10) : undefined,
      }),
    );
    setBusy(false);
    if (createTraining.fulfilled.match(result)) {
      toast.success('Training scheduled');
      onDone();
    } else {
      setError('Failed to schedule training');
      toast.error('Failed to schedule training');
    }
  };
  return (
    <Modal
      title="Schedule Training"
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void save()} disabled={busy || !f.title.trim()} confirm={busy ? 'Scheduling...' : 'Schedule Training'} />}
    >
      <div className="space-y-4">
        <FormField id="training-title" label="Title *">
          <input id="training-title" className={fieldClass} placeholder="Training title" value={f.title} onChange={set('title')} />
        </FormField>
        <FormField id="training-description" label="Description">
          <textarea id="training-description" rows={2} className={fieldClass} placeholder="What will be covered..." value={f.description} onChange={set('description')} />
        </FormField>
        <FormField id="training-trainer" label="Trainer Name">
          <input id="training-trainer" className={fieldClass} placeholder="Trainer / facilitator" value={f.trainerName} onChange={set('trainerName')} />
        </FormField>
        <div className="grid grid-cols-2 gap-3">
          <FormField id="training-date" label="Scheduled Date">
            <input id="training-date" type="date" className={fieldClass} value={f.scheduledDate} onChange={set('scheduledDate')} />
          </FormField>
          <FormField id="training-seats" label="Max Seats">
            <input id="training-seats" type="number" min={1} className={fieldClass} placeholder="Optional" value={f.maxSeats} onChange={set('maxSeats')} />
          </FormField>
        </div>
        <FormField id="training-location" label="Location">
          <input id="training-location" className={fieldClass} placeholder="Room / Online" value={f.location} onChange={set('location')} />
        </FormField>
        {error ? <p className="text-sm text-red-600">{error}</p> : null}
      </div>
    </Modal>
  );
}

export default function TrainingsView() {
  const dispatch = useAppDispatch();
  const manager = useManager('manage_trainings');
  const { items, loading, actionLoading } = useAppSelector((state) => state.admin.adminTrainings);
  const [filter, setFilter] = useState<(typeof Filters)[number]['value']>('all');
  const [scheduling, setScheduling] = useState(false);
  const load = () =>
    void dispatch(fetchTrainings()).then((result) => {
      if (fetchTrainings.rejected.match(result)) toast.error(result.payload ?? 'Failed to load trainings');
    });
  useEffect(load, [dispatch]); // eslint-disable-line react-hooks/exhaustive-deps
  const shown = useMemo(() => (filter === 'all' ? items : items.filter((t) => t.status === filter)), [items, filter]);
  const move = async (t: Training, status: TrainingStatus) => {
    const result = await dispatch(updateTrainingStatus({ id: t.id, status }));
    if (updateTrainingStatus.rejected.match(result)) toast.error('Failed to update status');
  };
  const { deleting, setDeleting, dialog: deleteDialog } = useDeleteConfirm<Training>({
    operation: deleteTraining,
    deleted: 'Training deleted',
    failure: 'Failed to delete training',
  });
  return (
    <div className="space-y-4 p-6">
      <PageHeader
        title="Upcoming Trainings"
        subtitle={manager ? 'Schedule and manage training sessions' : 'Browse available training sessions'}
        action={manager ? 'Schedule Training' : undefined}
        onAction={() => setScheduling(true)}
      />
      <FilterButtons options={Filters} value={filter} onChange={setFilter} />
      <div className="space-y-3">
        {loading ? (
          <CardPlaceholders count={3} />
        ) : shown.length === 0 ? (
          <p className="py-10 text-center text-gray-500">No trainings found.</p>
        ) : (
          shown.map((t) => (
            <TrainingCard
              key={t.id}
              training={t}
              actions={
                manager ? (
                  <>
                    <select aria-label={`Status of ${t.title}`} className={`${fieldClass} w-36`} value={t.status} onChange={(e) => void move(t, e.target.value as TrainingStatus)}>
                      <option value="upcoming">upcoming</option>
                      <option value="ongoing">ongoing</option>
                      <option value="completed">completed</option>
                      <option value="cancelled">cancelled</option>
                    </select>
                    <button type="button" aria-label={`Delete ${t.title}`} className="rounded p-1 text-red-600 hover:bg-red-50" onClick={() => setDeleting(t)}>
                      <Trash2 className="h-4 w-4" />
                    </button>
                  </>
                ) : null
              }
            />
          ))
        )}
      </div>
      {scheduling ? (
        <ScheduleDialog
          onClose={() => setScheduling(false)}
          onDone={() => {
            setScheduling(false);
            load();
          }}
        />
      ) : null}
      <DeleteDialog
        {...deleteDialog}
        loading={actionLoading}
        title="Delete Training"
        description={`Delete ${deleting?.title ?? ''}? All enrollments will be removed.`}
      />
    </div>
  );
}
