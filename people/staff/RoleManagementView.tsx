// RoleManagementView (/admin/roles): the business's custom roles as cards,
// with the editor that creates and changes them and the delete confirmation.

import { useEffect, useMemo, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { ArrowLeft, Pencil, Plus, Shield, Trash2 } from 'lucide-react';
import { toast } from '../../core/feedback';
import { AccessDeniedPanel } from '../../core/portals/guards';
import { permissionName } from '../../core/portals/permission-codes';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DeleteDialog } from '../../core/widgets';
import { offeredCatalogue, staffGates } from './access';
import { RoleEditorDialog } from './RoleEditorDialog';
import { deleteRole, fetchRoles } from './roles-store';
import type { CustomRole } from './types';
import { primaryButton } from './ui';

type Editing = { role?: CustomRole } | null;

export default function RoleManagementView() {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const user = useAppSelector((state) => state.auth.user);
  const { roles, loading, actionLoading } = useAppSelector((state) => state.admin.roles);
  const allowed = staffGates(user).manageStaff;
  const offered = useMemo(() => offeredCatalogue(user), [user]);
  const [editing, setEditing] = useState<Editing>(null);
  const [deleting, setDeleting] = useState<CustomRole | null>(null);

  useEffect(() => {
    if (allowed) void dispatch(fetchRoles());
  }, [dispatch, allowed]);

  if (!allowed) return <AccessDeniedPanel />;

  const remove = async (role: CustomRole) => {
    const outcome = await dispatch(deleteRole(role.id));
    if (deleteRole.fulfilled.match(outcome)) {
      toast.success('Role deleted');
      setDeleting(null);
      void dispatch(fetchRoles());
    } else {
      toast.error('Failed to delete role');
    }
  };

  const saved = () => {
    toast.success(editing?.role ? 'Role updated' : 'Role created');
    setEditing(null);
    void dispatch(fetchRoles());
  };

  return (
    <div className="space-y-6 p-6">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div className="flex items-start gap-3">
          <button type="button" aria-label="Back" onClick={() => navigate(-1)} className="rounded p-2 hover:bg-gray-100 dark:hover:bg-gray-800">
            <ArrowLeft aria-hidden className="h-4 w-4" />
          </button>
          <div>
            <h1 className="text-2xl font-bold">Role Management</h1>
            <p className="text-sm text-gray-500 dark:text-gray-400">Create custom roles with specific permissions for your staff</p>
          </div>
        </div>
        <button type="button" className={`${primaryButton} inline-flex items-center gap-2`} onClick={() => setEditing({})}>
          <Plus aria-hidden className="h-4 w-4" />
          Create Role
        </button>
      </div>

      {loading ? (
        <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-3">
          {Array.from({ length: 6 }, (_, i) => (
            <div key={i} data-testid="role-placeholder" className="h-36 animate-pulse rounded-xl bg-gray-100 dark:bg-gray-800" />
          ))}
        </div>
      ) : roles.length === 0 ? (
        <div className="rounded-xl border border-dashed border-gray-300 p-10 text-center dark:border-gray-700">
          <Shield aria-hidden className="mx-auto h-10 w-10 text-gray-400" />
          <h2 className="mt-3 font-semibold">No custom roles yet</h2>
          <p className="text-sm text-gray-500">Create a role to assign to your staff members</p>
          <button type="button" className={`${primaryButton} mt-4`} onClick={() => setEditing({})}>
            Create First Role
          </button>
        </div>
      ) : (
        <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-3">
          {roles.map((role) => {
            const codes = role.permissionCodes ?? [];
            return (
              <article key={role.id} aria-label={role.name} className="space-y-3 rounded-xl border border-gray-200 bg-white p-5 dark:border-gray-700 dark:bg-gray-900">
                <div className="flex items-start justify-between gap-2">
                  <div>
                    <h2 className="font-semibold">{role.name}</h2>
                    {role.description && <p className="text-sm text-gray-500">{role.description}</p>}
                  </div>
                  <div className="flex gap-1">
                    <button type="button" aria-label={`Edit ${role.name}`} onClick={() => setEditing({ role })} className="rounded p-1.5 hover:bg-gray-100 dark:hover:bg-gray-800">
                      <Pencil aria-hidden className="h-4 w-4" />
                    </button>
                    <button type="button" aria-label={`Delete ${role.name}`} onClick={() => setDeleting(role)} className="rounded p-1.5 text-red-600 hover:bg-red-50 dark:hover:bg-red-950">
                      <Trash2 aria-hidden className="h-4 w-4" />
                    </button>
                  </div>
                </div>
                <p className="text-xs text-gray-500">{`${codes.length} permission${codes.length === 1 ? '' : 's'}`}</p>
                {codes.length === 0 ? (
                  <p className="text-sm text-gray-400">No permissions assigned</p>
                ) : (
                  <div className="flex flex-wrap gap-1">
                    {codes.slice(0, 3).map((code) => (
                      <span key={code} className="rounded bg-blue-50 px-2 py-0.5 text-xs text-blue-700 dark:bg-blue-950 dark:text-blue-200">
                        {permissionName(code)}
                      </span>
                    ))}
                    {codes.length > 3 && <span className="text-xs text-gray-500">{`+${codes.length - 3} more`}</span>}
                  </div>
                )}
              </article>
            );
          })}
        </div>
      )}

      {editing && <RoleEditorDialog role={editing.role} offered={offered} onClose={() => setEditing(null)} onSaved={saved} />}
      <DeleteDialog
        open={deleting !== null}
        onOpenChange={(open) => !open && setDeleting(null)}
        title="Delete Role"
        description={deleting ? `Are you sure you want to delete "${deleting.name}"? Staff assigned to this role will keep their current permissions.` : ''}
        loading={actionLoading}
        onConfirm={() => deleting && void remove(deleting)}
      />
    </div>
  );
}
