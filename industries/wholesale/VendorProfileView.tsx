// VendorProfileView ("/admin/vendor-profile"): the business information,
// legal details and compliance fields that put the business live on the
// marketplace at once; a suspended profile cannot be changed.

import { useEffect, useRef, useState, type FormEvent } from 'react';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { uploadFile } from '../../core/api/uploads';
import { toast } from '../../core/feedback/toast';
import { Field, fieldClass, ListPage, outlineButton, primaryButton } from '../../core/widgets/ListPage';
import { PhoneInput, isPhoneValid } from '../../core/widgets/PhoneInput';
import { fetchBusinessSettings } from './api';
import { fetchVendorProfile, selectVendorProfile, submitVendorProfile } from './store';
import { complianceFields } from './pricing';

const Legal = [
  ['registrationNumber', 'Business Registration Number ', "Issued by your country's company registrar — type or upload a scan"],
  ['taxId', 'Tax ID / NTN / VAT Number ', 'National Tax Number, VAT, GST, or EIN — type or upload a scan'],
  ['ownerNationalId', 'Owner National ID / Passport No. ', "Owner's government-issued ID — type or upload a scan"],
] as const;
type LegalKey = (typeof Legal)[number][0];

function UploadButton({ onStored }: { onStored: (key: string) => void }) {
  const input = useRef<HTMLInputElement>(null);
  return (
    <>
      <input
        ref={input}
        type="file"
        accept=".pdf,.jpg,.jpeg,.png"
        className="hidden"
        onChange={(e) => {
          const file = e.target.files?.[0];
          if (!file) return;
          void uploadFile(file, { private: true }).then((stored) => {
            if (stored) {
              onStored(stored.key || stored.url);
              toast.success('Document uploaded');
            } else toast.error('Upload failed');
          });
        }}
      />
      <button type="button" className={outlineButton} onClick={() => input.current?.click()}>
        Upload
      </button>
    </>
  );
}

export default function VendorProfileView() {
  const user = useAppSelector((state) => state.auth.user);
  const compliance = complianceFields(user?.permissionCodes?.length ? user.permissionCodes : user?.businessPermissionCodes);
  const dispatch = useAppDispatch();
  const { profile, saving } = useAppSelector(selectVendorProfile);
  const [loaded, setLoaded] = useState(false);
  const [prefilled, setPrefilled] = useState(false);
  const [form, setForm] = useState({ businessDescription: '', website: '', phone: '', address: '', registrationNumber: '', taxId: '', ownerNationalId: '' });
  const [meta, setMeta] = useState<Record<string, string>>({});

  useEffect(() => {
    void Promise.all([dispatch(fetchVendorProfile()), fetchBusinessSettings()]).then(([loadedProfile, settings]) => {
      const p = fetchVendorProfile.fulfilled.match(loadedProfile) ? loadedProfile.payload : null;
      if (p) {
        setForm({
          businessDescription: p.businessDescription ?? '',
          website: p.website ?? '',
          phone: p.phone ?? '',
          address: p.address ?? '',
          registrationNumber: p.registrationNumber ?? '',
          taxId: p.taxId ?? '',
          ownerNationalId: p.ownerNationalId ?? '',
        });
        setMeta(p.meta ?? {});
      } else if (settings) {
        setForm((f) => ({
          ...f,
          phone: settings.phone ?? '',
          address: settings.address ?? '',
          registrationNumber: settings.registrationNumber ?? '',
          taxId: settings.taxId ?? '',
          ownerNationalId: settings.nationalId ?? '',
        }));
        setPrefilled(!!(settings.registrationNumber || settings.taxId || settings.nationalId));
      }
      setLoaded(true);
    });
  }, [dispatch]);

  const suspended = profile?.status === 'suspended';
  const legalDone = Legal.every(([key]) => form[key].trim() !== '');
  const set = (key: keyof typeof form) => (e: { target: { value: string } }) => setForm({ ...form, [key]: e.target.value });
  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (!legalDone) {
      toast.error('Please fill in all Legal & Documentation fields to go live.');
      return;
    }
    if (form.phone && !isPhoneValid(form.phone)) {
      toast.error('Please enter a valid phone number');
      return;
    }
    const cleanMeta = Object.fromEntries(Object.entries(meta).filter(([, v]) => v.trim() !== ''));
    const first = !profile;
    const result = await dispatch(
      submitVendorProfile({
        ...form,
        ...(user?.businessCategory ? { vendorCategory: user.businessCategory } : {}),
        ...(Object.keys(cleanMeta).length ? { meta: cleanMeta } : {}),
      }),
    );
    if (submitVendorProfile.rejected.match(result)) {
      toast.error(result.payload ?? 'Failed to save profile');
      return;
    }
    toast.success(first ? 'Your vendor profile is now live on the marketplace!' : 'Vendor profile updated');
  };

  return (
    <ListPage title="Vendor Profile" subtitle="Fill in your business information and legal details to appear on the wholesale marketplace — no approval needed.">
      {profile?.status === 'active' && (
        <div className="rounded-lg border border-green-300 bg-green-50 p-4 text-green-800">
          <p className="font-semibold">Live on Marketplace</p>
          <p className="text-sm">Your vendor profile is active. Buyers can browse your listings on the marketplace.</p>
        </div>
      )}
      {suspended && (
        <div className="rounded-lg border border-red-300 bg-red-50 p-4 text-red-800">
          <p className="font-semibold">Account Suspended</p>
          {profile?.suspensionReason && <p className="text-sm">Reason: {profile.suspensionReason}</p>}
          <p className="text-sm">Contact platform support to resolve this.</p>
        </div>
      )}
      {loaded && !profile && (
        <div className="rounded-lg bg-blue-50 p-4 text-sm text-blue-800">
          Complete the form below — including the Legal &amp; Documentation section — to instantly go live on the marketplace.
        </div>
      )}
      <form className="space-y-6" onSubmit={(e) => void submit(e)}>
        <section className="space-y-3 rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
          <h2 className="font-semibold">Business Information</h2>
          <p className="text-sm text-gray-500">Shown on your marketplace profile</p>
          <Field label="Business Description">
            {(id) => (
              <textarea id={id} className={fieldClass} placeholder="Tell buyers about your business, what you sell, minimum orders, etc." value={form.businessDescription} onChange={set('businessDescription')} />
            )}
          </Field>
          <div>
            <p className="text-sm font-medium">Business Specialization</p>
            <p className="text-sm">{profile?.vendorCategory || 'Not assigned'}</p>
            <p className="text-xs text-gray-500">Assigned by the platform administrator — contact support to update</p>
          </div>
          <Field label="Phone">{(id) => <PhoneInput id={id} value={form.phone} onChange={(phone) => setForm({ ...form, phone })} />}</Field>
          <Field
            label={
              <>
                Website <span className="text-gray-400">(optional)</span>
              </>
            }
          >
            {(id) => <input id={id} className={fieldClass} value={form.website} onChange={set('website')} />}
          </Field>
          <Field label="Business Address">
            {(id) => <input id={id} className={fieldClass} placeholder="Street, City, Province, Country" value={form.address} onChange={set('address')} />}
          </Field>
        </section>
        <section className="space-y-3 rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
          <div className="flex items-center justify-between">
            <h2 className="font-semibold">Legal &amp; Documentation</h2>
            <span className={`rounded-full px-2 text-xs ${legalDone ? 'bg-green-100 text-green-800' : 'bg-yellow-100 text-yellow-800'}`}>{legalDone ? ' Complete' : 'Required to go live'}</span>
          </div>
          <p className="text-sm text-gray-500">Required for vendor marketplace verification.</p>
          {!profile && prefilled && <p className="text-sm text-blue-700">Legal details were pre-filled from your Business Settings — review and confirm before going live.</p>}
          {Legal.map(([key, label, hint]) => (
            <Field
              key={key}
              label={
                <>
                  {label}
                  <span className="text-red-600">*</span>
                </>
              }
            >
              {(id) => (
                <div>
                  <div className="flex gap-2">
                    <input id={id} className={fieldClass} value={form[key as LegalKey]} onChange={set(key as LegalKey)} />
                    <UploadButton onStored={(stored) => setForm((f) => ({ ...f, [key]: stored }))} />
                  </div>
                  <p className="text-xs text-gray-500">{hint}</p>
                </div>
              )}
            </Field>
          ))}
        </section>
        {compliance && (
          <section className="space-y-3 rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900">
            <h2 className="font-semibold">Compliance Details</h2>
            <p className="text-sm text-gray-500">Required documentation for {compliance.kind} vendors</p>
            {compliance.profile.map((label) => (
              <Field key={label} label={label}>
                {(id) => <input id={id} className={fieldClass} placeholder="e.g. DL-12345" value={meta[label] ?? ''} onChange={(e) => setMeta({ ...meta, [label]: e.target.value })} />}
              </Field>
            ))}
          </section>
        )}
        <div className="space-y-1">
          <button type="submit" className={primaryButton} disabled={saving || suspended}>
            {saving ? 'Saving…' : profile ? 'Update Profile' : 'Go Live on Marketplace'}
          </button>
          {suspended && <p className="text-sm text-red-600">Profile updates are disabled while suspended.</p>}
          {!suspended && !legalDone && <p className="text-sm text-gray-500">Fill legal details to activate your vendor profile</p>}
        </div>
      </form>
    </ListPage>
  );
}
