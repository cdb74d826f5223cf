// What the service's route tables ask of a caller for the reads and changes
// that views offer without a route guard of their own (home cards, settings
// saves), and the check the service's router applies to them: the user holds
// one of the codes (an empty list is unrestricted only for owners and
// operators) and the business's codes are empty or hold one of the features.

export interface ServiceAccessRule {
  /** Method and path under "/api/v1" that the rule stands for. */
  endpoint: string;
  codes: readonly string[];
  features?: readonly string[];
}

export const ServiceAccess = {
  readOrders: { endpoint: 'GET /admin/orders', codes: ['view_orders', 'pos_sales'] },
  readProducts: {
    endpoint: 'GET /admin/products',
    codes: ['manage_products', 'view_products', 'pos_sales', 'create_tickets', 'update_tickets', 'view_orders'],
  },
  readTickets: { endpoint: 'GET /admin/tickets', codes: ['create_tickets', 'update_tickets'], features: ['create_tickets'] },
  bookTickets: { endpoint: 'POST /admin/tickets', codes: ['create_tickets'], features: ['create_tickets'] },
  sell: { endpoint: 'POST /admin/pos/checkout', codes: ['pos_sales'] },
  changeSettings: { endpoint: 'PATCH /admin/settings', codes: ['system_settings', 'manage_businesses'] },
  changeProfile: { endpoint: 'PATCH /admin/settings/profile', codes: ['system_settings', 'manage_businesses'] },
} as const satisfies Record<string, ServiceAccessRule>;

export interface AccessUser {
  role?: string | null;
  permissionCodes?: readonly string[] | null;
  businessPermissionCodes?: readonly string[] | null;
}

const UnrestrictedWhenEmpty = ['admin', 'super-admin', 'support-staff'];

/** True when the service lets `user` through `rule`. */
export function serviceAllows(user: AccessUser | null | undefined, rule: ServiceAccessRule): boolean {
  if (!user) return false;
  const codes = user.permissionCodes ?? [];
  const role = (user.role ?? '').replaceAll('_', '-');
  const holdsCode =
    rule.codes.length === 0 || rule.codes.some((code) => codes.includes(code)) || (codes.length === 0 && UnrestrictedWhenEmpty.includes(role));
  if (!holdsCode) return false;
  const features = user.businessPermissionCodes ?? [];
  return !rule.features || features.length === 0 || rule.features.some((code) => features.includes(code));
}
