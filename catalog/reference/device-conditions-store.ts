// The "deviceConditions" DomainStore (admin.deviceConditions) and its
// operations; changes reject with the service's text when it sends one.

import { resourceOperations, resourceStore } from '../../core/store/resource';
import type { DeviceConditionRecord } from './types';

export interface DeviceConditionBody {
  name: string;
  description?: string | null;
}

const ops = resourceOperations<DeviceConditionRecord, DeviceConditionBody>(
  'deviceConditions',
  'device-conditions',
  {
    fetch: 'Failed to load conditions',
    create: 'Failed to create condition',
    update: 'Failed to update condition',
    delete: 'Failed to delete condition',
  },
  true,
);

export const fetchDeviceConditions = ops.fetch;
export const createDeviceCondition = ops.create;
export const updateDeviceCondition = ops.update;
export const deleteDeviceCondition = ops.remove;

const slice = resourceStore<DeviceConditionRecord>({
  name: 'adminDeviceConditions',
  fetch: fetchDeviceConditions,
  actions: [createDeviceCondition, updateDeviceCondition, deleteDeviceCondition],
});

export const deviceConditionsReducer = slice.reducer;
export type DeviceConditionsState = ReturnType<typeof deviceConditionsReducer>;
