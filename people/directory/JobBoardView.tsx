// JobBoardView ("/staff/job-board"): the open internal jobs, each with
// "Apply Now" until the user has applied.

import { useEffect, useState } from 'react';
import { Check } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { fieldClass, labelClass, Modal, primaryButton, ModalButtons } from '../../core/widgets/Modal';
import { CardPlaceholders, dayText, PageHeader, Pill } from '../../core/widgets/page-parts';
import { applyToJob, fetchJobBoard } from './directory-store';
import type { InternalJob } from './types';

function ApplyDialog({ job, onClose }: { job: InternalJob; onClose: () => void }) {
  const dispatch = useAppDispatch();
  const applying = useAppSelector((state) => state.employee.jobBoard.applying);
  const [letter, setLetter] = useState('');
  const [error, setError] = useState<string | null>(null);
  const apply = async () => {
    setError(null);
    const result = await dispatch(applyToJob({ id: job.id, ...(letter.trim() ? { coverLetter: letter.trim() } : {}) }));
    if (applyToJob.fulfilled.match(result)) {
      toast.success('Application submitted');
      onClose();
    } else {
      const message = result.payload ?? 'Failed to submit application';
      setError(message);
      toast.error(message);
    }
  };
  return (
    <Modal
      title={`Apply — ${job.title}`}
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void apply()} disabled={applying} confirm={applying ? 'Applying...' : 'Submit Application'} />}
    >
      <label className={labelClass} htmlFor="cover-letter">
        Cover Letter <span className="font-normal text-gray-400">(optional)</span>
      </label>
      <textarea id="cover-letter" rows={5} className={fieldClass} placeholder="Tell us why you're interested in this role..." value={letter} onChange={(e) => setLetter(e.target.value)} />
      {error ? <p className="mt-2 text-sm text-red-600">{error}</p> : null}
    </Modal>
  );
}

export default function JobBoardView() {
  const dispatch = useAppDispatch();
  const { jobs, appliedIds, loading } = useAppSelector((state) => state.employee.jobBoard);
  const [applying, setApplying] = useState<InternalJob | null>(null);
  useEffect(() => {
    void dispatch(fetchJobBoard()).then((result) => {
      if (fetchJobBoard.rejected.match(result)) toast.error(result.payload ?? 'Failed to fetch jobs');
    });
  }, [dispatch]);
  return (
    <div className="space-y-4 p-6">
      <PageHeader title="Internal Job Board" subtitle="Browse and apply for internal opportunities" />
      <div className="space-y-3">
        {loading ? (
          <CardPlaceholders count={3} />
        ) : jobs.length === 0 ? (
          <p className="py-10 text-center text-gray-500">No open positions right now.</p>
        ) : (
          jobs.map((j) => (
            <article key={j.id} className="space-y-2 rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
              <div className="flex items-start justify-between gap-3">
                <div>
                  <h2 className="font-semibold">{j.title}</h2>
                  {j.department ? <Pill tone="blue">{j.department}</Pill> : null}
                </div>
                {appliedIds.includes(j.id) ? (
                  <span className="inline-flex items-center gap-1 text-sm font-medium text-green-600">
                    <Check aria-hidden className="h-4 w-4" /> Applied
                  </span>
                ) : (
                  <button type="button" className={primaryButton} onClick={() => setApplying(j)}>
                    Apply Now
                  </button>
                )}
              </div>
              <p className="text-sm text-gray-600 dark:text-gray-400">{j.description}</p>
              {j.requirements ? (
                <div>
                  <p className="text-xs font-medium uppercase text-gray-500">Requirements</p>
                  <p className="text-sm">{j.requirements}</p>
                </div>
              ) : null}
              <div className="flex flex-wrap gap-4 text-xs text-gray-500">
                <span>{`Posted by ${j.postedBy?.name ?? '—'}`}</span>
                {j.deadline ? <span>{`Deadline: ${dayText(j.deadline)}`}</span> : null}
              </div>
            </article>
          ))
        )}
      </div>
      {applying ? <ApplyDialog job={applying} onClose={() => setApplying(null)} /> : null}
    </div>
  );
}
