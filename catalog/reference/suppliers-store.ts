// The "suppliers" DomainStore (admin.suppliers) and its operations.

import { resourceOperations, resourceStore } from '../../core/store/resource';
import type { SupplierRecord } from './types';

export type SupplierBody = Partial<Omit<SupplierRecord, 'id' | 'name'>> & { name: string };


const ops = resourceOperations<SupplierRecord, SupplierBody>('suppliers', 'suppliers', {
  fetch: 'Failed to load suppliers',
  create: 'Failed to create supplier',
  update: 'Failed to update supplier',
  delete: 'Failed to delete supplier',
});

export const fetchSuppliers = ops.fetch;
export const createSupplier = ops.create;
export const updateSupplier = ops.update;
export const deleteSupplier = ops.remove;

const slice = resourceStore<SupplierRecord>({
  name: 'suppliers',
  fetch: fetchSuppliers,
  actions: [createSupplier, updateSupplier, deleteSupplier],
});

export const suppliersReducer = slice.reducer;
export type SuppliersState = ReturnType<typeof suppliersReducer>;
