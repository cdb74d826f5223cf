// Small pieces the desk's views share: the page header, a status chip, and
// the print context (business profile and document template).

import { useEffect, type ReactNode } from 'react';
import { Pencil, Trash2 } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { isRecord } from '../../core/storage/keys';
import { fetchInvoiceTemplate, type InvoiceTemplateConfig } from '../../sales/documents';
import { fetchSettings } from '../../sales/settings/settings-store';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import type { ClinicPrintContext } from './print';

export function PageHeader({ title, subtitle, action }: { title: string; subtitle?: string; action?: ReactNode }) {
  return (
    <div className="flex flex-wrap items-start justify-between gap-3">
      <div>
        <h1 className="text-2xl font-bold">{title}</h1>
        {subtitle && <p className="text-sm text-gray-500">{subtitle}</p>}
      </div>
      {action}
    </div>
  );
}

export function Chip({ tone, children }: { tone: string; children: ReactNode }) {
  return <span className={`inline-block rounded-full px-2 py-0.5 text-xs font-medium ${tone}`}>{children}</span>;
}

/** Loads the business settings and the document template once, and answers what the prints read. */
export function usePrintContext(): ClinicPrintContext & { taxRate: number } {
  const dispatch = useAppDispatch();
  const { symbol, invoiceTerms } = useCurrency();
  const admin = useAppSelector((state) => state.admin as Record<string, unknown>);
  const layoutName = useAppSelector((state) => state.auth.user?.businessName ?? '');
  const settings = isRecord(admin.settings) && isRecord(admin.settings.settings) ? admin.settings.settings : null;
  const template = isRecord(admin.invoiceTemplate) && isRecord(admin.invoiceTemplate.config) ? (admin.invoiceTemplate.config as InvoiceTemplateConfig) : null;
  useEffect(() => {
    void dispatch(fetchSettings());
    void dispatch(fetchInvoiceTemplate());
  }, [dispatch]);
  const text = (v: unknown) => (typeof v === 'string' && v.trim() ? v.trim() : null);
  return {
    clinicName: text(settings?.name) ?? text(layoutName) ?? 'Medical Clinic',
    phone: text(settings?.phone),
    email: text(settings?.email),
    address: text(settings?.address),
    logoUrl: text(settings?.logoUrl),
    template,
    symbol,
    invoiceTerms: invoiceTerms || text(settings?.invoiceTerms),
    taxRate: Number(settings?.taxRate) || 0,
  };
}

export const cardClass = 'rounded-xl border border-gray-200 bg-white p-4 shadow-sm dark:border-gray-700 dark:bg-gray-900';

/** Edit and delete buttons of a follow-up card: the deletion asks the device's confirmation, then toasts "Deleted". */
export function EditDeleteButtons({ what, confirmText, onEdit, remove, onRemoved }: { what: string; confirmText: string; onEdit: () => void; remove: () => Promise<unknown>; onRemoved: () => void }) {
  return (
    <div className="flex gap-2">
      <button type="button" aria-label={`Edit ${what}`} onClick={onEdit}>
        <Pencil className="h-4 w-4" />
      </button>
      <button
        type="button"
        aria-label={`Delete ${what}`}
        className="text-red-600"
        onClick={() => {
          if (!window.confirm(confirmText)) return;
          void remove().then(() => {
            toast.success('Deleted');
            onRemoved();
          });
        }}
      >
        <Trash2 className="h-4 w-4" />
      </button>
    </div>
  );
}
