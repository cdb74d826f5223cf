// The "Fingerprint Devices" card of the HRMS settings tab: a shortcut to the
// devices view.

import { Link } from 'react-router-dom';
import { Fingerprint } from 'lucide-react';
import { outlineButton } from '../../core/widgets/Modal';
import { HrmsCard } from '../settings/HrmsCard';

export function FingerprintDevicesCard() {
  return (
    <HrmsCard
      title="Fingerprint Devices"
      caption="Connect machines, sync attendance logs, and map staff to device user IDs"
      action={
        <Link to="/admin/fingerprint-devices" className={outlineButton}>
          <Fingerprint className="h-4 w-4" />
          {'Manage '}
        </Link>
      }
    />
  );
}
