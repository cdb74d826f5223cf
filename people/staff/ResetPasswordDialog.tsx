// "Reset Password": sets a new password for one staff member.

import { useState } from 'react';
import { ApiTransport } from '../../core/api';
import { toast } from '../../core/feedback';
import { PasswordInput } from '../../core/widgets';
import type { StaffMember } from './types';
import { Field, Modal, primaryButton, secondaryButton } from './ui';

export function ResetPasswordDialog({ member, onClose }: { member: StaffMember; onClose: () => void }) {
  const [password, setPassword] = useState('');
  const [saving, setSaving] = useState(false);
  const ready = password.length >= 8 && !saving;

  const save = async () => {
    if (!ready) return;
    setSaving(true);
    try {
      const response = await ApiTransport(`/admin/staff/${member.id}/reset-password`, { method: 'PATCH', body: JSON.stringify({ password }) });
      if (!response.ok) throw new Error('failed');
      toast.success(`Password reset for ${member.fullName}`);
      onClose();
    } catch {
      toast.error('Failed to reset password');
      setSaving(false);
    }
  };

  return (
    <Modal title="Reset Password" onClose={onClose} onSubmit={save} busy={saving}>
      <p className="text-sm text-gray-600 dark:text-gray-300">Set a new password for {member.fullName}.</p>
      <Field label="New Password *">
        {(id) => <PasswordInput id={id} placeholder="Min 8 characters" value={password} onChange={(e) => setPassword(e.target.value)} />}
      </Field>
      <div className="flex justify-end gap-2">
        <button type="button" className={secondaryButton} onClick={onClose} disabled={saving}>
          Cancel
        </button>
        <button type="submit" className={primaryButton} disabled={!ready}>
          {saving ? 'Saving...' : 'Reset Password'}
        </button>
      </div>
    </Modal>
  );
}
