// The DomainStore "projectClients": the client records projects are run
// for. Changes reject with the service's message when it sends one.

import { resourceOperations, resourceStore } from '../../core/store/resource';

export interface ProjectClient {
  id: string;
  name: string;
  company?: string | null;
  contactPerson?: string | null;
  phone?: string | null;
  email?: string | null;
  notes?: string | null;
}

export interface ProjectClientBody {
  name: string;
  contactPerson?: string;
  email?: string;
  phone?: string;
  company?: string;
  notes?: string;
}

export const projectClientOperations = resourceOperations<ProjectClient, ProjectClientBody>(
  'projectClients',
  'project-clients',
  { fetch: 'Failed to load', create: 'Failed to create', update: 'Failed to update', delete: 'Failed to delete' },
  true,
);

const slice = resourceStore<ProjectClient>({
  name: 'projectClients',
  fetch: projectClientOperations.fetch,
  actions: [projectClientOperations.create, projectClientOperations.update, projectClientOperations.remove],
  extra: { loading: true },
});
export const projectClientsReducer = slice.reducer;

/** A create or update body: blank optional fields are left out. */
export function clientBody(draft: ProjectClientBody): ProjectClientBody {
  const out: ProjectClientBody = { name: draft.name.trim() };
  for (const key of ['contactPerson', 'email', 'phone', 'company', 'notes'] as const) {
    const value = draft[key]?.trim();
    if (value) out[key] = value;
  }
  return out;
}

/** An update body: changed fields as typed, and null for a field that was set and is now blank, so it clears. */
export function clientUpdateBody(draft: ProjectClientBody, original: ProjectClient): Partial<ProjectClientBody> {
  const out: Record<string, string | null> = { ...clientBody(draft) };
  for (const key of ['contactPerson', 'email', 'phone', 'company', 'notes'] as const)
    if (!(key in out) && original[key]?.trim()) out[key] = null;
  return out as Partial<ProjectClientBody>;
}
