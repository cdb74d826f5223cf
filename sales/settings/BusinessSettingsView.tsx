// BusinessSettingsView ("/admin/settings"): the business's settings record in
// tabs: "Business Info" (profile, logo, legal identifiers), "General"
// (currency, tax rate, hours, invoice terms, the POS preference),
// "Configuration" (shortcuts to the configuration views) and "HRMS". Edits
// live in the adminSettings store until saved.

import { useEffect, useId, useRef, useState, type ChangeEvent, type ReactNode } from 'react';
import { useSearchParams } from 'react-router-dom';
import { Building2 } from 'lucide-react';
import { uploadFile, uploadedImageSource } from '../../core/api/uploads';
import { isRecord } from '../../core/storage/keys';
import { toast } from '../../core/feedback/toast';
import { permits } from '../../core/portals/permission-codes';
import { ServiceAccess, serviceAllows } from '../../core/portals/service-access';
import { refreshProfile } from '../../core/session/auth-store';
import { isBranchMode, refreshBranches, setActiveBranch } from '../../core/branch/branch-store';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { PhoneInput, isPhoneValid } from '../../core/widgets/PhoneInput';
import { CurrencySymbolTable, useCurrency } from './CurrencyContext';
import { ConfigurationShortcuts } from './ConfigurationShortcuts';
import { setVendorSuggestionsEnabled, vendorSuggestionsEnabled } from './preferences';
import { fetchSettings, saveGeneral, saveProfile, updateLocalSettings } from './settings-store';
import type { BusinessSettings } from './types';
import { HrmsSettingsTab } from '../../people/settings/HrmsSettingsTab';

export const Timezones = [
  'UTC', 'America/New_York', 'America/Chicago', 'America/Denver', 'America/Los_Angeles', 'America/Toronto',
  'America/Vancouver', 'America/Sao_Paulo', 'Europe/London', 'Europe/Paris', 'Europe/Berlin', 'Europe/Moscow',
  'Asia/Dubai', 'Asia/Karachi', 'Asia/Kolkata', 'Asia/Dhaka', 'Asia/Bangkok', 'Asia/Singapore', 'Asia/Tokyo',
  'Asia/Seoul', 'Australia/Sydney', 'Pacific/Auckland', 'Africa/Cairo', 'Africa/Lagos',
] as const;

type TabValue = 'profile' | 'general' | 'config' | 'hrms';

const Tabs: readonly { value: TabValue; label: string; code?: string }[] = [
  { value: 'profile', label: 'Business Info' },
  { value: 'general', label: 'General', code: 'system_settings' },
  { value: 'config', label: 'Configuration' },
  { value: 'hrms', label: 'HRMS', code: 'manage_attendance' },
];

const fieldClass =
  'w-full rounded-md border border-gray-300 bg-white px-3 py-2 text-sm text-gray-900 outline-none focus:border-blue-500 focus:ring-1 focus:ring-blue-500 disabled:cursor-not-allowed disabled:bg-gray-100 dark:border-gray-600 dark:bg-gray-800 dark:text-gray-100 dark:disabled:bg-gray-700';
const buttonClass =
  'inline-flex items-center gap-2 rounded-lg bg-blue-600 px-4 py-2 text-sm font-medium text-white hover:bg-blue-700 disabled:cursor-not-allowed disabled:opacity-60';
const outlineClass =
  'inline-flex items-center gap-2 rounded-lg border border-gray-300 px-3 py-1.5 text-sm font-medium text-gray-700 hover:bg-gray-50 dark:border-gray-600 dark:text-gray-200 dark:hover:bg-gray-800';

/**
 * The codes that decide which tabs and entries are shown: the user's own, or
 * for an operator inside a business the codes of the entry record.
 */
export function effectiveCodes(userCodes: readonly string[] | undefined, activeBranch: unknown): string[] {
  if (isRecord(activeBranch) && activeBranch.isSuperAdmin === true && typeof activeBranch.permissions === 'string') {
    try {
      const list: unknown = JSON.parse(activeBranch.permissions);
      if (Array.isArray(list)) {
        return list
          .map((entry) => (typeof entry === 'string' ? entry : isRecord(entry) && typeof entry.code === 'string' ? entry.code : ''))
          .filter((code) => code !== '');
      }
    } catch {
      // Unreadable entry record: the user's own codes apply.
    }
  }
  return [...(userCodes ?? [])];
}

/** The note under a locked currency picker, or null when it is not locked. */
export function currencyLockNote(settings: Pick<BusinessSettings, 'hasTransactions' | 'hasHRMSActivity'>): string | null {
  if (settings.hasTransactions) return 'Currency is locked after the first invoice is created.';
  if (settings.hasHRMSActivity) return 'Currency is locked after the first HRMS financial record (claim or payroll) is created.';
  return null;
}

function Card({ title, subtitle, children }: { title: string; subtitle?: string; children: ReactNode }) {
  return (
    <section className="rounded-xl border border-gray-200 bg-white p-5 shadow-sm dark:border-gray-700 dark:bg-gray-900">
      <h2 className="text-base font-semibold">{title}</h2>
      {subtitle ? <p className="mt-0.5 text-sm text-gray-500 dark:text-gray-400">{subtitle}</p> : null}
      <div className="mt-4 space-y-4">{children}</div>
    </section>
  );
}

function Field({ label, hint, children }: { label: string; hint?: string; children: (id: string) => ReactNode }) {
  const id = useId();
  return (
    <div>
      <label htmlFor={id} className="mb-1 block text-sm font-medium text-gray-700 dark:text-gray-200">
        {label}
      </label>
      {children(id)}
      {hint ? <p className="mt-1 text-xs text-gray-500 dark:text-gray-400">{hint}</p> : null}
    </div>
  );
}

const text = (value: unknown) => (typeof value === 'string' ? value : value === null || value === undefined ? '' : String(value));

function ProfileTab({ settings, saving }: { settings: BusinessSettings; saving: boolean }) {
  const dispatch = useAppDispatch();
  const userId = useAppSelector((state) => state.auth.user?.id);
  const activeBranch = useAppSelector((state) => state.branch.activeBranch);
  const fileInput = useRef<HTMLInputElement>(null);
  const edit = (fields: Partial<BusinessSettings>) => dispatch(updateLocalSettings(fields));
  const phoneInvalid = !!settings.phone && !isPhoneValid(settings.phone);
  const logo = settings.logoUrl;
  const shownAddress = logo && !logo.startsWith('blob:') && !logo.startsWith('data:') ? logo : '';

  const pickLogo = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = '';
    if (!file) return;
    const previous = settings.logoUrl;
    edit({ logoUrl: URL.createObjectURL(file) });
    const upload = await uploadFile(file);
    edit({ logoUrl: upload?.key ?? previous });
  };

  const save = async () => {
    if (phoneInvalid) {
      toast.error('Please enter a valid phone number');
      return;
    }
    const result = await dispatch(
      saveProfile({
        name: text(settings.name),
        ownerName: text(settings.ownerName),
        phone: text(settings.phone),
        country: text(settings.country),
        address: text(settings.address),
        logoUrl: settings.logoUrl || null,
        registrationNumber: text(settings.registrationNumber),
        taxId: text(settings.taxId),
        nationalId: text(settings.nationalId),
      }),
    );
    if (saveProfile.fulfilled.match(result)) {
      if (userId) void dispatch(refreshProfile(userId));
      // In branch mode the name saved is the branch's: the header and the switcher follow it.
      if (activeBranch && isBranchMode(activeBranch) && typeof result.payload.name === 'string') {
        dispatch(setActiveBranch({ ...activeBranch, name: result.payload.name }));
        void dispatch(refreshBranches());
      }
      toast.success('Profile saved');
    } else {
      toast.error(result.payload || 'Failed to save profile');
    }
  };

  return (
    <div className="space-y-5">
      <Card title="Business Information">
        {settings.storeId ? (
          <p className="text-sm text-gray-600 dark:text-gray-300">
            Store ID: <span className="font-mono font-medium">{settings.storeId}</span>
          </p>
        ) : null}
        <div className="grid gap-4 md:grid-cols-2">
          <Field label="Business Name">
            {(id) => <input id={id} className={fieldClass} value={text(settings.name)} onChange={(e) => edit({ name: e.target.value })} />}
          </Field>
          <Field label="Owner Name">
            {(id) => <input id={id} className={fieldClass} value={text(settings.ownerName)} onChange={(e) => edit({ ownerName: e.target.value })} />}
          </Field>
          <Field label="Business Type">{(id) => <input id={id} className={fieldClass} value={text(settings.businessType)} readOnly disabled />}</Field>
          <Field label="Email">{(id) => <input id={id} className={fieldClass} value={text(settings.email)} readOnly disabled />}</Field>
          <Field label="Phone">
            {(id) => <PhoneInput id={id} value={text(settings.phone)} onChange={(phone) => edit({ phone })} placeholder="+1 555-0000" />}
          </Field>
          <Field label="Country">
            {(id) => <input id={id} className={fieldClass} placeholder="Country" value={text(settings.country)} onChange={(e) => edit({ country: e.target.value })} />}
          </Field>
        </div>
        <Field label="Address">
          {(id) => (
            <textarea id={id} rows={2} className={fieldClass} placeholder="Full business address" value={text(settings.address)} onChange={(e) => edit({ address: e.target.value })} />
          )}
        </Field>
      </Card>

      <Card title="Business Logo">
        <div className="flex flex-wrap items-center gap-4">
          <div className="flex h-20 w-20 items-center justify-center overflow-hidden rounded-lg border border-gray-200 bg-gray-50 dark:border-gray-700 dark:bg-gray-800">
            {logo ? <img src={uploadedImageSource(logo) ?? ''} alt="Business logo" className="h-full w-full object-contain" /> : <Building2 aria-label="No logo" className="h-8 w-8 text-gray-400" />}
          </div>
          <div className="space-y-2">
            <p className="text-sm text-gray-500 dark:text-gray-400">Appears on invoices and tickets. Recommended: PNG or SVG, 200×200px+.</p>
            <div className="flex gap-2">
              <button type="button" className={outlineClass} onClick={() => fileInput.current?.click()}>
                Upload Image
              </button>
              {logo ? (
                <button type="button" className={outlineClass} onClick={() => edit({ logoUrl: null })}>
                  Remove
                </button>
              ) : null}
            </div>
            <input ref={fileInput} type="file" accept="image/*" className="hidden" data-testid="logo-file" onChange={pickLogo} />
          </div>
        </div>
        <input
          className={fieldClass}
          aria-label="Logo image URL"
          placeholder="Or paste image URL…"
          value={shownAddress}
          onChange={(e) => edit({ logoUrl: e.target.value.trim() === '' ? null : e.target.value })}
        />
      </Card>

      <Card title="Legal & Documentation" subtitle="Required for vendor marketplace verification.">
        <div className="grid gap-4 md:grid-cols-3">
          <Field label="Business Registration Number" hint="Issued by your country's company registrar">
            {(id) => <input id={id} className={fieldClass} placeholder="e.g. 0012345-6" value={text(settings.registrationNumber)} onChange={(e) => edit({ registrationNumber: e.target.value })} />}
          </Field>
          <Field label="Tax ID / NTN / VAT Number" hint="National Tax Number, VAT, GST, or EIN">
            {(id) => <input id={id} className={fieldClass} placeholder="e.g. 1234567-8" value={text(settings.taxId)} onChange={(e) => edit({ taxId: e.target.value })} />}
          </Field>
          <Field label="Owner National ID / Passport No." hint="Owner's government-issued ID">
            {(id) => <input id={id} className={fieldClass} placeholder="ID or passport number" value={text(settings.nationalId)} onChange={(e) => edit({ nationalId: e.target.value })} />}
          </Field>
        </div>
      </Card>

      <div className="flex justify-end">
        <button type="button" className={buttonClass} disabled={saving || phoneInvalid} onClick={save}>
          {saving ? 'Saving...' : 'Save Profile'}
        </button>
      </div>
    </div>
  );
}

function GeneralTab({ settings, saving, codes }: { settings: BusinessSettings; saving: boolean; codes: readonly string[] }) {
  const dispatch = useAppDispatch();
  const { refreshCurrency, fmt } = useCurrency();
  const [suggestions, setSuggestions] = useState(vendorSuggestionsEnabled);
  const edit = (fields: Partial<BusinessSettings>) => dispatch(updateLocalSettings(fields));
  const lockNote = currencyLockNote(settings);
  const showTaxRate = !codes.includes('manage_attendance');
  const showPos = permits(codes, ['pos_sales', 'create_tickets']);

  const save = async () => {
    const rate = Number(settings.taxRate);
    const result = await dispatch(
      saveGeneral({
        currency: text(settings.currency) || 'USD',
        taxRate: Number.isFinite(rate) ? rate : 0,
        timezone: text(settings.timezone) || 'UTC',
        openingTime: text(settings.openingTime),
        closingTime: text(settings.closingTime),
        invoiceTerms: text(settings.invoiceTerms),
      }),
    );
    if (saveGeneral.fulfilled.match(result)) {
      toast.success('Settings saved');
      void refreshCurrency();
    } else {
      toast.error(result.payload || 'Failed to save settings');
    }
  };

  return (
    <div className="space-y-5">
      <Card title="Sales & Financial">
        <div className="grid gap-4 md:grid-cols-2">
          <Field label="Currency">
            {(id) => (
              <div>
                <select id={id} className={fieldClass} value={text(settings.currency) || 'USD'} disabled={lockNote !== null} onChange={(e) => edit({ currency: e.target.value })}>
                  {Object.entries(CurrencySymbolTable).map(([code, symbol]) => (
                    <option key={code} value={code}>
                      {code} ({symbol})
                    </option>
                  ))}
                </select>
                {lockNote ? <p className="mt-1 text-xs text-amber-600">{lockNote}</p> : null}
              </div>
            )}
          </Field>
          {showTaxRate ? (
            <Field label="Default Tax Rate (%)">
              {(id) => (
                <input id={id} type="number" step={0.01} min={0} max={100} className={fieldClass} value={text(settings.taxRate)} onChange={(e) => edit({ taxRate: e.target.value })} />
              )}
            </Field>
          ) : null}
        </div>
        <p className="text-xs text-gray-500 dark:text-gray-400" data-testid="money-sample">
          Amounts appear as {fmt(1234.5)}
        </p>
      </Card>

      <Card title="Hours & Timezone">
        <div className="grid gap-4 md:grid-cols-3">
          <Field label="Business Timezone" hint="Used for reports and scheduled operations">
            {(id) => (
              <select id={id} className={fieldClass} value={text(settings.timezone) || 'UTC'} onChange={(e) => edit({ timezone: e.target.value })}>
                {Timezones.map((zone) => (
                  <option key={zone} value={zone}>
                    {zone}
                  </option>
                ))}
              </select>
            )}
          </Field>
          <Field label="Opening Time">
            {(id) => <input id={id} type="time" className={fieldClass} value={text(settings.openingTime)} onChange={(e) => edit({ openingTime: e.target.value })} />}
          </Field>
          <Field label="Closing Time">
            {(id) => <input id={id} type="time" className={fieldClass} value={text(settings.closingTime)} onChange={(e) => edit({ closingTime: e.target.value })} />}
          </Field>
        </div>
      </Card>

      <Card title="Invoice Terms & Conditions" subtitle="Appears at the bottom of every printed invoice and receipt.">
        <textarea
          rows={5}
          aria-label="Invoice Terms & Conditions"
          className={fieldClass}
          placeholder="e.g. All sales are final. Warranty valid for 30 days from purchase date."
          value={text(settings.invoiceTerms)}
          onChange={(e) => edit({ invoiceTerms: e.target.value })}
        />
        <p className="text-xs text-gray-500 dark:text-gray-400">Leave blank to omit from invoices.</p>
      </Card>

      {showPos ? (
        <Card title="POS Features" subtitle="Configure intelligent suggestions and shortcuts while using the Point of Sale.">
          <label className="flex items-start justify-between gap-4">
            <span>
              <span className="block text-sm font-medium">Vendor Suggestions</span>
              <span className="block text-sm text-gray-500 dark:text-gray-400">
                When a searched product isn't in your inventory, automatically suggest matching listings from vendors on the marketplace. Works in POS and Create Ticket.
              </span>
            </span>
            <input
              type="checkbox"
              role="switch"
              aria-label="Vendor Suggestions"
              className="mt-1 h-5 w-5 accent-blue-600"
              checked={suggestions}
              onChange={(e) => {
                setVendorSuggestionsEnabled(e.target.checked);
                setSuggestions(e.target.checked);
              }}
            />
          </label>
          <p className="text-xs text-gray-500 dark:text-gray-400">This setting is saved locally in your browser. Each device can have its own preference.</p>
        </Card>
      ) : null}

      <div className="flex justify-end">
        <button type="button" className={buttonClass} disabled={saving} onClick={save}>
          {saving ? 'Saving...' : 'Save General'}
        </button>
      </div>
    </div>
  );
}

export const ReadOnlySettingsNote = 'You can view these settings. Changing them needs the System Settings permission.';

/** The settings as they are, every field and button disabled, for users the service would refuse a change. */
function ReadOnlyUnless({ editable, children }: { editable: boolean; children: ReactNode }) {
  const noteId = useId();
  if (editable) return children;
  return (
    <div className="space-y-4">
      <p
        id={noteId}
        role="note"
        className="rounded-lg border border-amber-200 bg-amber-50 px-4 py-3 text-sm text-amber-800 dark:border-amber-800 dark:bg-amber-950/40 dark:text-amber-200"
      >
        {ReadOnlySettingsNote}
      </p>
      <fieldset disabled aria-describedby={noteId} className="min-w-0">
        {children}
      </fieldset>
    </div>
  );
}

export default function BusinessSettingsView() {
  const dispatch = useAppDispatch();
  const [params, setParams] = useSearchParams();
  const { settings, loading, savingProfile, savingGeneral } = useAppSelector((state) => state.admin.settings);
  const user = useAppSelector((state) => state.auth.user);
  const activeBranch = useAppSelector((state) => state.branch.activeBranch);
  const codes = effectiveCodes(user?.permissionCodes, activeBranch);
  const tabs = Tabs.filter((tab) => tab.code === undefined || permits(codes, tab.code));
  const operatorEntry = isRecord(activeBranch) && activeBranch.isSuperAdmin === true;
  const editable = serviceAllows(
    { role: operatorEntry ? 'admin' : user?.role, permissionCodes: codes, businessPermissionCodes: user?.businessPermissionCodes },
    ServiceAccess.changeSettings,
  );
  const asked = params.get('tab') ?? 'profile';
  const tab = tabs.find((t) => t.value === asked)?.value ?? 'profile';

  useEffect(() => {
    void dispatch(fetchSettings());
  }, [dispatch]);

  let body: ReactNode;
  if (loading) {
    body = (
      <div className="space-y-4" data-testid="settings-placeholder">
        {[0, 1, 2].map((n) => (
          <div key={n} className="h-32 animate-pulse rounded-xl bg-gray-100 dark:bg-gray-800" />
        ))}
      </div>
    );
  } else if (!settings) {
    body = <p className="text-sm text-red-600">Unable to load settings.</p>;
  } else if (tab === 'general') {
    body = (
      <ReadOnlyUnless editable={editable}>
        <GeneralTab settings={settings} saving={savingGeneral} codes={codes} />
      </ReadOnlyUnless>
    );
  } else if (tab === 'config') {
    body = <ConfigurationShortcuts codes={codes} primaryDashboard={user?.primaryDashboard} />;
  } else if (tab === 'hrms') {
    body = <HrmsSettingsTab />;
  } else {
    body = (
      <ReadOnlyUnless editable={editable}>
        <ProfileTab settings={settings} saving={savingProfile} />
      </ReadOnlyUnless>
    );
  }

  return (
    <div className="mx-auto max-w-5xl space-y-6 p-6">
      <header>
        <h1 className="text-2xl font-semibold">Business Settings</h1>
        <p className="text-sm text-gray-500 dark:text-gray-400">Manage your business configuration</p>
      </header>
      <nav role="tablist" aria-label="Settings sections" className="flex gap-1 border-b border-gray-200 dark:border-gray-700">
        {tabs.map((t) => (
          <button
            key={t.value}
            type="button"
            role="tab"
            aria-selected={t.value === tab}
            onClick={() => setParams({ tab: t.value }, { replace: true })}
            className={`-mb-px border-b-2 px-4 py-2 text-sm font-medium ${
              t.value === tab ? 'border-blue-600 text-blue-600' : 'border-transparent text-gray-500 hover:text-gray-700 dark:text-gray-400'
            }`}
          >
            {t.label}
          </button>
        ))}
      </nav>
      {body}
    </div>
  );
}
