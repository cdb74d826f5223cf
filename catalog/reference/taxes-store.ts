// The "taxes" DomainStore (admin.taxes) and its operations.

import { resourceOperations, resourceStore } from '../../core/store/resource';
import type { TaxRecord } from './types';

export interface TaxBody {
  name: string;
  percentage: number;
  isActive: boolean;
}

const ops = resourceOperations<TaxRecord, TaxBody>('taxes', 'taxes', {
  fetch: 'Failed to load taxes',
  create: 'Failed to create tax',
  update: 'Failed to update tax',
  delete: 'Failed to delete tax',
});

export const fetchTaxes = ops.fetch;
export const createTax = ops.create;
export const updateTax = ops.update;
export const deleteTax = ops.remove;

const slice = resourceStore<TaxRecord>({ name: 'taxes', fetch: fetchTaxes, actions: [createTax, updateTax, deleteTax] });

export const taxesReducer = slice.reducer;
export type TaxesState = ReturnType<typeof taxesReducer>;
