// The location (main or branch) the user works in.

export interface ActiveBranch {
  id: string;
  name: string;
  isMain: boolean;
  isSuperAdmin?: boolean;
  /** Only with isSuperAdmin: JSON text of the business's permission list. */
  permissions?: string;
}
