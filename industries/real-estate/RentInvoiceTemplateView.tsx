// RentInvoiceTemplateView (/admin/real-estate/rent-invoice-template): the
// printed rent invoice's template in the card template editor, previewed on
// a sample invoice for the current month.

import { useCallback, useEffect } from 'react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { CardTemplateEditor, useDocumentBusiness, type CardTemplateConfig } from '../../sales/documents';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { fetchSettings } from '../../sales/settings/settings-store';
import { buildRentInvoiceHtml } from './rentInvoicePrinter';
import { defaultRentTemplate, fetchRentTemplate, saveRentTemplate, selectRealEstate } from './store';

const pad = (n: number) => String(n).padStart(2, '0');

export default function RentInvoiceTemplateView() {
  const dispatch = useAppDispatch();
  const { symbol } = useCurrency();
  const business = useDocumentBusiness();
  const store = useAppSelector((s) => selectRealEstate(s).realEstateRentInvoiceTemplate);
  useEffect(() => {
    void dispatch(fetchRentTemplate());
    if (!business.loaded) void dispatch(fetchSettings());
    // Loaded once per opening.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [dispatch]);
  const preview = useCallback(
    (template: CardTemplateConfig) => {
      const now = new Date();
      const ym = `${now.getFullYear()}-${pad(now.getMonth() + 1)}`;
      const last = new Date(now.getFullYear(), now.getMonth() + 1, 0).getDate();
      return buildRentInvoiceHtml({
        invoice: { invoiceNumber: 'RE-RI-0001', propertyTitle: 'Sunrise Apartments', unitNumber: '101', tenantName: 'Sara Ahmed', periodStart: `${ym}-01`, periodEnd: `${ym}-${pad(last)}`, dueDate: `${ym}-05`, amount: 1200, status: 'Pending', paidAt: null, paymentMethod: null },
        symbol,
        businessName: business.name,
        businessLogoUrl: business.logoUrl,
        businessPhone: business.phone,
        businessEmail: business.email,
        businessAddress: business.address,
        template,
      });
    },
    [business.name, business.logoUrl, business.phone, business.email, business.address, symbol],
  );
  const save = async (form: CardTemplateConfig) => {
    const r = await dispatch(saveRentTemplate(form));
    if (r.meta.requestStatus === 'rejected') toast.error('Failed to save template');
    else toast.success('Rent invoice template saved');
  };
  return (
    <CardTemplateEditor
      title="Rent Invoice Template"
      subtitle="Customize the style and appearance of printed rent invoices"
      footerHelp="Printed at the bottom of every rent invoice."
      previewNote="Real business data · sample invoice"
      previewTitle="Rent invoice preview"
      idPrefix="rent"
      defaults={defaultRentTemplate()}
      config={store.config}
      loading={store.loading}
      saving={store.saving}
      onSave={(form) => void save(form)}
      preview={preview}
    />
  );
}
