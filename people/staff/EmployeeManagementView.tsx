// EmployeeManagementView (/admin/staff): the business's staff accounts with
// search, role filter and paging in memory, bulk deletion, and the dialogs
// that add and edit an account, keep its HR profile and reset its password.

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { MoreVertical, Plus, Shield } from 'lucide-react';
import { ApiTransport, readList, readRecord } from '../../core/api';
import { toast } from '../../core/feedback';
import { AccessDeniedPanel } from '../../core/portals/guards';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { badgeClass, DataTable, DeleteDialog, SearchInput, TablePagination, type DataTableColumn } from '../../core/widgets';
import { filterClass } from '../../core/widgets/ListPage';
import { badgeName, filterStaff, pageCount, pageOf, plural, staffGates } from './access';
import { EmployeeDialog } from './EmployeeDialog';
import { HrmsProfileDialog } from './HrmsProfileDialog';
import { ResetPasswordDialog } from './ResetPasswordDialog';
import { deleteStaff, fetchCustomRoles, fetchStaff } from './staff-store';
import type { BranchChoice, Department, StaffMember } from './types';
import { primaryButton } from './ui';

type Dialog =
  | { kind: 'add' }
  | { kind: 'edit'; member: StaffMember }
  | { kind: 'hrms'; member: StaffMember }
  | { kind: 'reset'; member: StaffMember }
  | { kind: 'delete'; member: StaffMember }
  | { kind: 'bulk' }
  | null;

function RowMenu({ member, open }: { member: StaffMember; open: (dialog: Dialog) => void }) {
  const [shown, setShown] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!shown) return;
    const close = (event: MouseEvent) => {
      if (!box.current?.contains(event.target as Node)) setShown(false);
    };
    document.addEventListener('mousedown', close);
    return () => document.removeEventListener('mousedown', close);
  }, [shown]);
  const item = (label: string, dialog: Dialog, danger = false) => (
    <button
      type="button"
      role="menuitem"
      onClick={() => {
        setShown(false);
        open(dialog);
      }}
      className={`block w-full px-3 py-2 text-left text-sm hover:bg-gray-100 dark:hover:bg-gray-800 ${danger ? 'text-red-600' : ''}`}
    >
      {label}
    </button>
  );
  return (
    <div className="relative" ref={box}>
      <button type="button" aria-label={`Actions for ${member.fullName}`} aria-haspopup="menu" onClick={() => setShown((s) => !s)} className="rounded p-1 hover:bg-gray-100 dark:hover:bg-gray-800">
        <MoreVertical aria-hidden className="h-4 w-4" />
      </button>
      {shown && (
        <div role="menu" className="absolute right-0 z-20 mt-1 w-44 rounded-md border border-gray-200 bg-white py-1 shadow-lg dark:border-gray-700 dark:bg-gray-900">
          {item('Edit', { kind: 'edit', member })}
          {item('Manage HRMS', { kind: 'hrms', member })}
          {item('Reset Password', { kind: 'reset', member })}
          <div role="separator" className="my-1 border-t border-gray-200 dark:border-gray-700" />
          {item('Delete', { kind: 'delete', member }, true)}
        </div>
      )}
    </div>
  );
}

export default function EmployeeManagementView() {
  const dispatch = useAppDispatch();
  const user = useAppSelector((state) => state.auth.user);
  const { items, customRoles, loading, actionLoading } = useAppSelector((state) => state.admin.staff);
  const gates = staffGates(user);
  const isOwner = user?.role === 'admin';

  const [search, setSearch] = useState('');
  const [roleFilter, setRoleFilter] = useState('all');
  const [page, setPage] = useState(1);
  const [pageSize, setPageSize] = useState(20);
  const [selected, setSelected] = useState<string[]>([]);
  const [dialog, setDialog] = useState<Dialog>(null);
  const [bulkDeleting, setBulkDeleting] = useState(false);
  const [departments, setDepartments] = useState<Department[]>([]);
  const [branches, setBranches] = useState<BranchChoice[] | null>(null);

  const reload = useCallback(() => void dispatch(fetchStaff()), [dispatch]);

  useEffect(() => {
    if (!gates.manageStaff) return;
    void dispatch(fetchStaff());
    void dispatch(fetchCustomRoles());
    void ApiTransport('/admin/departments')
      .then(async (response) => (response.ok ? readList<Department>(await response.json()) : []))
      .then((list) => setDepartments(list.map((d) => ({ id: String(d.id), name: d.name }))))
      .catch(() => undefined);
    if (isOwner) {
      void ApiTransport('/admin/branches')
        .then(async (response) => (response.ok ? readRecord<{ branches?: BranchChoice[] }>(await response.json()) : undefined))
        .then((data) => {
          if (data && Array.isArray(data.branches)) setBranches(data.branches.map((b) => ({ id: String(b.id), name: b.name })));
        })
        .catch(() => undefined);
    }
  }, [dispatch, gates.manageStaff, isOwner]);

  const filtered = useMemo(() => filterStaff(items, search, roleFilter), [items, search, roleFilter]);
  const pages = pageCount(filtered.length, pageSize);
  const current = Math.min(page, Math.max(1, pages));
  const rows = pageOf(filtered, current, pageSize);
  const roleName = (id: string | null | undefined) => customRoles.find((r) => r.id === id)?.name;

  if (!gates.manageStaff) return <AccessDeniedPanel />;

  const addDepartment = (department: Department) => setDepartments((list) => [...list, department]);

  const removeOne = async (member: StaffMember) => {
    const outcome = await dispatch(deleteStaff(member.id));
    if (deleteStaff.fulfilled.match(outcome)) {
      toast.success('Employee removed');
      setSelected((keys) => keys.filter((k) => k !== member.id));
      setDialog(null);
      reload();
    } else {
      toast.error(outcome.payload ?? 'Failed to remove employee');
    }
  };

  const removeSelected = async () => {
    setBulkDeleting(true);
    try {
      const response = await ApiTransport('/admin/staff/bulk', { method: 'DELETE', body: JSON.stringify({ ids: selected }) });
      if (!response.ok) throw new Error('failed');
      toast.success(`${plural(selected.length, 'employee')} deleted`);
      setSelected([]);
      setDialog(null);
      reload();
    } catch {
      toast.error('Bulk delete failed');
    }
    setBulkDeleting(false);
  };

  const columns: DataTableColumn<StaffMember>[] = [
    {
      key: 'name',
      header: 'Name',
      cell: (m) => (
        <div>
          <p className="font-semibold">{m.fullName}</p>
          {m.employeeId && <p className="font-mono text-xs text-blue-600">{m.employeeId}</p>}
        </div>
      ),
    },
    { key: 'email', header: 'Email', cell: (m) => m.email },
    {
      key: 'role',
      header: 'Role',
      cell: (m) => {
        const name = roleName(m.customRoleId);
        return name ? (
          <span className="inline-flex items-center gap-1 text-sm">
            <Shield aria-hidden className="h-3.5 w-3.5 text-blue-600" />
            {name}
          </span>
        ) : (
          <span className={badgeClass('gray')}>Employee</span>
        );
      },
    },
    {
      key: 'permissions',
      header: 'Permissions',
      cell: (m) => {
        const codes = m.permissionCodes ?? [];
        if (codes.length === 0) return <span className="text-gray-400">None</span>;
        return (
          <div className="flex flex-wrap gap-1">
            {codes.slice(0, 3).map((code) => (
              <span key={code} className={badgeClass('blue')}>
                {badgeName(code)}
              </span>
            ))}
            {codes.length > 3 && <span className="text-xs text-gray-500">+{codes.length - 3}</span>}
          </div>
        );
      },
    },
    {
      key: 'status',
      header: 'Status',
      nowrap: true,
      cell: (m) =>
        m.isActive ? (
          <span className={`${badgeClass('green')} font-medium`}>Active</span>
        ) : (
          <span className={`${badgeClass('gray')} font-medium`}>Inactive</span>
        ),
    },
    { key: 'actions', header: 'Actions', pinned: true, cell: (m) => <RowMenu member={m} open={setDialog} /> },
  ];

  return (
    <div className="space-y-6 p-6">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="text-2xl font-bold">Employee Management</h1>
          <p className="text-sm text-gray-500 dark:text-gray-400">Manage your team members and their roles</p>
        </div>
        <button type="button" className={`${primaryButton} inline-flex items-center gap-2`} onClick={() => setDialog({ kind: 'add' })}>
          <Plus aria-hidden className="h-4 w-4" />
          Add Employee
        </button>
      </div>

      <div className="flex flex-wrap gap-3">
        <SearchInput
          className="min-w-64 flex-1"
          placeholder="Search by name or email..."
          onSearch={(text) => {
            setSearch(text);
            setPage(1);
          }}
        />
        <select
          aria-label="Filter by role"
          className={`${filterClass} w-56`}
          value={roleFilter}
          onChange={(e) => {
            setRoleFilter(e.target.value);
            setPage(1);
          }}
        >
          <option value="all">All Roles</option>
          {customRoles.map((r) => (
            <option key={r.id} value={r.id}>
              {r.name}
            </option>
          ))}
        </select>
      </div>

      <DataTable
        columns={columns}
        rows={rows}
        rowKey={(m) => m.id}
        loading={loading}
        emptyText="No employees found."
        selection={{
          selectedKeys: selected,
          onChange: setSelected,
          renderBulkActions: (keys) => (
            <button type="button" disabled={bulkDeleting} onClick={() => setDialog({ kind: 'bulk' })} className="rounded-md bg-red-600 px-3 py-1 text-sm font-medium text-white hover:bg-red-700 disabled:opacity-50">
              {bulkDeleting ? 'Deleting...' : `Delete ${keys.length}`}
            </button>
          ),
        }}
      />
      <TablePagination
        page={current}
        totalPages={pages}
        onPageChange={setPage}
        pageSize={pageSize}
        onPageSizeChange={(size) => {
          setPageSize(size);
          setPage(1);
        }}
      />

      {(dialog?.kind === 'add' || dialog?.kind === 'edit') && (
        <EmployeeDialog
          mode={dialog.kind}
          member={dialog.kind === 'edit' ? dialog.member : undefined}
          roles={customRoles}
          departments={departments}
          branches={branches}
          gates={gates}
          onDepartmentAdded={addDepartment}
          onClose={() => setDialog(null)}
          onSaved={() => {
            setDialog(null);
            reload();
          }}
        />
      )}
      {dialog?.kind === 'hrms' && (
        <HrmsProfileDialog member={dialog.member} staff={items} departments={departments} gates={gates} onDepartmentAdded={addDepartment} onClose={() => setDialog(null)} />
      )}
      {dialog?.kind === 'reset' && <ResetPasswordDialog member={dialog.member} onClose={() => setDialog(null)} />}
      <DeleteDialog
        open={dialog?.kind === 'delete'}
        onOpenChange={(open) => !open && setDialog(null)}
        title="Delete Employee"
        description={dialog?.kind === 'delete' ? `Are you sure you want to remove ${dialog.member.fullName}? This action cannot be undone.` : ''}
        loading={actionLoading}
        onConfirm={() => dialog?.kind === 'delete' && void removeOne(dialog.member)}
      />
      <DeleteDialog
        open={dialog?.kind === 'bulk'}
        onOpenChange={(open) => !open && setDialog(null)}
        title="Delete Employees"
        description={`This will permanently remove ${plural(selected.length, 'employee')}. This action cannot be undone.`}
        confirmLabel="Delete All"
        loading={bulkDeleting}
        onConfirm={() => void removeSelected()}
      />
    </div>
  );
}
