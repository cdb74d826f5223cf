// MyTasksView ("/staff/tasks"): the tasks assigned to the user, with who set
// them; the user moves any task that is not completed.

import { useEffect, useMemo, useState } from 'react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { CardPlaceholders, FilterButtons, PageHeader } from '../../core/widgets/page-parts';
import { fetchMyTasks, updateMyTaskStatus } from './records-store';
import { filterTasks, TaskCard, TaskFilters, type TaskFilter } from './TasksView';
import type { HrTask, TaskStatus } from './types';

export default function MyTasksView() {
  const dispatch = useAppDispatch();
  const { tasks, loading } = useAppSelector((state) => state.employee.tasks);
  const [filter, setFilter] = useState<TaskFilter>('all');
  useEffect(() => {
    void dispatch(fetchMyTasks()).then((result) => {
      if (fetchMyTasks.rejected.match(result)) toast.error(result.payload ?? 'Failed to fetch tasks');
    });
  }, [dispatch]);
  const shown = useMemo(() => filterTasks(tasks, filter), [tasks, filter]);
  const move = async (task: HrTask, status: TaskStatus) => {
    const result = await dispatch(updateMyTaskStatus({ id: task.id, status }));
    if (updateMyTaskStatus.rejected.match(result)) toast.error(result.payload === 'Failed to update task status' ? 'Failed to update status' : (result.payload ?? 'Failed to update status'));
  };
  return (
    <div className="space-y-4 p-6">
      <PageHeader title="My Tasks" subtitle="Tasks assigned to you" />
      <FilterButtons options={TaskFilters} value={filter} onChange={setFilter} />
      <div className="space-y-3">
        {loading ? (
          <CardPlaceholders count={3} />
        ) : shown.length === 0 ? (
          <p className="py-10 text-center text-gray-500">No tasks found.</p>
        ) : (
          shown.map((t) => <TaskCard key={t.id} task={t} person={`From: ${t.createdBy?.name ?? '—'}`} canMove onMove={(status) => void move(t, status)} />)
        )}
      </div>
    </div>
  );
}
