// TaskBoard: a project's columns of task cards. Cards are dragged onto
// another column (the service keeps the order); every change reloads the
// board, and a second viewer's board reloads when the service marks the
// board changed.

import { useCallback, useEffect, useState, type DragEvent } from 'react';
import { MoreVertical, Pencil, Plus } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useFeed } from '../../core/realtime/use-feed';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { Field, iconButton } from '../../core/widgets/ListPage';
import { Modal, dangerButton, fieldClass, outlineButton, primaryButton } from '../../core/widgets/Modal';
import { fetchPayrollStaff } from '../../people/payroll/payroll-store';
import { createColumn, createKanbanTask, deleteColumn, deleteKanbanTask, fetchKanban, updateColumn, updateKanbanTask, type TaskBody } from './projects-store';
import type { KanbanColumn, KanbanTask } from './types';

export const BoardFeed = 'project_board_feed';

const PriorityTones: Readonly<Record<string, string>> = {
  low: 'bg-gray-100 text-gray-700',
  medium: 'bg-blue-100 text-blue-700',
  high: 'bg-red-100 text-red-700',
};

interface TaskDraft {
  id: string | null;
  columnId: string;
  title: string;
  description: string;
  priority: string;
  dueDate: string;
  assignedToId: string;
}

/** The task body of a save: the title trimmed, empty description, due date and assignee left out. */
export function taskBody(d: TaskDraft): TaskBody {
  const body: TaskBody = { columnId: d.columnId, title: d.title.trim(), priority: d.priority };
  if (d.description.trim()) body.description = d.description.trim();
  if (d.dueDate) body.dueDate = d.dueDate;
  if (d.assignedToId) body.assignedToId = d.assignedToId;
  return body;
}

function ColumnMenu({ onRename, onDelete }: { onRename: () => void; onDelete: () => void }) {
  const [open, setOpen] = useState(false);
  const item = 'block w-full px-3 py-2 text-left text-sm hover:bg-gray-100 dark:hover:bg-gray-800';
  return (
    <div className="relative">
      <button type="button" aria-label="Column actions" className={iconButton} onClick={() => setOpen(!open)}>
        <MoreVertical className="h-4 w-4" />
      </button>
      {open && (
        <div role="menu" className="absolute right-0 z-20 mt-1 w-32 rounded-md border border-gray-200 bg-white py-1 shadow-lg dark:border-gray-700 dark:bg-gray-900">
          <button type="button" role="menuitem" className={item} onClick={() => { setOpen(false); onRename(); }}>
            ✎ Rename
          </button>
          <button type="button" role="menuitem" className={`${item} text-red-600`} onClick={() => { setOpen(false); onDelete(); }}>
            🗑 Delete
          </button>
        </div>
      )}
    </div>
  );
}

export function TaskBoard({ projectId }: { projectId: string }) {
  const dispatch = useAppDispatch();
  const { kanban, kanbanLoading, actionLoading } = useAppSelector((s) => s.admin.projects);
  const staff = useAppSelector((s) => s.admin.payroll.staff);
  const [over, setOver] = useState<string | null>(null);
  const [columnDraft, setColumnDraft] = useState<{ id: string | null; name: string } | null>(null);
  const [taskDraft, setTaskDraft] = useState<TaskDraft | null>(null);
  const [confirm, setConfirm] = useState<{ kind: 'column' | 'task'; id: string } | null>(null);

  const reload = useCallback(() => void dispatch(fetchKanban(projectId)), [dispatch, projectId]);
  useEffect(() => {
    reload();
    void dispatch(fetchPayrollStaff());
  }, [reload, dispatch]);
  useFeed(BoardFeed, reload);

  const run = async (action: Promise<{ meta: { requestStatus: string }; payload?: unknown }>, success: string, failure: string) => {
    const result = await action;
    reload();
    if (result.meta.requestStatus === 'rejected') {
      toast.error((result.payload as string) || failure);
      return false;
    }
    toast.success(success);
    return true;
  };

  const drop = (column: KanbanColumn) => (e: DragEvent) => {
    e.preventDefault();
    setOver(null);
    const taskId = e.dataTransfer.getData('text/task');
    const from = e.dataTransfer.getData('text/column');
    if (!taskId || from === column.id) return;
    void run(dispatch(updateKanbanTask({ projectId, taskId, body: { columnId: column.id } })), 'Task updated', 'Failed to update');
  };

  const saveColumn = async () => {
    if (!columnDraft || !columnDraft.name.trim()) return;
    const name = columnDraft.name.trim();
    const ok = columnDraft.id
      ? await run(dispatch(updateColumn({ projectId, columnId: columnDraft.id, name })), 'Column renamed', 'Failed to update')
      : await run(dispatch(createColumn({ projectId, name })), 'Column added', 'Failed to create');
    if (ok) setColumnDraft(null);
  };

  const saveTask = async () => {
    if (!taskDraft || !taskDraft.title.trim()) return;
    const body = taskBody(taskDraft);
    const ok = taskDraft.id
      ? await run(dispatch(updateKanbanTask({ projectId, taskId: taskDraft.id, body: { ...body, assignedToId: taskDraft.assignedToId || null } })), 'Task updated', 'Failed to update')
      : await run(dispatch(createKanbanTask({ projectId, body })), 'Task added', 'Failed to create');
    if (ok) setTaskDraft(null);
  };

  const remove = async () => {
    if (!confirm) return;
    const ok =
      confirm.kind === 'column'
        ? await run(dispatch(deleteColumn({ projectId, columnId: confirm.id })), 'Column deleted', 'Failed to delete')
        : await run(dispatch(deleteKanbanTask({ projectId, taskId: confirm.id })), 'Task deleted', 'Failed to delete');
    if (ok) {
      setConfirm(null);
      setTaskDraft(null);
    }
  };

  if (!kanban && kanbanLoading) return <p className="p-4 text-sm text-gray-500">Loading board…</p>;

  const editTask = (t: KanbanTask, columnId: string) =>
    setTaskDraft({ id: t.id, columnId, title: t.title, description: t.description ?? '', priority: t.priority || 'medium', dueDate: t.dueDate ?? '', assignedToId: t.assignedTo?.id ?? '' });

  return (
    <div className="flex gap-4 overflow-x-auto pb-2" data-testid="task-board">
      {(kanban ?? []).map((column) => (
        <section
          key={column.id}
          aria-label={column.name}
          className={`w-72 flex-none rounded-xl border p-3 ${over === column.id ? 'border-blue-400 bg-blue-50' : 'border-gray-200 bg-gray-50 dark:border-gray-700 dark:bg-gray-900'}`}
          style={{ width: 288 }}
          onDragOver={(e) => {
            e.preventDefault();
            setOver(column.id);
          }}
          onDragLeave={() => setOver((o) => (o === column.id ? null : o))}
          onDrop={drop(column)}
        >
          <header className="mb-2 flex items-center justify-between">
            <h3 className="font-medium">
              {column.name} <span className="ml-1 rounded-full bg-gray-200 px-2 text-xs">{column.tasks.length}</span>
            </h3>
            <ColumnMenu onRename={() => setColumnDraft({ id: column.id, name: column.name })} onDelete={() => setConfirm({ kind: 'column', id: column.id })} />
          </header>
          <ul className="space-y-2">
            {column.tasks.map((t) => (
              <li
                key={t.id}
                draggable
                onDragStart={(e) => {
                  e.dataTransfer.setData('text/task', t.id);
                  e.dataTransfer.setData('text/column', column.id);
                }}
                className="cursor-grab rounded-lg border border-gray-200 bg-white p-3 shadow-sm dark:border-gray-700 dark:bg-gray-800"
              >
                <div className="flex items-start justify-between gap-2">
                  <p className="font-medium">{t.title}</p>
                  <button type="button" aria-label={`Edit ${t.title}`} className={iconButton} onClick={() => editTask(t, column.id)}>
                    <Pencil className="h-3.5 w-3.5" />
                  </button>
                </div>
                {t.description && <p className="line-clamp-2 text-xs text-gray-500">{t.description}</p>}
                <div className="mt-2 flex flex-wrap items-center gap-2 text-xs">
                  <span className={`rounded-full px-2 py-0.5 ${PriorityTones[t.priority || 'medium'] ?? PriorityTones.medium}`}>{t.priority || 'medium'}</span>
                  {t.dueDate && <span className="text-gray-500">{t.dueDate}</span>}
                  {t.assignedTo && (
                    <span className="inline-flex items-center gap-1">
                      <span className="flex h-5 w-5 items-center justify-center rounded-full bg-blue-600 text-[10px] text-white">{t.assignedTo.fullName.slice(0, 1).toUpperCase()}</span>
                      {t.assignedTo.fullName}
                    </span>
                  )}
                </div>
              </li>
            ))}
          </ul>
          <button type="button" className="mt-2 inline-flex items-center gap-1 text-sm text-gray-600 hover:text-gray-900"
            onClick={() => setTaskDraft({ id: null, columnId: column.id, title: '', description: '', priority: 'medium', dueDate: '', assignedToId: '' })}>
            <Plus className="h-4 w-4" /> Add task
          </button>
        </section>
      ))}
      <button type="button" className="h-24 w-72 flex-none rounded-xl border-2 border-dashed border-gray-300 text-sm text-gray-500 hover:border-gray-400" onClick={() => setColumnDraft({ id: null, name: '' })}>
        Add column
      </button>

      {columnDraft && (
        <Modal
          title={columnDraft.id ? 'Rename Column' : 'Add Column'}
          onClose={() => setColumnDraft(null)}
          footer={
            <>
              <button type="button" className={outlineButton} onClick={() => setColumnDraft(null)}>
                Cancel
              </button>
              <button type="button" className={primaryButton} disabled={!columnDraft.name.trim() || actionLoading} onClick={() => void saveColumn()}>
                {columnDraft.id ? 'Save' : 'Add'}
              </button>
            </>
          }
        >
          <Field label="Column Name">
            {(id) => (
              <input id={id} autoFocus className={fieldClass} placeholder="e.g. In Review" value={columnDraft.name}
                onChange={(e) => setColumnDraft({ ...columnDraft, name: e.target.value })}
                onKeyDown={(e) => e.key === 'Enter' && void saveColumn()} />
            )}
          </Field>
        </Modal>
      )}
      {taskDraft && (
        <Modal
          title={taskDraft.id ? 'Edit Task' : 'Add Task'}
          onClose={() => setTaskDraft(null)}
          footer={
            <>
              {taskDraft.id && (
                <button type="button" className={`${dangerButton} mr-auto`} onClick={() => setConfirm({ kind: 'task', id: taskDraft.id ?? '' })}>
                  Delete
                </button>
              )}
              <button type="button" className={outlineButton} onClick={() => setTaskDraft(null)}>
                Cancel
              </button>
              <button type="button" className={primaryButton} disabled={!taskDraft.title.trim() || actionLoading} onClick={() => void saveTask()}>
                {taskDraft.id ? 'Save' : 'Add'}
              </button>
            </>
          }
        >
          <div className="space-y-3">
            <Field label="Title *">{(id) => <input id={id} className={fieldClass} placeholder="Task title" value={taskDraft.title} onChange={(e) => setTaskDraft({ ...taskDraft, title: e.target.value })} />}</Field>
            <Field label="Description">{(id) => <textarea id={id} rows={2} className={fieldClass} placeholder="Optional details…" value={taskDraft.description} onChange={(e) => setTaskDraft({ ...taskDraft, description: e.target.value })} />}</Field>
            <div className="grid grid-cols-2 gap-3">
              <Field label="Priority">
                {(id) => (
                  <select id={id} className={fieldClass} value={taskDraft.priority} onChange={(e) => setTaskDraft({ ...taskDraft, priority: e.target.value })}>
                    <option value="low">Low</option>
                    <option value="medium">Medium</option>
                    <option value="high">High</option>
                  </select>
                )}
              </Field>
              <Field label="Due Date">{(id) => <input id={id} type="date" className={fieldClass} value={taskDraft.dueDate} onChange={(e) => setTaskDraft({ ...taskDraft, dueDate: e.target.value })} />}</Field>
            </div>
            <Field label="Assign To">
              {(id) => (
                <select id={id} className={fieldClass} value={taskDraft.assignedToId} onChange={(e) => setTaskDraft({ ...taskDraft, assignedToId: e.target.value })}>
                  <option value="">Unassigned</option>
                  {staff.map((s) => (
                    <option key={s.id} value={s.id}>
                      {s.fullName}
                    </option>
                  ))}
                </select>
              )}
            </Field>
          </div>
        </Modal>
      )}
      {confirm && (
        <Modal
          title="Confirm Delete"
          onClose={() => setConfirm(null)}
          footer={
            <>
              <button type="button" className={outlineButton} onClick={() => setConfirm(null)}>
                Cancel
              </button>
              <button type="button" className={dangerButton} disabled={actionLoading} onClick={() => void remove()}>
                Delete
              </button>
            </>
          }
        >
          <p className="text-sm">{confirm.kind === 'column' ? 'Delete this column? All tasks inside will be permanently removed.' : 'Delete this task? This cannot be undone.'}</p>
        </Modal>
      )}
    </div>
  );
}
