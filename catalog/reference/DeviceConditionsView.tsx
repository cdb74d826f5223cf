// DeviceConditionsView ("/admin/device-conditions"): the condition options
// of products and repair tickets with a server-side search, the add/edit
// dialog and deletion; failures show the service's text when it sends one.

import { PermissionGuard } from '../../core/portals/guards';
import { changeBody, optional } from '../../core/store/resource';
import { ResourceList, type ResourceForm } from '../../core/widgets/ResourceList';
import {
  createDeviceCondition,
  deleteDeviceCondition,
  fetchDeviceConditions,
  updateDeviceCondition,
  type DeviceConditionBody,
  type DeviceConditionsState,
} from './device-conditions-store';
import type { DeviceConditionRecord } from './types';

type Root = { admin: { deviceConditions: DeviceConditionsState } };

const operations = { fetch: fetchDeviceConditions, create: createDeviceCondition, update: updateDeviceCondition, remove: deleteDeviceCondition };

const form: ResourceForm<DeviceConditionRecord, { name: string; description: string }, DeviceConditionBody> = {
  titles: ['Add Condition', 'Edit Condition'],
  confirms: ['Add Condition', 'Save Changes'],
  fields: [
    { key: 'name', label: 'Name *', placeholder: 'e.g. New, Used, Refurbished' },
    { key: 'description', label: 'Description', placeholder: 'Optional description' },
  ],
  initial: (editing) => ({ name: editing?.name ?? '', description: editing?.description ?? '' }),
  ready: (f) => f.name.trim() !== '',
  body: (f, editing) => changeBody({ name: f.name.trim(), description: optional(f.description) }, editing !== null),
};

const messages = {
  created: 'Condition added',
  updated: 'Condition updated',
  deleted: 'Condition deleted',
  createFailed: 'Failed to add condition',
  updateFailed: 'Failed to update condition',
  deleteFailed: 'Failed to delete condition',
  serviceText: true,
};

export default function DeviceConditionsView() {
  return (
    <PermissionGuard codes="manage_conditions">
      <ResourceList
        title="Device Conditions"
        subtitle="Manage condition options for products and repair tickets"
        addLabel="Add Condition"
        select={(s) => (s as unknown as Root).admin.deviceConditions}
        operations={operations}
        columns={() => [
          { key: 'name', header: 'Condition', cell: (c) => <span className="font-medium">{c.name}</span> },
          { key: 'description', header: 'Description', cell: (c) => c.description || '—' },
        ]}
        rowName={(c) => c.name}
        form={form}
        messages={messages}
        search={{ placeholder: 'Search conditions...', emptyText: 'No conditions match your search.' }}
        emptyText="No conditions yet. Add your first condition."
        deleteTitle="Delete Device Condition"
      />
    </PermissionGuard>
  );
}
