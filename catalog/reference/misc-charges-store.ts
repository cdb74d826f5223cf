// The "miscCharges" DomainStore (admin.miscCharges) and its operations.

import { resourceOperations, resourceStore } from '../../core/store/resource';
import type { ChargeType, MiscChargeRecord } from './types';

export interface MiscChargeBody {
  name: string;
  amount: number;
  type: ChargeType;
  isActive: boolean;
  description?: string | null;
}

const ops = resourceOperations<MiscChargeRecord, MiscChargeBody>('miscCharges', 'misc-charges', {
  fetch: 'Failed to load misc charges',
  create: 'Failed to create charge',
  update: 'Failed to update charge',
  delete: 'Failed to delete charge',
});

export const fetchMiscCharges = ops.fetch;
export const createMiscCharge = ops.create;
export const updateMiscCharge = ops.update;
export const deleteMiscCharge = ops.remove;

const slice = resourceStore<MiscChargeRecord>({
  name: 'miscCharges',
  fetch: fetchMiscCharges,
  actions: [createMiscCharge, updateMiscCharge, deleteMiscCharge],
});

export const miscChargesReducer = slice.reducer;
export type MiscChargesState = ReturnType<typeof miscChargesReducer>;
