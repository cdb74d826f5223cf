// GamingTicketTemplateView (/admin/gaming-ticket-template): the printed
// ticket's style, colour, size, business details and footer, with a live
// preview of a sample ticket.

import { useEffect, useMemo, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { ArrowLeft } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { fieldClass, labelClass, outlineButton, primaryButton } from '../../core/widgets/Modal';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { fetchSettings } from '../../sales/settings/settings-store';
import { useTicketBusiness } from './business';
import { buildTicketHtml } from './ticketPrinter';
import { fetchTicketTemplate, saveTicketTemplate, selectTicketsDesk } from './tickets-store';
import { DEFAULT_FOOTER, defaultTicketTemplate, type GamingTicketTemplateConfig } from './types';

type Flag = 'showLogo' | 'showBusinessName' | 'showBusinessPhone' | 'showBusinessEmail' | 'showBusinessAddress';
const flags: [Flag, string][] = [
  ['showLogo', 'Logo'],
  ['showBusinessName', 'Business Name'],
  ['showBusinessPhone', 'Phone'],
  ['showBusinessEmail', 'Email'],
  ['showBusinessAddress', 'Address'],
];

export default function GamingTicketTemplateView() {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const { symbol } = useCurrency();
  const business = useTicketBusiness();
  const store = useAppSelector((s) => selectTicketsDesk(s).gamingTicketTemplate);
  const [form, setForm] = useState<GamingTicketTemplateConfig>(store.config);
  const [changed, setChanged] = useState(false);
  const [started] = useState(() => Date.now());

  useEffect(() => {
    void dispatch(fetchTicketTemplate());
    if (!business.loaded) void dispatch(fetchSettings());
    // Loaded once per opening.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [dispatch]);
  useEffect(() => {
    setForm(store.config);
    setChanged(false);
  }, [store.config]);

  const edit = (patch: Partial<GamingTicketTemplateConfig>) => {
    setForm((f) => ({ ...f, ...patch }));
    setChanged(true);
  };

  const preview = useMemo(
    () =>
      buildTicketHtml({
        ticket: {
          ticketNumber: 'GT-001',
          ticketName: 'Birthday Party',
          customerName: 'Sara Ahmed',
          numberOfUsers: 2,
          durationMinutes: 120,
          amount: 18,
          startTime: new Date(started).toISOString(),
          expiresAt: new Date(started + 2 * 3600_000).toISOString(),
        },
        symbol,
        businessName: business.name,
        businessLogoUrl: business.logoUrl,
        businessPhone: business.phone,
        businessEmail: business.email,
        businessAddress: business.address,
        template: form,
      }),
    [form, business, symbol, started],
  );

  const save = async () => {
    const result = await dispatch(saveTicketTemplate(form));
    if (result.meta.requestStatus === 'rejected') toast.error('Failed to save template');
    else toast.success('Gaming ticket template saved');
  };

  const choice = <K extends 'style' | 'fontSize'>(key: K, values: GamingTicketTemplateConfig[K][]) => (
    <div className="flex gap-2">
      {values.map((v) => (
        <button key={v} type="button" aria-pressed={form[key] === v} onClick={() => edit({ [key]: v } as Partial<GamingTicketTemplateConfig>)} className={`rounded-lg border px-3 py-1.5 text-sm ${form[key] === v ? 'border-blue-600 bg-blue-50 text-blue-700' : 'border-gray-300'}`}>
          {v}
        </button>
      ))}
    </div>
  );

  return (
    <div className="space-y-6 p-6">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div className="flex items-start gap-3">
          <button type="button" aria-label="Back" className={outlineButton} onClick={() => navigate(-1)}>
            <ArrowLeft className="h-4 w-4" />
          </button>
          <div>
            <h1 className="text-2xl font-bold">Gaming Ticket Template</h1>
            <p className="text-sm text-gray-500">Customize the style and appearance of printed gaming tickets</p>
          </div>
        </div>
        <div className="flex gap-2">
          <button type="button" className={outlineButton} onClick={() => edit(defaultTicketTemplate())}>
            Reset
          </button>
          <button type="button" className={primaryButton} disabled={!changed || store.saving} onClick={() => void save()}>
            {store.saving ? 'Saving…' : 'Save Template'}
          </button>
        </div>
      </div>
      {store.loading ? (
        <div role="status" className="h-8 w-8 animate-spin rounded-full border-4 border-blue-600 border-t-transparent" />
      ) : (
        <div className="grid gap-6 lg:grid-cols-2">
          <div className="space-y-5">
            <div>
              <span className={labelClass}>Style</span>
              {choice('style', ['classic', 'modern', 'minimal'])}
            </div>
            <div>
              <label htmlFor="ticket-color" className={labelClass}>Primary Color</label>
              <div className="flex gap-2">
                <input type="color" aria-label="Color picker" value={/^#[0-9a-fA-F]{6}$/.test(form.primaryColor) ? form.primaryColor : '#2563eb'} onChange={(e) => edit({ primaryColor: e.target.value })} />
                <input id="ticket-color" maxLength={7} className={fieldClass} value={form.primaryColor} onChange={(e) => edit({ primaryColor: e.target.value })} />
              </div>
            </div>
            <div>
              <span className={labelClass}>Font Size</span>
              {choice('fontSize', ['small', 'medium', 'large'])}
            </div>
            <div>
              <div className="font-semibold">Business Info</div>
              <p className="mb-2 text-xs text-gray-500">Pulled from your business settings</p>
              {flags.map(([key, label]) => (
                <label key={key} className="flex items-center justify-between py-1 text-sm">
                  {label}
                  <input type="checkbox" role="switch" aria-label={label} checked={form[key]} onChange={(e) => edit({ [key]: e.target.checked } as Partial<GamingTicketTemplateConfig>)} />
                </label>
              ))}
            </div>
          </div>
          <div className="space-y-5">
            <div>
              <label htmlFor="ticket-footer" className={labelClass}>Footer Message</label>
              <p className="mb-1 text-xs text-gray-500">Printed at the bottom of every gaming ticket.</p>
              <textarea id="ticket-footer" rows={3} className={fieldClass} placeholder={DEFAULT_FOOTER} value={form.footerText} onChange={(e) => edit({ footerText: e.target.value })} />
            </div>
            <div>
              <div className="font-semibold">Live Preview</div>
              <p className="mb-2 text-xs text-gray-500">Real business data · sample ticket</p>
              <iframe title="Ticket preview" sandbox="" srcDoc={preview} width={480} height={620} className="rounded-lg border border-gray-200 bg-white" />
            </div>
          </div>
        </div>
      )}
    </div>
  );
}
