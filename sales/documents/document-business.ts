// The business details printed documents show, read from the business
// settings (admin.settings).

import { useAppSelector } from '../../core/store/hooks';
import { isRecord } from '../../core/storage/keys';

export interface DocumentBusiness {
  name: string;
  logoUrl: string | null;
  phone: string | null;
  email: string | null;
  address: string | null;
  loaded: boolean;
}

export function useDocumentBusiness(): DocumentBusiness {
  const admin = useAppSelector((state) => state.admin as Record<string, unknown>);
  const settings = isRecord(admin.settings) && isRecord(admin.settings.settings) ? admin.settings.settings : null;
  const text = (v: unknown) => (typeof v === 'string' && v.trim() ? v.trim() : null);
  return {
    name: text(settings?.name) ?? 'My Business',
    logoUrl: text(settings?.logoUrl),
    phone: text(settings?.phone),
    email: text(settings?.email),
    address: text(settings?.address),
    loaded: settings !== null,
  };
}
