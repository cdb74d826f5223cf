// BoardView ("/admin/kanban-board"): the task board of a chosen project.

import { useEffect, useState } from 'react';
import { PermissionGuard } from '../../core/portals/guards';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { filterClass } from '../../core/widgets/ListPage';
import { TaskBoard } from './TaskBoard';
import { fetchProjects } from './projects-store';

const StatusTone = (status: string) => (status === 'Active' ? 'text-green-700' : status === 'Completed' ? 'text-gray-600' : 'text-yellow-700');

function BoardPage() {
  const dispatch = useAppDispatch();
  const { items, loading } = useAppSelector((s) => s.admin.projects);
  const [chosen, setChosen] = useState('');
  useEffect(() => void dispatch(fetchProjects()), [dispatch]);
  useEffect(() => {
    if (!chosen && items.length > 0) setChosen(items[0].id);
  }, [items, chosen]);
  const project = items.find((p) => p.id === chosen);
  return (
    <div className="space-y-4 p-6">
      <div className="flex flex-wrap items-center gap-3">
        <h1 className="text-2xl font-semibold">Board</h1>
        <select aria-label="Project" className={filterClass} value={chosen} onChange={(e) => setChosen(e.target.value)}>
          {loading && items.length === 0 && <option value="">Loading projects…</option>}
          {!loading && items.length === 0 && <option value="">No projects</option>}
          {items.map((p) => (
            <option key={p.id} value={p.id}>
              {p.name}
            </option>
          ))}
        </select>
      </div>
      {project && (
        <p className="flex gap-3 text-sm">
          <span className={StatusTone(project.status)}>{project.status}</span>
          {project.marketplace && <span>{project.marketplace}</span>}
          {project.accountCode && <span>#{project.accountCode}</span>}
        </p>
      )}
      {loading && items.length === 0 ? (
        <div className="flex gap-4">
          {[0, 1, 2].map((i) => (
            <div key={i} className="h-64 w-72 animate-pulse rounded-xl bg-gray-100" />
          ))}
        </div>
      ) : (
        project && <TaskBoard key={project.id} projectId={project.id} />
      )}
    </div>
  );
}

export default function BoardView() {
  return (
    <PermissionGuard codes={['manage_kanban', 'manage_projects']}>
      <BoardPage />
    </PermissionGuard>
  );
}
