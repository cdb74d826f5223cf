// The "adminLeaveQuotas" DomainStore (admin.leaveQuotas): the business's
// leave types and their entitlement.

import { resourceOperations, resourceStore } from '../../core/store/resource';
import type { LeaveQuota } from './types';

export interface LeaveQuotaBody {
  title: string;
  totalDays: number;
}

const ops = resourceOperations<LeaveQuota, LeaveQuotaBody>(
  'leaveQuotas',
  'leave-quotas',
  {
    fetch: 'Failed to load leave quotas',
    create: 'Failed to create leave quota',
    update: 'Failed to update leave quota',
    delete: 'Failed to delete leave quota',
  },
  true,
);

export const fetchLeaveQuotas = ops.fetch;
export const createLeaveQuota = ops.create;
export const updateLeaveQuota = ops.update;
export const deleteLeaveQuota = ops.remove;

const slice = resourceStore<LeaveQuota>({
  name: 'adminLeaveQuotas',
  fetch: fetchLeaveQuotas,
  actions: [createLeaveQuota, updateLeaveQuota, deleteLeaveQuota],
});

export const leaveQuotasReducer = slice.reducer;
