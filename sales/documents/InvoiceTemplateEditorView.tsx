// InvoiceTemplateEditorView ("/admin/invoice-template"): the business's
// document appearance with one tab per document type, a working copy with a
// changed flag, and a live preview of the selected tab's document.

import { useEffect, useMemo, useState } from 'react';
import { Loader2, RotateCcw, Save } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { AccessDeniedPanel } from '../../core/portals/guards';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { useCurrency } from '../settings/CurrencyContext';
import { useBusinessProfile } from './business-profile';
import { buildPreviewHtml, previewBadge, previewWidth } from './preview';
import {
  defaultInvoiceTemplate,
  InvoiceDocumentTypes,
  type DocumentTypeInfo,
  type InvoiceDocumentType,
  type InvoiceTemplateConfig,
  type TemplateFlag,
} from './template';
import { fetchInvoiceTemplate, saveInvoiceTemplate, type InvoiceTemplateState } from './template-store';

type TemplateRoot = { admin: { invoiceTemplate: InvoiceTemplateState } };
type Config = Required<InvoiceTemplateConfig>;

/** The tabs whose feature the business has; all when its list is empty. */
export function visibleTabs(businessCodes: readonly string[] | undefined): DocumentTypeInfo[] {
  if (!businessCodes || businessCodes.length === 0) return [...InvoiceDocumentTypes];
  return InvoiceDocumentTypes.filter((t) => businessCodes.includes(t.featureCode));
}

/** Admin role, an empty code list, or "manage_invoices". */
export function mayEditTemplate(role: string | undefined, codes: readonly string[] | undefined): boolean {
  return role === 'admin' || !codes || codes.length === 0 || codes.includes('manage_invoices');
}

/** The working copy with every one of the eight footers filled in. */
export function withAllFooters(config: Config): Config {
  const overrides = { ...config.typeOverrides };
  for (const t of InvoiceDocumentTypes) {
    const footer = overrides[t.key]?.footerMessage;
    overrides[t.key] = { footerMessage: typeof footer === 'string' ? footer : t.defaultFooter };
  }
  return { ...config, typeOverrides: overrides };
}

const NO_ORDER_INFO: ReadonlySet<InvoiceDocumentType> = new Set([
  'medical',
  'medicalInstallment',
  'prescription',
  'client',
  'clientInstallment',
]);

const REPAIR_FLAGS: [TemplateFlag, string, string][] = [
  ['ticketShowSerialNumber', 'Serial / IMEI', 'Device serial number or IMEI'],
  ['ticketShowAccessories', 'Accessories', 'Items received with the device'],
  ['ticketShowExpectedCompletion', 'Expected Completion', 'Estimated repair completion date'],
  ['ticketShowAssignedTech', 'Assigned Technician', 'Staff member handling the repair'],
  ['ticketShowPriority', 'Priority', 'Ticket priority level'],
  ['ticketShowPhysicalLocation', 'Physical Location', 'Where the device is stored'],
];

const card = 'rounded-xl border border-gray-200 bg-white p-4 dark:border-gray-700 dark:bg-gray-900';
const cardTitle = 'text-sm font-semibold text-gray-900 dark:text-gray-100';
const hint = 'text-xs text-gray-500 dark:text-gray-400';

function Choice<T extends string>({
  options,
  value,
  onChange,
  label,
}: {
  options: readonly [T, string][];
  value: string;
  onChange: (v: T) => void;
  label: string;
}) {
  return (
    <div role="group" aria-label={label} className="flex flex-wrap gap-2">
      {options.map(([key, text]) => (
        <button
          key={key}
          type="button"
          aria-pressed={value === key}
          onClick={() => onChange(key)}
          className={`rounded-md border px-3 py-1.5 text-sm capitalize ${
            value === key
              ? 'border-blue-600 bg-blue-50 text-blue-700 dark:bg-blue-950 dark:text-blue-200'
              : 'border-gray-300 text-gray-700 hover:bg-gray-50 dark:border-gray-600 dark:text-gray-200'
          }`}
        >
          {text}
        </button>
      ))}
    </div>
  );
}

function Switch({
  label,
  description,
  checked,
  onChange,
}: {
  label: string;
  description?: string;
  checked: boolean;
  onChange: (v: boolean) => void;
}) {
  return (
    <label className="flex items-center justify-between gap-3 py-1.5">
      <span>
        <span className="block text-sm text-gray-800 dark:text-gray-200">{label}</span>
        {description ? <span className={hint}>{description}</span> : null}
      </span>
      <input
        type="checkbox"
        role="switch"
        aria-label={label}
        checked={checked}
        onChange={(e) => onChange(e.target.checked)}
        className="h-4 w-8 accent-blue-600"
      />
    </label>
  );
}

function Editor() {
  const dispatch = useAppDispatch();
  const user = useAppSelector((state) => state.auth.user);
  const { config, loading, saving } = useAppSelector((state) => (state as unknown as TemplateRoot).admin.invoiceTemplate);
  const business = useBusinessProfile();
  const { symbol, invoiceTerms } = useCurrency();
  const [draft, setDraft] = useState<Config>(() => withAllFooters(config));
  const [changed, setChanged] = useState(false);
  const tabs = useMemo(() => visibleTabs(user?.businessPermissionCodes), [user?.businessPermissionCodes]);
  const [selected, setSelected] = useState<InvoiceDocumentType | null>(null);
  const tab = tabs.find((t) => t.key === selected) ?? tabs[0];

  useEffect(() => {
    void dispatch(fetchInvoiceTemplate());
  }, [dispatch]);

  // A newly loaded template replaces the working copy while nothing was edited.
  useEffect(() => {
    if (!changed) setDraft(withAllFooters(config));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [config]);

  const edit = (changes: Partial<Config>) => {
    setDraft((d) => ({ ...d, ...changes }));
    setChanged(true);
  };
  const flag = (name: TemplateFlag) => draft[name] === true;
  const setFlag = (name: TemplateFlag) => (v: boolean) => edit({ [name]: v } as Partial<Config>);

  const terms = invoiceTerms || business?.invoiceTerms || '';
  const previewHtml = useMemo(
    () =>
      tab
        ? buildPreviewHtml(
            tab.key,
            draft,
            {
              name: business?.name,
              phone: business?.phone,
              email: business?.email,
              address: business?.address,
              logoUrl: business?.logoUrl,
              terms,
            },
            symbol,
          )
        : '',
    [tab, draft, business, terms, symbol],
  );

  const save = async () => {
    const result = await dispatch(saveInvoiceTemplate(withAllFooters(draft)));
    if (saveInvoiceTemplate.fulfilled.match(result)) {
      toast.success('Invoice template saved');
      setChanged(false);
      setDraft(withAllFooters(result.payload));
    } else {
      toast.error('Failed to save template');
    }
  };

  const reset = () => {
    setDraft(defaultInvoiceTemplate());
    setChanged(true);
  };

  if (loading && !changed) {
    return (
      <div className="flex min-h-[40vh] items-center justify-center" role="status" aria-label="Loading">
        <Loader2 className="h-8 w-8 animate-spin text-blue-600" />
      </div>
    );
  }
  if (!tab) return <AccessDeniedPanel />;

  const isClient = tab.key === 'client' || tab.key === 'clientInstallment';
  const footerValue = draft.typeOverrides[tab.key]?.footerMessage ?? '';

  return (
    <div className="space-y-4 p-4 md:p-6">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 className="text-2xl font-bold text-gray-900 dark:text-gray-100">Invoice Template</h1>
          <p className="text-sm text-gray-500 dark:text-gray-400">Customize appearance and footer message for each invoice type</p>
        </div>
        <div className="flex gap-2">
          <button
            type="button"
            onClick={reset}
            className="inline-flex items-center gap-2 rounded-lg border border-gray-300 px-4 py-2 text-sm font-medium text-gray-700 hover:bg-gray-50 dark:border-gray-600 dark:text-gray-200"
          >
            <RotateCcw className="h-4 w-4" /> Reset
          </button>
          <button
            type="button"
            onClick={() => void save()}
            disabled={saving || !changed}
            className="inline-flex items-center gap-2 rounded-lg bg-blue-600 px-4 py-2 text-sm font-medium text-white hover:bg-blue-700 disabled:cursor-not-allowed disabled:opacity-60"
          >
            <Save className="h-4 w-4" /> {saving ? 'Saving…' : 'Save Template'}
          </button>
        </div>
      </div>

      <div role="tablist" className="flex flex-wrap gap-1 border-b border-gray-200 dark:border-gray-700">
        {tabs.map((t) => (
          <button
            key={t.key}
            role="tab"
            type="button"
            aria-selected={t.key === tab.key}
            onClick={() => setSelected(t.key)}
            className={`-mb-px border-b-2 px-3 py-2 text-sm font-medium ${
              t.key === tab.key ? 'border-blue-600 text-blue-600' : 'border-transparent text-gray-600 hover:text-gray-900 dark:text-gray-300'
            }`}
          >
            {t.label}
          </button>
        ))}
      </div>

      <div className="grid gap-4 lg:grid-cols-[minmax(0,1fr)_minmax(0,1.4fr)]">
        <div className="space-y-4">
          <section className={card}>
            <h2 className={cardTitle}>Paper Size</h2>
            <div className="mt-2">
              <Choice
                label="Paper Size"
                value={draft.paperSize}
                onChange={(paperSize) => edit({ paperSize })}
                options={[
                  ['a4', 'A4'],
                  ['thermal-80', 'Thermal 80mm'],
                  ['thermal-58', 'Thermal 58mm'],
                ]}
              />
            </div>
          </section>

          <section className={card}>
            <h2 className={cardTitle}>Style</h2>
            <div className="mt-2 space-y-3">
              <Choice
                label="Style"
                value={draft.style}
                onChange={(style) => edit({ style })}
                options={[
                  ['classic', 'classic'],
                  ['modern', 'modern'],
                  ['minimal', 'minimal'],
                ]}
              />
              <div>
                <label className="mb-1 block text-sm text-gray-700 dark:text-gray-200" htmlFor="template-color-text">
                  Primary Color
                </label>
                <div className="flex items-center gap-2">
                  <input
                    type="color"
                    aria-label="Primary Color picker"
                    value={/^#[0-9a-fA-F]{6}$/.test(draft.primaryColor) ? draft.primaryColor : '#2563eb'}
                    onChange={(e) => edit({ primaryColor: e.target.value })}
                    className="h-9 w-12 cursor-pointer rounded border border-gray-300"
                  />
                  <input
                    id="template-color-text"
                    type="text"
                    maxLength={7}
                    value={draft.primaryColor}
                    onChange={(e) => edit({ primaryColor: e.target.value })}
                    className="w-28 rounded-md border border-gray-300 bg-white px-2 py-1.5 font-mono text-sm dark:border-gray-600 dark:bg-gray-800"
                  />
                </div>
              </div>
              <div>
                <span className="mb-1 block text-sm text-gray-700 dark:text-gray-200">Font Size</span>
                <Choice
                  label="Font Size"
                  value={draft.fontSize}
                  onChange={(fontSize) => edit({ fontSize })}
                  options={[
                    ['small', 'small'],
                    ['medium', 'medium'],
                    ['large', 'large'],
                  ]}
                />
              </div>
            </div>
          </section>

          <section className={card}>
            <h2 className={cardTitle}>Business Info</h2>
            <p className={hint}>Pulled from your business settings</p>
            <Switch label="Logo" checked={flag('showLogo')} onChange={setFlag('showLogo')} />
            <Switch label="Business Name" checked={flag('showBusinessName')} onChange={setFlag('showBusinessName')} />
            <Switch label="Phone" checked={flag('showBusinessPhone')} onChange={setFlag('showBusinessPhone')} />
            <Switch label="Email" checked={flag('showBusinessEmail')} onChange={setFlag('showBusinessEmail')} />
            <Switch label="Address" checked={flag('showBusinessAddress')} onChange={setFlag('showBusinessAddress')} />
          </section>

          <section className={card} aria-label={isClient ? 'Client Info' : 'Customer Info'}>
            <h2 className={cardTitle}>{isClient ? 'Client Info' : 'Customer Info'}</h2>
            <Switch label="Phone" checked={flag('showCustomerPhone')} onChange={setFlag('showCustomerPhone')} />
            <Switch label="Email" checked={flag('showCustomerEmail')} onChange={setFlag('showCustomerEmail')} />
          </section>

          {NO_ORDER_INFO.has(tab.key) ? null : (
            <section className={card}>
              <h2 className={cardTitle}>Order / Ticket Info</h2>
              <p className={hint}>Fields shown in the details section</p>
              <Switch label="Order / Ticket ID" checked={flag('showOrderNumber')} onChange={setFlag('showOrderNumber')} />
              <Switch label="Date" checked={flag('showOrderDate')} onChange={setFlag('showOrderDate')} />
              <Switch label="Payment Method" checked={flag('showPaymentMethod')} onChange={setFlag('showPaymentMethod')} />
            </section>
          )}

          <section className={card}>
            <h2 className={cardTitle}>Invoice Content</h2>
            <Switch
              label="Tax Breakdown"
              description="Show each tax line separately"
              checked={flag('showTaxBreakdown')}
              onChange={setFlag('showTaxBreakdown')}
            />
            <Switch
              label="Terms & Conditions"
              description="From Settings → Invoice Terms"
              checked={flag('showTermsConditions')}
              onChange={setFlag('showTermsConditions')}
            />
          </section>

          {tab.key === 'medical' ? (
            <section className={card}>
              <h2 className={cardTitle}>Medical Fields</h2>
              <p className={hint}>Extra data printed on medical invoices</p>
              <Switch
                label="Patient Prescriptions"
                description="Show prescription tags before the footer"
                checked={flag('showPrescriptions')}
                onChange={setFlag('showPrescriptions')}
              />
            </section>
          ) : null}

          {tab.key === 'repair' ? (
            <section className={card}>
              <h2 className={cardTitle}>Repair Ticket Fields</h2>
              <p className={hint}>Extra device details printed on repair tickets</p>
              {REPAIR_FLAGS.map(([name, label, description]) => (
                <Switch key={name} label={label} description={description} checked={flag(name)} onChange={setFlag(name)} />
              ))}
            </section>
          ) : null}
        </div>

        <div className="space-y-4">
          <section className={card}>
            <label htmlFor="template-footer" className={cardTitle}>
              {tab.label} — Footer Message
            </label>
            <p className={hint}>Printed at the bottom of this invoice type. Leave empty to use the default.</p>
            <textarea
              id="template-footer"
              rows={3}
              value={footerValue}
              placeholder={tab.defaultFooter}
              onChange={(e) =>
                edit({ typeOverrides: { ...draft.typeOverrides, [tab.key]: { footerMessage: e.target.value } } })
              }
              className="mt-2 w-full rounded-md border border-gray-300 bg-white px-3 py-2 text-sm dark:border-gray-600 dark:bg-gray-800"
            />
          </section>
          <section className={card}>
            <div className="mb-3 flex flex-wrap items-center justify-between gap-2">
              <h2 className={cardTitle}>Live Preview</h2>
              <span className="rounded-full bg-gray-100 px-2.5 py-0.5 text-xs text-gray-600 dark:bg-gray-800 dark:text-gray-300">
                {previewBadge(tab.key, draft)}
              </span>
            </div>
            <div className="flex justify-center overflow-auto rounded-lg bg-gray-100 p-3 dark:bg-gray-800">
              <iframe
                title="Invoice preview"
                sandbox=""
                srcDoc={previewHtml}
                style={{ width: previewWidth(tab.key, draft), height: 680 }}
                className="rounded bg-white shadow"
              />
            </div>
          </section>
        </div>
      </div>
    </div>
  );
}

export default function InvoiceTemplateEditorView() {
  const user = useAppSelector((state) => state.auth.user);
  if (!mayEditTemplate(user?.role, user?.permissionCodes)) {
    return <AccessDeniedPanel title="Access Restricted" message="Invoice template management requires admin access." />;
  }
  return <Editor />;
}
