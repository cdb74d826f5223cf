// The editor of a card document's template (gaming ticket, rent invoice):
// back button, "Reset", "Save Template", style, colour, font size, the
// business details switches, the footer, and a live preview of a sample
// document in the business's real details.

import { useEffect, useMemo, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { ArrowLeft } from 'lucide-react';
import { fieldClass, labelClass, outlineButton, primaryButton } from '../../core/widgets/Modal';
import type { CardTemplateConfig } from './card';

type Flag = 'showLogo' | 'showBusinessName' | 'showBusinessPhone' | 'showBusinessEmail' | 'showBusinessAddress';
const flags: [Flag, string][] = [
  ['showLogo', 'Logo'],
  ['showBusinessName', 'Business Name'],
  ['showBusinessPhone', 'Phone'],
  ['showBusinessEmail', 'Email'],
  ['showBusinessAddress', 'Address'],
];

export interface CardTemplateEditorProps {
  title: string;
  subtitle: string;
  footerHelp: string;
  previewNote: string;
  previewTitle: string;
  idPrefix: string;
  defaults: CardTemplateConfig;
  config: CardTemplateConfig;
  loading: boolean;
  saving: boolean;
  onSave: (config: CardTemplateConfig) => void;
  preview: (config: CardTemplateConfig) => string;
}

export function CardTemplateEditor(props: CardTemplateEditorProps) {
  const navigate = useNavigate();
  const [form, setForm] = useState<CardTemplateConfig>(props.config);
  const [changed, setChanged] = useState(false);
  useEffect(() => {
    setForm(props.config);
    setChanged(false);
  }, [props.config]);

  const edit = (patch: Partial<CardTemplateConfig>) => {
    setForm((f) => ({ ...f, ...patch }));
    setChanged(true);
  };
  const { preview: build } = props;
  const preview = useMemo(() => build(form), [build, form]);

  const choice = <K extends 'style' | 'fontSize'>(key: K, values: CardTemplateConfig[K][]) => (
    <div className="flex gap-2">
      {values.map((v) => (
        <button key={v} type="button" aria-pressed={form[key] === v} onClick={() => edit({ [key]: v } as Partial<CardTemplateConfig>)} className={`rounded-lg border px-3 py-1.5 text-sm ${form[key] === v ? 'border-blue-600 bg-blue-50 text-blue-700' : 'border-gray-300'}`}>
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
            <h1 className="text-2xl font-bold">{props.title}</h1>
            <p className="text-sm text-gray-500">{props.subtitle}</p>
          </div>
        </div>
        <div className="flex gap-2">
          <button type="button" className={outlineButton} onClick={() => edit(props.defaults)}>
            Reset
          </button>
          <button type="button" className={primaryButton} disabled={!changed || props.saving} onClick={() => props.onSave(form)}>
            {props.saving ? 'Saving…' : 'Save Template'}
          </button>
        </div>
      </div>
      {props.loading ? (
        <div role="status" className="h-8 w-8 animate-spin rounded-full border-4 border-blue-600 border-t-transparent" />
      ) : (
        <div className="grid gap-6 lg:grid-cols-2">
          <div className="space-y-5">
            <div>
              <span className={labelClass}>Style</span>
              {choice('style', ['classic', 'modern', 'minimal'])}
            </div>
            <div>
              <label htmlFor={`${props.idPrefix}-color`} className={labelClass}>Primary Color</label>
              <div className="flex gap-2">
                <input type="color" aria-label="Color picker" value={/^#[0-9a-fA-F]{6}$/.test(form.primaryColor) ? form.primaryColor : '#2563eb'} onChange={(e) => edit({ primaryColor: e.target.value })} />
                <input id={`${props.idPrefix}-color`} maxLength={7} className={fieldClass} value={form.primaryColor} onChange={(e) => edit({ primaryColor: e.target.value })} />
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
                  <input type="checkbox" role="switch" aria-label={label} checked={form[key]} onChange={(e) => edit({ [key]: e.target.checked } as Partial<CardTemplateConfig>)} />
                </label>
              ))}
            </div>
          </div>
          <div className="space-y-5">
            <div>
              <label htmlFor={`${props.idPrefix}-footer`} className={labelClass}>Footer Message</label>
              <p className="mb-1 text-xs text-gray-500">{props.footerHelp}</p>
              <textarea id={`${props.idPrefix}-footer`} rows={3} className={fieldClass} placeholder={props.defaults.footerText} value={form.footerText} onChange={(e) => edit({ footerText: e.target.value })} />
            </div>
            <div>
              <div className="font-semibold">Live Preview</div>
              <p className="mb-2 text-xs text-gray-500">{props.previewNote}</p>
              <iframe title={props.previewTitle} sandbox="" srcDoc={preview} width={480} height={620} className="rounded-lg border border-gray-200 bg-white" />
            </div>
          </div>
        </div>
      )}
    </div>
  );
}
