// What printing a payslip needs from the store: the template, the business
// profile and the currency symbol; returns the document builder and printer.

import { useCallback } from 'react';
import { useAppSelector } from '../../core/store/hooks';
import { useBusinessProfile } from '../../sales/documents/business-profile';
import { useCurrency } from '../../sales/settings/CurrencyContext';
import { buildPayslipHtml, printPayslip } from './payslip-document';
import type { Payslip, PayslipTemplate } from './types';

export function usePayslipDocument() {
  const template = useAppSelector((state) => state.admin.payslipTemplate.config);
  const businessName = useAppSelector((state) => state.auth.user?.businessName) || 'Business';
  const profile = useBusinessProfile();
  const { symbol } = useCurrency();
  const build = useCallback(
    (slip: Payslip, period: string, override?: PayslipTemplate) =>
      buildPayslipHtml({
        slip,
        period,
        businessName,
        symbol,
        template: override ?? template,
        logoUrl: profile?.logoUrl,
        phone: profile?.phone,
        email: profile?.email,
        address: profile?.address,
      }),
    [businessName, symbol, template, profile],
  );
  const print = useCallback((slip: Payslip, period: string) => printPayslip(build(slip, period)), [build]);
  return { build, print, template };
}
