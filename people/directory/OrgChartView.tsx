// OrgChartView ("/admin/org-chart"): the reporting tree drawn from each
// member's manager, a name search that keeps matches and their managers at
// full strength, and the selected person's details.

import { useEffect, useMemo, useState } from 'react';
import { ChevronDown, ChevronRight } from 'lucide-react';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { SearchInput } from '../../core/widgets/SearchInput';
import { fetchOrgChart } from './directory-store';
import { badgeColour, buildOrgTree, initials, searchMarks, type BadgeColour, type OrgTreeNode } from './org-tree';
import type { OrgChartNode } from './types';

const BadgeClass: Record<BadgeColour, string> = {
  blue: 'bg-blue-500',
  purple: 'bg-purple-500',
  emerald: 'bg-emerald-500',
  amber: 'bg-amber-500',
  pink: 'bg-pink-500',
  cyan: 'bg-cyan-500',
};

function Badge({ node, large = false }: { node: OrgChartNode; large?: boolean }) {
  return (
    <span
      aria-hidden
      className={`inline-flex shrink-0 items-center justify-center rounded-full font-semibold text-white ${BadgeClass[badgeColour(node.id)]} ${large ? 'h-14 w-14 text-lg' : 'h-8 w-8 text-xs'}`}
    >
      {initials(node.fullName)}
    </span>
  );
}

function TreeRow({
  item,
  depth,
  marks,
  selected,
  onSelect,
}: {
  item: OrgTreeNode;
  depth: number;
  marks: Set<string> | null;
  selected: string | null;
  onSelect: (node: OrgChartNode) => void;
}) {
  const [open, setOpen] = useState(true);
  const { node, children } = item;
  const dimmed = marks !== null && !marks.has(node.id);
  return (
    <li>
      <div
        role="treeitem"
        aria-selected={selected === node.id}
        aria-expanded={children.length ? open : undefined}
        data-dimmed={dimmed}
        style={{ opacity: dimmed ? 0.4 : 1 }}
        onClick={() => onSelect(node)}
        className={`flex cursor-pointer items-center gap-2 rounded-lg px-2 py-1.5 hover:bg-gray-50 dark:hover:bg-gray-800 ${selected === node.id ? 'bg-blue-50 dark:bg-blue-900/30' : ''}`}
      >
        <button
          type="button"
          aria-label={open ? `Collapse ${node.fullName}` : `Expand ${node.fullName}`}
          className={`rounded p-0.5 text-gray-500 ${children.length ? '' : 'invisible'}`}
          onClick={(e) => {
            e.stopPropagation();
            setOpen(!open);
          }}
        >
          {open ? <ChevronDown className="h-4 w-4" /> : <ChevronRight className="h-4 w-4" />}
        </button>
        <Badge node={node} />
        <div className="min-w-0 flex-1">
          <p className="truncate text-sm font-medium">{node.fullName}</p>
          <p className="truncate text-xs text-gray-500">{`${node.designation || '—'}${node.department?.name ? ` · ${node.department.name}` : ''}`}</p>
        </div>
        {children.length ? <span className="rounded-full bg-gray-100 px-2 text-xs text-gray-600 dark:bg-gray-800">{children.length}</span> : null}
      </div>
      {open && children.length ? (
        <ul role="group" className="border-l border-gray-200 pl-2 dark:border-gray-700" style={{ marginLeft: 20 }}>
          {children.map((c) => (
            <TreeRow key={c.node.id} item={c} depth={depth + 1} marks={marks} selected={selected} onSelect={onSelect} />
          ))}
        </ul>
      ) : null}
    </li>
  );
}

function Detail({ label, value }: { label: string; value: string | null | undefined }) {
  if (!value) return null;
  return (
    <div>
      <dt className="text-xs uppercase text-gray-500">{label}</dt>
      <dd className="text-sm">{value}</dd>
    </div>
  );
}

export default function OrgChartView() {
  const dispatch = useAppDispatch();
  const { nodes, loading } = useAppSelector((state) => state.admin.orgChart);
  const [query, setQuery] = useState('');
  const [selectedId, setSelectedId] = useState<string | null>(null);
  useEffect(() => {
    void dispatch(fetchOrgChart());
  }, [dispatch]);
  const tree = useMemo(() => buildOrgTree(nodes), [nodes]);
  const marks = useMemo(() => searchMarks(nodes, query), [nodes, query]);
  const selected = nodes.find((n) => n.id === selectedId) ?? null;
  const manager = selected?.reportsToId ? nodes.find((n) => n.id === selected.reportsToId) : undefined;
  const reports = selected ? nodes.filter((n) => n.reportsToId === selected.id) : [];
  return (
    <div className="space-y-4 p-6">
      <div>
        <h1 className="text-2xl font-semibold">Organization Chart</h1>
        <p className="text-sm text-gray-500">{`${nodes.length} ${nodes.length === 1 ? 'employee' : 'employees'} · reporting hierarchy`}</p>
      </div>
      <SearchInput placeholder="Search employee by name..." onSearch={setQuery} aria-label="Search employee by name" />
      <div className="grid gap-4 lg:grid-cols-3">
        <div className="rounded-xl border border-gray-200 bg-white p-4 lg:col-span-2 dark:border-gray-700 dark:bg-gray-900">
          {loading ? (
            <p className="text-sm text-gray-500">Loading…</p>
          ) : tree.length === 0 ? (
            <p className="text-sm text-gray-500">No reporting lines set yet. Add "Reports To" on an employee's HRMS Profile to build the chart.</p>
          ) : (
            <ul role="tree" aria-label="Organization chart">
              {tree.map((item) => (
                <TreeRow key={item.node.id} item={item} depth={0} marks={marks} selected={selectedId} onSelect={(n) => setSelectedId(n.id)} />
              ))}
            </ul>
          )}
        </div>
        <aside className="rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900" aria-label="Employee details">
          {selected ? (
            <div className="space-y-4">
              <div className="flex items-center gap-3">
                <Badge node={selected} large />
                <div>
                  <p className="font-semibold">{selected.fullName}</p>
                  <p className="text-sm text-gray-500">{selected.designation || '—'}</p>
                </div>
              </div>
              <dl className="space-y-2">
                <Detail label="Email" value={selected.email} />
                <Detail label="Employee ID" value={selected.employeeId} />
                <Detail label="Department" value={selected.department?.name} />
                <Detail label="Designation" value={selected.designation} />
                <Detail label="Reports To" value={manager?.fullName ?? '—'} />
                <Detail label="Joining Date" value={selected.joiningDate ? selected.joiningDate.slice(0, 10) : null} />
                <Detail label={`Direct Reports (${reports.length})`} value={reports.map((r) => r.fullName).join(', ') || '—'} />
              </dl>
            </div>
          ) : (
            <p className="text-sm text-gray-500">Select an employee to view details</p>
          )}
        </aside>
      </div>
    </div>
  );
}
