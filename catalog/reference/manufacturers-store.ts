// The "manufacturers" DomainStore (admin.manufacturers): the manufacturers
// and the device models of the one selected.

import { asList, createOperation } from '../../core/store/operation';
import { addAction, addLoad } from '../../core/store/list-store';
import { resourceOperations, resourceStore } from '../../core/store/resource';
import type { DeviceModelRecord, ManufacturerRecord } from './types';

export interface ManufacturerBody {
  name: string;
  phone?: string | null;
}

export interface DeviceBody {
  name: string;
  model?: string | null;
  deviceType?: string | null;
}

const ops = resourceOperations<ManufacturerRecord, ManufacturerBody>('manufacturers', 'manufacturers', {
  fetch: 'Failed to load manufacturers',
  create: 'Failed to create manufacturer',
  update: 'Failed to update manufacturer',
  delete: 'Failed to delete manufacturer',
});

export const fetchManufacturers = ops.fetch;
export const createManufacturer = ops.create;
export const updateManufacturer = ops.update;
export const deleteManufacturer = ops.remove;

export const fetchDevices = createOperation<DeviceModelRecord[], string>({
  name: 'admin/manufacturers/fetchDevices',
  path: (id) => `/admin/manufacturers/${id}/devices`,
  failure: 'Failed to load devices',
  result: asList<DeviceModelRecord>(),
});

export const createDevice = createOperation<unknown, { mfrId: string } & DeviceBody>({
  name: 'admin/manufacturers/createDevice',
  method: 'POST',
  path: ({ mfrId }) => `/admin/manufacturers/${mfrId}/devices`,
  body: ({ mfrId: _mfrId, ...fields }) => fields,
  failure: 'Failed to create device',
  result: (body) => body,
});

export const updateDevice = createOperation<unknown, { id: string; body: DeviceBody }>({
  name: 'admin/manufacturers/updateDevice',
  method: 'PATCH',
  path: ({ id }) => `/admin/manufacturers/devices/${id}`,
  body: ({ body }) => body,
  failure: 'Failed to update device',
  result: (body) => body,
});

export const deleteDevice = createOperation<string, string>({
  name: 'admin/manufacturers/deleteDevice',
  method: 'DELETE',
  path: (id) => `/admin/manufacturers/devices/${id}`,
  failure: 'Failed to delete device',
  result: (_body, id) => id,
});

interface DevicesPart {
  devices: DeviceModelRecord[];
  devicesLoading: boolean;
}

const slice = resourceStore<ManufacturerRecord, DevicesPart, { clearDevices: (state: DevicesPart) => void }>({
  name: 'manufacturers',
  fetch: fetchManufacturers,
  actions: [createManufacturer, updateManufacturer, deleteManufacturer],
  extra: { devices: [], devicesLoading: false },
  reducers: {
    clearDevices: (state) => {
      state.devices = [];
    },
  },
  extraReducers: (builder) => {
    addLoad(builder, fetchDevices, (state, devices: DeviceModelRecord[]) => {
      state.devices = devices;
    }, { flag: 'devicesLoading' });
    for (const action of [createDevice, updateDevice, deleteDevice]) addAction(builder, action);
  },
});

export const { clearDevices } = slice.actions;
export const manufacturersReducer = slice.reducer;
export type ManufacturersState = ReturnType<typeof manufacturersReducer>;
