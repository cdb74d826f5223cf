// The "miscCharges" DomainStore (admin.miscCharges) and its operations.

import { crudOperations, referenceStore } from './crud';
import type { ChargeType, MiscChargeRecord } from './types';

export interface MiscChargeBody {
  name: string;
  amount: number;
  type: ChargeType;
  isActive: boolean;
  description?: string;
}

const ops = crudOperations<MiscChargeRecord, MiscChargeBody>('miscCharges', 'misc-charges', {
  fetch: 'Failed to load misc charges',
  create: 'Failed to create charge',
  update: 'Failed to update charge',
  delete: 'Failed to delete charge',
});

export const fetchMiscCharges = ops.fetch;
export const createMiscCharge = ops.create;
export const updateMiscCharge = ops.update;
export const deleteMiscCharge = ops.remove;

const slice = referenceStore<MiscChargeRecord>({
  name: 'miscCharges',
  fetch: fetchMiscCharges,
  actions: [createMiscCharge, updateMiscCharge, deleteMiscCharge],
});

export const miscChargesReducer = slice.reducer;
export type MiscChargesState = ReturnType<typeof miscChargesReducer>;
