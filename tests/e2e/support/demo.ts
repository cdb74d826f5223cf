// The accounts `talvora-server --seed-demo` creates: per primary dashboard
// kind a business with an owner, a cashier, a technician, a manager and a
// rider, each "<role>@<kind>.demo.talvora.test", and one platform operator.

import { service } from './env';

export type DemoRole = 'owner' | 'cashier' | 'technician' | 'manager' | 'rider';

/** The e-mail of a demo business's account; the kind as in `primaryDashboard` ("real_estate"). */
export function demoEmail(kind: string, role: DemoRole): string {
  return `${role}@${kind.replace(/_/g, '-')}.demo.talvora.test`;
}

export const demoOperatorEmail = 'operator@demo.talvora.test';

export function demoPassword(): string {
  return service.demoPassword;
}
