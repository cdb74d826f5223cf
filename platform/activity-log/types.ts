// An entry of the activity log as the service returns it.

export interface ActivityLogEntry {
  id: string;
  createdAt: string;
  action: string;
  entityType: string;
  entityId?: string | null;
  details?: {
    name?: unknown;
    title?: unknown;
    fullName?: unknown;
    email?: unknown;
    updates?: Record<string, unknown>;
    [field: string]: unknown;
  } | null;
  user?: { id?: string; fullName?: string; role?: string } | null;
  impersonatedBy?: { fullName?: string } | null;
  business?: { name?: string } | null;
}

/** The query of one load; empty texts and "all" are left out. */
export interface ActivityLogQuery {
  page: number;
  limit: number;
  search?: string;
  action?: string;
  entityType?: string;
  businessName?: string;
  from?: string;
  to?: string;
}
