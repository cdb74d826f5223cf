// What the arcade checkout print reads from the store: the business settings
// (admin.settings) and the invoice template (admin.invoiceTemplate).

import { useAppSelector } from '../../core/store/hooks';
import { isRecord } from '../../core/storage/keys';
import type { InvoiceTemplateConfig } from '../../sales/documents';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import type { ArcadePrintContext } from './format';

export function useArcadePrintContext(): ArcadePrintContext & { logoUrl: string | null } {
  const currency = useCurrency();
  const admin = useAppSelector((state) => state.admin as Record<string, unknown>);
  const settings = isRecord(admin.settings) && isRecord(admin.settings.settings) ? admin.settings.settings : null;
  const template = isRecord(admin.invoiceTemplate) && isRecord(admin.invoiceTemplate.config) ? (admin.invoiceTemplate.config as InvoiceTemplateConfig) : null;
  const text = (v: unknown) => (typeof v === 'string' && v.trim() ? v.trim() : null);
  return {
    businessName: text(settings?.name) ?? 'My Business',
    businessPhone: text(settings?.phone),
    businessEmail: text(settings?.email),
    businessAddress: text(settings?.address),
    logoUrl: text(settings?.logoUrl),
    symbol: currency.symbol,
    invoiceTerms: currency.invoiceTerms,
    template,
  };
}
