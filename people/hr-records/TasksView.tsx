// TasksView ("/admin/tasks"): the business's tasks for managers (owner or
// "manage_tasks"), who create, move and delete them; others see the tasks
// assigned to them and move those. The status filter works on the loaded
// list. TaskCard and the filter serve MyTasksView too.

import { useEffect, useMemo, useState } from 'react';
import { CheckCircle2, Circle, Clock, Trash2 } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useManager, useUserId } from '../../core/portals/manager-mode';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { useDeleteConfirm } from '../../core/widgets/useDeleteConfirm';
import { fieldClass, FormField, Modal, ModalButtons } from '../../core/widgets/Modal';
import { CardPlaceholders, dayText, FilterButtons, PageHeader, Pill } from '../../core/widgets/page-parts';
import { createTask, deleteTask, fetchTaskStaff, fetchTasks, updateTaskStatus } from './records-store';
import type { HrTask, TaskPriority, TaskStatus } from './types';

export const TaskFilters = [
  { value: 'all', label: 'All' },
  { value: 'pending', label: 'Pending' },
  { value: 'in_progress', label: 'In Progress' },
  { value: 'completed', label: 'Completed' },
] as const;
export type TaskFilter = (typeof TaskFilters)[number]['value'];

const StatusLook: Record<TaskStatus, { label: string; tone: 'gray' | 'blue' | 'green'; Icon: typeof Circle }> = {
  pending: { label: 'Pending', tone: 'gray', Icon: Circle },
  in_progress: { label: 'In Progress', tone: 'blue', Icon: Clock },
  completed: { label: 'Completed', tone: 'green', Icon: CheckCircle2 },
};
const PriorityTone = { low: 'gray', medium: 'yellow', high: 'red' } as const;

export function filterTasks(tasks: HrTask[], filter: TaskFilter): HrTask[] {
  return filter === 'all' ? tasks : tasks.filter((t) => t.status === filter);
}

export function TaskCard({
  task,
  person,
  canMove,
  onMove,
  onDelete,
}: {
  task: HrTask;
  /** "Assigned to: …" or "From: …". */
  person: string | null;
  canMove: boolean;
  onMove: (status: TaskStatus) => void;
  onDelete?: () => void;
}) {
  const look = StatusLook[task.status] ?? StatusLook.pending;
  return (
    <article className="flex items-start justify-between gap-4 rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
      <div className="min-w-0 space-y-1">
        <div className="flex flex-wrap gap-2">
          <Pill tone={look.tone}>
            <look.Icon aria-hidden className="mr-1 inline h-3 w-3" />
            {look.label}
          </Pill>
          <Pill tone={PriorityTone[task.priority] ?? 'gray'}>{task.priority}</Pill>
        </div>
        <h3 className="font-semibold">{task.title}</h3>
        {task.description ? <p className="text-sm text-gray-600 dark:text-gray-400">{task.description}</p> : null}
        <div className="flex flex-wrap gap-4 text-xs text-gray-500">
          {person ? <span>{person}</span> : null}
          {task.dueDate ? <span>{`Due: ${dayText(task.dueDate)}`}</span> : null}
        </div>
      </div>
      <div className="flex shrink-0 items-center gap-2">
        {canMove && task.status !== 'completed' ? (
          <select aria-label={`Status of ${task.title}`} className={`${fieldClass} w-36`} value={task.status} onChange={(e) => onMove(e.target.value as TaskStatus)}>
            <option value="pending">Pending</option>
            <option value="in_progress">In Progress</option>
            <option value="completed">Completed</option>
          </select>
        ) : null}
        {onDelete ? (
          <button type="button" aria-label={`Delete ${task.title}`} className="rounded p-1 text-red-600 hover:bg-red-50" onClick={onDelete}>
            <Trash2 className="h-4 w-4" />
          </button>
        ) : null}
      </div>
    </article>
  );
}

function AddTaskDialog({ onClose, onDone }: { onClose: () => void; onDone: () => void }) {
  const dispatch = useAppDispatch();
  const staff = useAppSelector((state) => state.admin.adminTasks.staffList);
  const [title, setTitle] = useState('');
  const [description, setDescription] = useState('');
  const [priority, setPriority] = useState<TaskPriority>('medium');
  const [dueDate, setDueDate] = useState('');
  const [assignee, setAssignee] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => {
    if (staff.length === 0) void dispatch(fetchTaskStaff());
    // The staff list loads when the dialog first opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [dispatch]);
  const save = async () => {
    setBusy(true);
    setError(null);
    const result = await dispatch(
      createTask({
        title: title.trim(),
        priority,
        ...(description.trim() ? { description: description.trim() } : {}),
        ...(dueDate ? { dueDate } : {}),
        ...(assignee ? { assignedToId: assignee } : {}),
      }),
    );
    setBusy(false);
    if (createTask.fulfilled.match(result)) {
      toast.success('Task created');
      onDone();
    } else {
      const message = result.payload ?? 'Failed to create task';
      setError(message);
      toast.error(message);
    }
  };
  return (
    <Modal
      title="Add Task"
      onClose={onClose}
      footer={<ModalButtons onCancel={onClose} onConfirm={() => void save()} disabled={busy || !title.trim()} confirm={busy ? 'Adding...' : 'Add Task'} />}
    >
      <div className="space-y-4">
        <FormField id="task-title" label="Title *">
          <input id="task-title" className={fieldClass} placeholder="Task title" value={title} onChange={(e) => setTitle(e.target.value)} />
        </FormField>
        <FormField id="task-description" label="Description">
          <textarea id="task-description" rows={3} className={fieldClass} placeholder="Optional description..." value={description} onChange={(e) => setDescription(e.target.value)} />
        </FormField>
        <div className="grid grid-cols-2 gap-3">
          <FormField id="task-priority" label="Priority">
            <select id="task-priority" className={fieldClass} value={priority} onChange={(e) => setPriority(e.target.value as TaskPriority)}>
              <option value="low">Low</option>
              <option value="medium">Medium</option>
              <option value="high">High</option>
            </select>
          </FormField>
          <FormField id="task-due" label="Due Date">
            <input id="task-due" type="date" className={fieldClass} value={dueDate} onChange={(e) => setDueDate(e.target.value)} />
          </FormField>
        </div>
        <FormField id="task-assignee" label="Assign To">
          <select id="task-assignee" className={fieldClass} value={assignee} onChange={(e) => setAssignee(e.target.value)}>
            <option value="">Select employee (optional)</option>
            {staff.map((s) => (
              <option key={s.id} value={s.id}>
                {s.name}
              </option>
            ))}
          </select>
        </FormField>
        {error ? <p className="text-sm text-red-600">{error}</p> : null}
      </div>
    </Modal>
  );
}

export default function TasksView() {
  const dispatch = useAppDispatch();
  const manager = useManager('manage_tasks');
  const userId = useUserId();
  const { items, loading, actionLoading } = useAppSelector((state) => state.admin.adminTasks);
  const [filter, setFilter] = useState<TaskFilter>('all');
  const [adding, setAdding] = useState(false);
  const load = () =>
    void dispatch(fetchTasks()).then((result) => {
      if (fetchTasks.rejected.match(result)) toast.error(result.payload ?? 'Failed to load tasks');
    });
  useEffect(load, [dispatch]); // eslint-disable-line react-hooks/exhaustive-deps
  const shown = useMemo(() => filterTasks(items, filter), [items, filter]);
  const move = async (task: HrTask, status: TaskStatus) => {
    const result = await dispatch(updateTaskStatus({ id: task.id, status }));
    if (updateTaskStatus.fulfilled.match(result)) load();
    else toast.error(result.payload === 'Failed to update task status' ? 'Failed to update status' : (result.payload ?? 'Failed to update status'));
  };
  const { deleting, setDeleting, dialog: deleteDialog } = useDeleteConfirm<HrTask>({
    operation: deleteTask,
    deleted: 'Task deleted',
    failure: 'Failed to delete task',
    onDeleted: () => load(),
  });
  return (
    <div className="space-y-4 p-6">
      <PageHeader
        title="Tasks"
        subtitle={manager ? 'Create and assign tasks to employees' : 'Your assigned tasks'}
        action={manager ? 'Add Task' : undefined}
        onAction={() => setAdding(true)}
      />
      <FilterButtons options={TaskFilters} value={filter} onChange={setFilter} />
      <div className="space-y-3">
        {loading ? (
          <CardPlaceholders count={3} />
        ) : shown.length === 0 ? (
          <p className="py-10 text-center text-gray-500">No tasks found.</p>
        ) : (
          shown.map((t) => (
            <TaskCard
              key={t.id}
              task={t}
              person={t.assignedTo ? `Assigned to: ${t.assignedTo.name}` : null}
              canMove={manager || (userId !== undefined && t.assignedTo?.id === userId)}
              onMove={(status) => void move(t, status)}
              onDelete={manager ? () => setDeleting(t) : undefined}
            />
          ))
        )}
      </div>
      {adding ? (
        <AddTaskDialog
          onClose={() => setAdding(false)}
          onDone={() => {
            setAdding(false);
            load();
          }}
        />
      ) : null}
      <DeleteDialog
        {...deleteDialog}
        loading={actionLoading}
        title="Delete Task"
        description={`Delete ${deleting?.title ?? ''}? This action cannot be undone.`}
      />
    </div>
  );
}
