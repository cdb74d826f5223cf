// The "HRMS" tab of the business settings view: one card per HR setting, in
// order, each shown to the users its rule admits. A domain adds its card by
// adding one line to HrmsCards.

import type { ComponentType } from 'react';
import { permits } from '../../core/portals/permission-codes';
import { useAppSelector } from '../../core/store/hooks';
import { FingerprintDevicesCard } from '../attendance/FingerprintDevicesCard';
import { AttendancePolicyCard } from '../attendance/AttendancePolicyCard';
import { LeaveQuotasCard } from '../leave/LeaveQuotasCard';
import { ClaimCategoriesCard } from '../hr-records/ClaimCategoriesView';
import { DocumentCategoriesCard } from '../directory/DocumentCategoriesCard';

export interface HrmsCardEntry {
  key: string;
  /** Whether a user with these permission codes sees the card (empty list: every code). */
  shows: (codes: readonly string[]) => boolean;
  Card: ComponentType;
}

export const HrmsCards: readonly HrmsCardEntry[] = [
  { key: 'fingerprint-devices', shows: (codes) => permits(codes, 'device_attendance'), Card: FingerprintDevicesCard },
  { key: 'attendance-policy', shows: (codes) => permits(codes, 'manage_payroll'), Card: AttendancePolicyCard },
  { key: 'claim-categories', shows: (codes) => permits(codes, 'manage_claims'), Card: ClaimCategoriesCard },
  { key: 'leave-quotas', shows: () => true, Card: LeaveQuotasCard },
  { key: 'document-categories', shows: (codes) => permits(codes, 'manage_documents'), Card: DocumentCategoriesCard },
];

export function HrmsSettingsTab() {
  const codes = useAppSelector((state) => state.auth.user?.permissionCodes) ?? [];
  return (
    <div className="space-y-6">
      {HrmsCards.filter((entry) => entry.shows(codes)).map(({ key, Card }) => (
        <Card key={key} />
      ))}
    </div>
  );
}
