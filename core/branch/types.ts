// The location (main or branch) the user works in, the location records of
// "/admin/branches", and the per-branch figures of the consolidated view.

export interface ActiveBranch {
  id: string;
  name: string;
  isMain: boolean;
  isSuperAdmin?: boolean;
  /** Only with isSuperAdmin: JSON text of the business's permission list. */
  permissions?: string;
}

/** One location as "/admin/branches" lists it. */
export interface LocationRecord {
  id: string;
  name: string;
  phone?: string | null;
  /** The location or city text. */
  country?: string | null;
  businessType?: string | null;
  /** "Active", "Inactive", or a further status shown as it comes. */
  status?: string | null;
}

/** `data` of GET "/admin/branches". */
export interface LocationList {
  main: LocationRecord | null;
  branches: LocationRecord[];
}

/** One entry of `data` of GET "/admin/branches/consolidated". */
export interface BranchStats {
  id: string;
  name: string;
  email?: string | null;
  status?: string | null;
  revenue: number | string;
  orders: number | string;
  staff: number | string;
  products: number | string;
}
