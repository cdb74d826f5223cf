// GamingTicketTemplateView (/admin/gaming-ticket-template): the printed
// ticket's template in the card template editor, with a live preview of a
// sample ticket.

import { useCallback, useEffect, useState } from 'react';
import { toast } from '../../core/feedback/toast';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { CardTemplateEditor, type CardTemplateConfig } from '../../sales/documents';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { fetchSettings } from '../../sales/settings/settings-store';
import { useTicketBusiness } from './business';
import { buildTicketHtml } from './ticketPrinter';
import { fetchTicketTemplate, saveTicketTemplate, selectTicketsDesk } from './tickets-store';
import { defaultTicketTemplate, type GamingTicketTemplateConfig } from './types';

export default function GamingTicketTemplateView() {
  const dispatch = useAppDispatch();
  const { symbol } = useCurrency();
  const business = useTicketBusiness();
  const store = useAppSelector((s) => selectTicketsDesk(s).gamingTicketTemplate);
  const [started] = useState(() => Date.now());

  useEffect(() => {
    void dispatch(fetchTicketTemplate());
    if (!business.loaded) void dispatch(fetchSettings());
    // Loaded once per opening.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [dispatch]);

  const preview = useCallback(
    (template: CardTemplateConfig) =>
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
        template: template as GamingTicketTemplateConfig,
      }),
    [business.name, business.logoUrl, business.phone, business.email, business.address, symbol, started],
  );

  const save = async (form: CardTemplateConfig) => {
    const result = await dispatch(saveTicketTemplate(form as GamingTicketTemplateConfig));
    if (result.meta.requestStatus === 'rejected') toast.error('Failed to save template');
    else toast.success('Gaming ticket template saved');
  };

  return (
    <CardTemplateEditor
      title="Gaming Ticket Template"
      subtitle="Customize the style and appearance of printed gaming tickets"
      footerHelp="Printed at the bottom of every gaming ticket."
      previewNote="Real business data · sample ticket"
      previewTitle="Ticket preview"
      idPrefix="ticket"
      defaults={defaultTicketTemplate()}
      config={store.config}
      loading={store.loading}
      saving={store.saving}
      onSave={(form) => void save(form)}
      preview={preview}
    />
  );
}
