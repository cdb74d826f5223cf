// InternalJobsView ("/admin/internal-jobs"): the job postings; managers
// ("manage_internal_jobs") post, close and delete them and move the
// applications on.

import { useEffect, useState } from 'react';
import { Trash2, Users } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useManager } from '../../core/portals/manager-mode';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { useDeleteConfirm } from '../../core/widgets/useDeleteConfirm';
import { fieldClass, FormField, labelClass, Modal, outlineButton, ModalButtons } from '../../core/widgets/Modal';
import { CardPlaceholders, dayText, PageHeader, Pill } from '../../core/widgets/page-parts';
import {
  clearApplications,
  closeInternalJob,
  createDepartment,
  createInternalJob,
  deleteInternalJob,
  fetchApplications,
  fetchDepartments,
  fetchInternalJobs,
  updateApplicationStatus,
} from './directory-store';
import type { ApplicationStatus, InternalJob } from './types';

const ApplicationTone = { applied: 'blue', reviewed: 'yellow', accepted: 'green', rejected: 'red' } as const;

function PostJobDialog({ onClose, onDone }: { onClose: () => void; onDone: () => void }) {
  const dispatch = useAppDispatch();
  const departments = useAppSelector((state) => state.admin.departments.items);
  const [title, setTitle] = useState('');
  const [description, setDescription] = useState('');
  const [department, setDepartment] = useState('');
  const [deadline, setDeadline] = useState('');
  const [requirements, setRequirements] = useState('');
  const [newDepartment, setNewDepartment] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    void dispatch(fetchDepartments());
  }, [dispatch]);
  const post = async () => {
    setBusy(true);
    setError(null);
    const result = await dispatch(
      createInternalJob({
        title: title.trim(),
        description: description.trim(),
        ...(department ? { department } : {}),
        ...(requirements.trim() ? { requirements: requirements.trim() } : {}),
        ...(deadline ? { deadline } : {}),
      }),
    );
    setBusy(false);
    if (createInternalJob.fulfilled.match(result)) {
      toast.success('Job posted');
      onDone();
    } else {
      const message = result.payload ?? 'Failed to post job';
      setError(message);
      toast.error(message);
    }
  };
  const addDepartment = async () => {
    const name = (newDepartment ?? '').trim();
    const result = await dispatch(createDepartment({ name }));
    if (createDepartment.fulfilled.match(result)) {
      toast.success('Department added');
      await dispatch(fetchDepartments());
      setDepartment(result.payload.name);
      setNewDepartment(null);
    } else toast.error(result.payload ?? 'Failed to create department');
  };
  return (
    <Modal
      title="Post Internal Job"
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void post()} disabled={busy || !title.trim() || !description.trim()} confirm={busy ? 'Posting…' : 'Post Job'} />}
    >
      <div className="space-y-4">
        <FormField id="job-title" label="Title *">
          <input id="job-title" className={fieldClass} placeholder="Job title" value={title} onChange={(e) => setTitle(e.target.value)} />
        </FormField>
        <FormField id="job-description" label="Description *">
          <textarea id="job-description" rows={3} className={fieldClass} placeholder="Role description..." value={description} onChange={(e) => setDescription(e.target.value)} />
        </FormField>
        <FormField id="job-department" label="Department">
          <div className="flex gap-2">
            <select id="job-department" className={fieldClass} value={department} onChange={(e) => setDepartment(e.target.value)}>
              <option value="">No department</option>
              {departments.map((d) => (
                <option key={d.id} value={d.name}>
                  {d.name}
                </option>
              ))}
            </select>
            <button type="button" className={outlineButton} onClick={() => setNewDepartment('')}>
              Add new
            </button>
          </div>
        </FormField>
        <FormField id="job-deadline" label="Application Deadline">
          <input id="job-deadline" type="date" className={fieldClass} value={deadline} onChange={(e) => setDeadline(e.target.value)} />
        </FormField>
        <FormField id="job-requirements" label="Requirements">
          <textarea id="job-requirements" rows={2} className={fieldClass} placeholder="Skills and qualifications..." value={requirements} onChange={(e) => setRequirements(e.target.value)} />
        </FormField>
        {error ? <p className="text-sm text-red-600">{error}</p> : null}
      </div>
      {newDepartment !== null ? (
        <Modal
          title="Add New Department"
          onClose={() => setNewDepartment(null)}
          footer={<ModalButtons onCancel={() => setNewDepartment(null)} onConfirm={() => void addDepartment()} disabled={!newDepartment.trim()} confirm="Add Department" />}
        >
          <label className={labelClass} htmlFor="job-new-department">
            Department Name *
          </label>
          <input id="job-new-department" className={fieldClass} placeholder="e.g. Engineering" value={newDepartment} onChange={(e) => setNewDepartment(e.target.value)} />
        </Modal>
      ) : null}
    </Modal>
  );
}

function ApplicationsDialog({ job, onClose }: { job: InternalJob; onClose: () => void }) {
  const dispatch = useAppDispatch();
  const { applications, appsLoading } = useAppSelector((state) => state.admin.internalJobs);
  useEffect(() => {
    void dispatch(fetchApplications(job.id));
  }, [dispatch, job.id]);
  const close = () => {
    dispatch(clearApplications());
    onClose();
  };
  const move = async (applicationId: string, status: ApplicationStatus) => {
    const result = await dispatch(updateApplicationStatus({ applicationId, status }));
    if (updateApplicationStatus.rejected.match(result)) {
      toast.error('Failed to update application status');
      void dispatch(fetchApplications(job.id));
    }
  };
  return (
    <Modal title={` Applications — ${job.title}`} onClose={close} wide>
      {appsLoading ? (
        <p className="text-sm text-gray-500">Loading…</p>
      ) : applications.length === 0 ? (
        <p className="text-sm text-gray-500">No applications yet.</p>
      ) : (
        <ul className="space-y-3">
          {applications.map((a) => (
            <li key={a.id} className="rounded-lg border border-gray-200 p-3 dark:border-gray-700">
              <div className="flex items-center justify-between gap-3">
                <div className="flex items-center gap-2">
                  <span className="font-medium">{a.applicant?.name}</span>
                  <Pill tone={ApplicationTone[a.status] ?? 'gray'}>{a.status}</Pill>
                </div>
                <select aria-label={`Status of ${a.applicant?.name}`} className={`${fieldClass} w-36`} value={a.status} onChange={(e) => void move(a.id, e.target.value as ApplicationStatus)}>
                  <option value="applied">Applied</option>
                  <option value="reviewed">Reviewed</option>
                  <option value="accepted">Accepted</option>
                  <option value="rejected">Rejected</option>
                </select>
              </div>
              {a.coverLetter ? <p className="mt-2 whitespace-pre-line text-sm text-gray-600 dark:text-gray-300">{a.coverLetter}</p> : null}
            </li>
          ))}
        </ul>
      )}
    </Modal>
  );
}

export default function InternalJobsView() {
  const dispatch = useAppDispatch();
  const manager = useManager('manage_internal_jobs');
  const { items, loading, actionLoading } = useAppSelector((state) => state.admin.internalJobs);
  const [posting, setPosting] = useState(false);
  const [viewing, setViewing] = useState<InternalJob | null>(null);
  const load = () =>
    void dispatch(fetchInternalJobs()).then((result) => {
      if (fetchInternalJobs.rejected.match(result)) toast.error(result.payload ?? 'Failed to load jobs');
    });
  useEffect(load, [dispatch]); // eslint-disable-line react-hooks/exhaustive-deps
  const close = async (job: InternalJob) => {
    const result = await dispatch(closeInternalJob(job.id));
    if (closeInternalJob.fulfilled.match(result)) {
      toast.success('Job closed');
      load();
    } else toast.error(result.payload ?? 'Failed to close job');
  };
  const { deleting, setDeleting, dialog: deleteDialog } = useDeleteConfirm<InternalJob>({
    operation: deleteInternalJob,
    deleted: 'Job deleted',
    failure: 'Failed to delete job',
    serverMessage: true,
    onDeleted: () => load(),
  });
  return (
    <div className="space-y-4 p-6">
      <PageHeader
        title="Internal Job Board"
        subtitle={manager ? 'Post internal job openings for employees' : 'Browse internal job opportunities'}
        action={manager ? ' Post Job' : undefined}
        onAction={() => setPosting(true)}
      />
      <div className="space-y-3">
        {loading ? (
          <CardPlaceholders count={3} />
        ) : items.length === 0 ? (
          <p className="py-10 text-center text-gray-500">No jobs posted yet.</p>
        ) : (
          items.map((j) => (
            <article key={j.id} className="flex items-start justify-between gap-4 rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
              <div className="min-w-0 space-y-1">
                <div className="flex flex-wrap gap-2">
                  <Pill tone={j.status === 'open' ? 'green' : 'gray'}>{j.status}</Pill>
                  {j.department ? <Pill tone="blue">{j.department}</Pill> : null}
                </div>
                <h2 className="font-semibold">{j.title}</h2>
                <p className="line-clamp-2 text-sm text-gray-600 dark:text-gray-400">{j.description}</p>
                <div className="flex flex-wrap gap-4 text-xs text-gray-500">
                  <span>{`Posted by ${j.postedBy?.name ?? '—'}`}</span>
                  {j.deadline ? <span>{`Deadline: ${dayText(j.deadline)}`}</span> : null}
                </div>
              </div>
              {manager ? (
                <div className="flex shrink-0 flex-wrap items-center gap-2">
                  <button type="button" className={outlineButton} onClick={() => setViewing(j)}>
                    <Users aria-hidden className="h-4 w-4" /> Applications
                  </button>
                  {j.status === 'open' ? (
                    <button type="button" className={outlineButton} onClick={() => void close(j)}>
                      Close
                    </button>
                  ) : null}
                  <button type="button" aria-label={`Delete ${j.title}`} className="rounded p-1 text-red-600 hover:bg-red-50" onClick={() => setDeleting(j)}>
                    <Trash2 className="h-4 w-4" />
                  </button>
                </div>
              ) : null}
            </article>
          ))
        )}
      </div>
      {posting ? (
        <PostJobDialog
          onClose={() => setPosting(false)}
          onDone={() => {
            setPosting(false);
            load();
          }}
        />
      ) : null}
      {viewing ? <ApplicationsDialog job={viewing} onClose={() => setViewing(null)} /> : null}
      <DeleteDialog
        {...deleteDialog}
        loading={actionLoading}
        title="Delete Job Posting"
        description={`Delete ${deleting?.title ?? ''}? All applications will also be removed.`}
      />
    </div>
  );
}
