// The business's staff for the HR pickers (GET /admin/staff), loaded by the
// view that needs it.

import { useEffect, useState } from 'react';
import { ApiTransport } from '../../core/api/transport';
import { readList } from '../../core/api/envelope';

export interface StaffOption {
  id: string;
  fullName: string;
  email: string;
  employeeType?: string | null;
}

export async function loadStaff(): Promise<StaffOption[]> {
  try {
    const response = await ApiTransport('/admin/staff');
    if (!response.ok) return [];
    return readList<Record<string, unknown>>(await response.json()).map((s) => ({
      id: String(s.id),
      fullName: String(s.fullName ?? s.name ?? ''),
      email: String(s.email ?? ''),
      employeeType: (s.employeeType as string | null | undefined) ?? null,
    }));
  } catch {
    return [];
  }
}

/** The staff list, reloaded whenever `reload` changes. */
export function useStaffList(reload: unknown = 0): StaffOption[] {
  const [staff, setStaff] = useState<StaffOption[]>([]);
  useEffect(() => {
    let live = true;
    void loadStaff().then((list) => live && setStaff(list));
    return () => {
      live = false;
    };
  }, [reload]);
  return staff;
}

export const staffLabel = (s: StaffOption) => `${s.fullName} — ${s.email}`;
