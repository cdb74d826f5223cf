// ProfileView ("profile" under each portal): the user's own record with photo
// upload, editing, the sign-in code switch, the referral card for owners and
// the password change (hidden while a branch other than the main one is active).

import { useEffect, useRef, useState, type ChangeEvent, type FormEvent, type ReactNode } from 'react';
import { Camera, Copy } from 'lucide-react';
import { toast } from '../../feedback/toast';
import { useAppDispatch, useAppSelector } from '../../store/hooks';
import { PasswordInput } from '../../widgets/PasswordInput';
import { PhoneInput, isPhoneValid } from '../../widgets/PhoneInput';
import { changePassword, fetchProfile, fetchReferral, updateProfile, uploadProfileImg, type ProfileChanges } from '../profile-store';
import type { ProfileRecord, ReferralStats } from '../types';
import { uploadedImageSource } from '../../api/uploads';

export const MAX_PHOTO_BYTES = 5 * 1024 * 1024;
const PHOTO_TYPES = ['image/jpeg', 'image/png', 'image/webp'];

const cardClass = 'rounded-xl border border-gray-200 bg-white p-6 shadow-sm dark:border-gray-700 dark:bg-gray-900';
const fieldClass =
  'w-full rounded-md border border-gray-300 bg-white px-3 py-2 text-sm text-gray-900 outline-none focus:border-blue-500 focus:ring-1 focus:ring-blue-500 dark:border-gray-600 dark:bg-gray-800 dark:text-gray-100';
const buttonClass = 'rounded-lg bg-blue-600 px-4 py-2 text-sm font-medium text-white hover:bg-blue-700 disabled:cursor-not-allowed disabled:opacity-60';
const quietButtonClass =
  'rounded-lg border border-gray-300 px-4 py-2 text-sm font-medium text-gray-700 hover:bg-gray-50 dark:border-gray-600 dark:text-gray-200 dark:hover:bg-gray-800';

/** First letters of the first two words of the name, in upper case. */
export function initials(name: string | undefined): string {
  return (name ?? '')
    .trim()
    .split(/\s+/)
    .slice(0, 2)
    .map((word) => word.charAt(0))
    .join('')
    .toUpperCase();
}

export function roleBadge(role: string | undefined): string {
  if (role === 'super-admin') return 'Platform Admin';
  if (role === 'admin') return 'Business Admin';
  return 'Staff';
}

function shown(value: string | null | undefined): string {
  return value ? value : '—';
}

function Item({ label, value }: { label: string; value: string | null | undefined }) {
  return (
    <div>
      <dt className="text-xs font-medium uppercase text-gray-500 dark:text-gray-400">{label}</dt>
      <dd className="mt-1 text-sm text-gray-900 dark:text-gray-100">{shown(value)}</dd>
    </div>
  );
}

function Card({ title, line, children }: { title: string; line?: string; children: ReactNode }) {
  return (
    <section className={cardClass}>
      <h2 className="text-lg font-semibold text-gray-900 dark:text-gray-100">{title}</h2>
      {line ? <p className="text-sm text-gray-500 dark:text-gray-400">{line}</p> : null}
      <div className="mt-4">{children}</div>
    </section>
  );
}

function PhotoHeader({ profile, role }: { profile: ProfileRecord; role: string | undefined }) {
  const dispatch = useAppDispatch();
  const uploading = useAppSelector((state) => state.profile.uploadingImg);
  const [preview, setPreview] = useState<string | null>(null);
  const picker = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (!preview) return undefined;
    return () => URL.revokeObjectURL(preview);
  }, [preview]);

  const pick = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = '';
    if (!file) return;
    if (!PHOTO_TYPES.includes(file.type)) return;
    if (file.size > MAX_PHOTO_BYTES) {
      toast.error('Image must be under 5 MB');
      return;
    }
    setPreview(typeof URL.createObjectURL === 'function' ? URL.createObjectURL(file) : null);
    const outcome = await dispatch(uploadProfileImg(file));
    if (uploadProfileImg.fulfilled.match(outcome)) {
      toast.success('Profile photo updated');
    } else {
      setPreview(null);
      toast.error(outcome.payload || 'Failed to upload photo');
    }
  };

  const photo = preview ?? uploadedImageSource(profile.profileImg);
  return (
    <section className={`${cardClass} flex items-center gap-5`}>
      <div className="relative">
        {photo ? (
          <img src={photo} alt="Profile photo" className="h-20 w-20 rounded-full object-cover" />
        ) : (
          <div className="flex h-20 w-20 items-center justify-center rounded-full bg-blue-600 text-2xl font-semibold text-white" aria-label="Initials">
            {initials(profile.name)}
          </div>
        )}
        <button
          type="button"
          aria-label="Change photo"
          onClick={() => picker.current?.click()}
          disabled={uploading}
          className="absolute -bottom-1 -right-1 rounded-full bg-white p-1.5 shadow ring-1 ring-gray-200 dark:bg-gray-800 dark:ring-gray-600"
        >
          <Camera className="h-4 w-4 text-gray-700 dark:text-gray-200" aria-hidden="true" />
        </button>
        <input ref={picker} type="file" accept={PHOTO_TYPES.join(',')} className="hidden" aria-label="Photo file" onChange={pick} />
      </div>
      <div className="min-w-0">
        <p className="truncate text-xl font-semibold text-gray-900 dark:text-gray-100">{profile.name || 'User'}</p>
        <p className="truncate text-sm text-gray-500 dark:text-gray-400">{profile.email}</p>
        <span className="mt-2 inline-block rounded-full bg-blue-50 px-2.5 py-0.5 text-xs font-medium text-blue-700 dark:bg-blue-900/40 dark:text-blue-200">
          {roleBadge(role)}
        </span>
        {uploading ? <p className="mt-1 text-xs text-gray-500">Uploading photo…</p> : null}
      </div>
    </section>
  );
}

function hasEmployment(profile: ProfileRecord): boolean {
  return Boolean(
    profile.designation ||
      profile.department?.name ||
      profile.employeeId ||
      profile.reportsTo?.fullName ||
      profile.shiftStartTime ||
      profile.shiftEndTime ||
      profile.emergencyContact,
  );
}

function ReadDetails({ profile, onEdit }: { profile: ProfileRecord; onEdit: () => void }) {
  return (
    <>
      <Card title="Personal Information">
        <dl className="grid gap-4 sm:grid-cols-2">
          <Item label="Full Name" value={profile.name} />
          <Item label="Email" value={profile.email} />
          <Item label="Phone" value={profile.phoneNumber} />
          {profile.address ? <Item label="Address" value={profile.address} /> : null}
          {profile.bio ? <Item label="Bio" value={profile.bio} /> : null}
        </dl>
        <button type="button" onClick={onEdit} className={`mt-4 ${buttonClass}`}>
          Edit Profile
        </button>
      </Card>
      {hasEmployment(profile) ? (
        <Card title="Employment Details">
          <dl className="grid gap-4 sm:grid-cols-2">
            <Item label="Designation" value={profile.designation} />
            <Item label="Department" value={profile.department?.name} />
            <Item label="Employee ID" value={profile.employeeId} />
            <Item label="Reports To" value={profile.reportsTo?.fullName} />
            <Item label="Shift Timings" value={`${shown(profile.shiftStartTime)} to ${shown(profile.shiftEndTime)}`} />
            <Item label="Emergency Contact" value={profile.emergencyContact} />
          </dl>
        </Card>
      ) : null}
    </>
  );
}

function EditDetails({ profile, onDone }: { profile: ProfileRecord; onDone: () => void }) {
  const dispatch = useAppDispatch();
  const saving = useAppSelector((state) => state.profile.saving);
  const [draft, setDraft] = useState({
    fullName: profile.name ?? '',
    phoneNumber: profile.phoneNumber ?? '',
    address: profile.address ?? '',
    bio: profile.bio ?? '',
    emergencyContact: profile.emergencyContact ?? '',
  });
  const set = (name: keyof typeof draft) => (value: string) => setDraft((current) => ({ ...current, [name]: value }));
  const blocked = saving || !draft.fullName.trim() || (draft.phoneNumber !== '' && !isPhoneValid(draft.phoneNumber));

  const save = async (event: FormEvent) => {
    event.preventDefault();
    if (blocked) return;
    const changes: ProfileChanges = {
      fullName: draft.fullName.trim(),
      phoneNumber: draft.phoneNumber || null,
      address: draft.address.trim() || null,
      bio: draft.bio.trim() || null,
      emergencyContact: draft.emergencyContact,
    };
    const outcome = await dispatch(updateProfile(changes));
    if (updateProfile.fulfilled.match(outcome)) {
      toast.success('Profile updated successfully');
      onDone();
    } else {
      toast.error(outcome.payload || 'Failed to update profile');
    }
  };

  return (
    <Card title="Personal Information">
      <form className="grid gap-4 sm:grid-cols-2" onSubmit={save} noValidate>
        <label className="space-y-1 text-sm font-medium text-gray-700 dark:text-gray-300">
          <span>Full Name *</span>
          <input value={draft.fullName} onChange={(event) => set('fullName')(event.target.value)} className={fieldClass} />
        </label>
        <label className="space-y-1 text-sm font-medium text-gray-700 dark:text-gray-300">
          <span>
            Email <span className="font-normal text-gray-400">(cannot be changed)</span>
          </span>
          <input value={profile.email ?? ''} readOnly className={`${fieldClass} bg-gray-100 dark:bg-gray-700`} />
        </label>
        <div className="space-y-1 text-sm font-medium text-gray-700 dark:text-gray-300">
          <span>Phone Number</span>
          <PhoneInput aria-label="Phone Number" value={draft.phoneNumber} onChange={set('phoneNumber')} />
        </div>
        <label className="space-y-1 text-sm font-medium text-gray-700 dark:text-gray-300">
          <span>Address</span>
          <input value={draft.address} onChange={(event) => set('address')(event.target.value)} className={fieldClass} />
        </label>
        <label className="space-y-1 text-sm font-medium text-gray-700 dark:text-gray-300 sm:col-span-2">
          <span>Bio</span>
          <textarea value={draft.bio} onChange={(event) => set('bio')(event.target.value)} rows={3} className={fieldClass} />
        </label>
        <label className="space-y-1 text-sm font-medium text-gray-700 dark:text-gray-300">
          <span>Emergency Contact</span>
          <input value={draft.emergencyContact} onChange={(event) => set('emergencyContact')(event.target.value)} className={fieldClass} />
        </label>
        <div className="flex gap-3 sm:col-span-2">
          <button type="submit" disabled={blocked} className={buttonClass}>
            {saving ? 'Saving…' : 'Save Changes'}
          </button>
          <button type="button" onClick={onDone} className={quietButtonClass}>
            Cancel
          </button>
        </div>
      </form>
    </Card>
  );
}

function SecurityCard({ profile }: { profile: ProfileRecord }) {
  const dispatch = useAppDispatch();
  const saving = useAppSelector((state) => state.profile.saving);
  const on = profile.requireOtpOnLogin === true;
  const flip = async () => {
    const outcome = await dispatch(updateProfile({ requireOtpOnLogin: !on }));
    if (updateProfile.fulfilled.match(outcome)) toast.success('Profile updated successfully');
    else toast.error(outcome.payload || 'Failed to update profile');
  };
  return (
    <Card title="Security">
      <div className="flex items-start justify-between gap-4">
        <div>
          <p id="otp-switch-label" className="text-sm font-medium text-gray-900 dark:text-gray-100">
            Require OTP on every login
          </p>
          <p className="text-sm text-gray-500 dark:text-gray-400">
            When enabled, a verification code will be sent to your email each time you log in.
          </p>
        </div>
        <button
          type="button"
          role="switch"
          aria-checked={on}
          aria-labelledby="otp-switch-label"
          disabled={saving}
          onClick={flip}
          className={`relative h-6 w-11 shrink-0 rounded-full transition-colors ${on ? 'bg-blue-600' : 'bg-gray-300 dark:bg-gray-600'}`}
        >
          <span className={`absolute top-0.5 h-5 w-5 rounded-full bg-white shadow transition-all ${on ? 'left-5' : 'left-0.5'}`} />
        </button>
      </div>
    </Card>
  );
}

function CopyField({ label, value }: { label: string; value: string | undefined }) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return undefined;
    const timer = setTimeout(() => setCopied(false), 2000);
    return () => clearTimeout(timer);
  }, [copied]);
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(value ?? '');
      setCopied(true);
    } catch {
      // Nothing to show: the text stays selectable.
    }
  };
  return (
    <div className="space-y-1">
      <p className="text-xs font-medium uppercase text-gray-500 dark:text-gray-400">{label}</p>
      <div className="flex items-center gap-2">
        <code className="min-w-0 flex-1 truncate rounded bg-gray-100 px-2 py-1.5 text-sm dark:bg-gray-800">{value ?? '—'}</code>
        <button type="button" onClick={copy} aria-label={`Copy ${label}`} className={quietButtonClass}>
          {copied ? 'Copied!' : <Copy className="h-4 w-4" aria-hidden="true" />}
        </button>
      </div>
    </div>
  );
}

function ReferralCard({ referral }: { referral: ReferralStats }) {
  return (
    <Card title="Referral Program" line="Invite others and earn 3 free months every 10 signups">
      <div className="grid gap-4 sm:grid-cols-2">
        <div>
          <p className="text-xs font-medium uppercase text-gray-500 dark:text-gray-400">Total Referrals</p>
          <p className="text-2xl font-semibold">{referral.totalReferrals ?? 0}</p>
        </div>
        <div>
          <p className="text-xs font-medium uppercase text-gray-500 dark:text-gray-400">Until Next Reward</p>
          <p className="text-2xl font-semibold">{referral.toNextReward ?? 0}</p>
        </div>
        <CopyField label="Your Referral Code" value={referral.referralCode} />
        <CopyField label="Share Link" value={referral.referralLink} />
      </div>
    </Card>
  );
}

function PasswordCard() {
  const dispatch = useAppDispatch();
  const saving = useAppSelector((state) => state.profile.pwSaving);
  const [current, setCurrent] = useState('');
  const [next, setNext] = useState('');
  const [confirm, setConfirm] = useState('');

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!current || !next || !confirm) return void toast.error('All fields are required');
    if (next.length < 8) return void toast.error('New password must be at least 8 characters');
    if (next !== confirm) return void toast.error('Passwords do not match');
    const outcome = await dispatch(changePassword({ currentPassword: current, newPassword: next }));
    if (changePassword.fulfilled.match(outcome)) {
      toast.success('Password changed successfully');
      setCurrent('');
      setNext('');
      setConfirm('');
    } else {
      toast.error(outcome.payload || 'Failed to change password');
    }
  };

  return (
    <Card title="Change Password" line="Update your account password">
      <form className="grid gap-4 sm:grid-cols-3" onSubmit={submit} noValidate>
        <label className="space-y-1 text-sm font-medium text-gray-700 dark:text-gray-300">
          <span>Current Password</span>
          <PasswordInput autoComplete="current-password" value={current} onChange={(event) => setCurrent(event.target.value)} />
        </label>
        <label className="space-y-1 text-sm font-medium text-gray-700 dark:text-gray-300">
          <span>New Password</span>
          <PasswordInput autoComplete="new-password" value={next} onChange={(event) => setNext(event.target.value)} />
        </label>
        <label className="space-y-1 text-sm font-medium text-gray-700 dark:text-gray-300">
          <span>Confirm New Password</span>
          <PasswordInput autoComplete="new-password" value={confirm} onChange={(event) => setConfirm(event.target.value)} />
        </label>
        <div className="sm:col-span-3">
          <button type="submit" disabled={saving} className={buttonClass}>
            {saving ? 'Updating…' : 'Update Password'}
          </button>
        </div>
      </form>
    </Card>
  );
}

function LoadingLayout() {
  return (
    <div aria-busy="true" aria-label="Loading profile" className="space-y-4">
      {[0, 1, 2].map((row) => (
        <div key={row} className="h-32 animate-pulse rounded-xl bg-gray-200 dark:bg-gray-800" />
      ))}
    </div>
  );
}

export function ProfileView() {
  const dispatch = useAppDispatch();
  const user = useAppSelector((state) => state.auth.user);
  const { data, referral, loading } = useAppSelector((state) => state.profile);
  const branch = useAppSelector((state) => state.branch.activeBranch);
  const [editing, setEditing] = useState(false);
  const role = user?.role;
  const codes = user?.permissionCodes ?? [];
  const showsReferral = role === 'admin' && (codes.length === 0 || codes.includes('access_referral'));

  useEffect(() => {
    void dispatch(fetchProfile()).then((outcome) => {
      if (fetchProfile.rejected.match(outcome)) toast.error(outcome.payload || 'Failed to load profile');
    });
    if (showsReferral) void dispatch(fetchReferral());
  }, [dispatch, showsReferral]);

  const profile: ProfileRecord = data ?? { name: user?.name, email: user?.email, role };
  return (
    <div className="mx-auto max-w-4xl space-y-6 p-6">
      <header>
        <h1 className="text-2xl font-bold text-gray-900 dark:text-gray-100">My Profile</h1>
        <p className="text-sm text-gray-500 dark:text-gray-400">Manage your personal information and password</p>
      </header>
      {loading && !data ? (
        <LoadingLayout />
      ) : (
        <>
          <PhotoHeader profile={profile} role={profile.role ?? role} />
          {editing ? (
            <EditDetails profile={profile} onDone={() => setEditing(false)} />
          ) : (
            <ReadDetails profile={profile} onEdit={() => setEditing(true)} />
          )}
          <SecurityCard profile={profile} />
          {referral ? <ReferralCard referral={referral} /> : null}
          {branch && !branch.isMain ? null : <PasswordCard />}
        </>
      )}
    </div>
  );
}

export default ProfileView;
