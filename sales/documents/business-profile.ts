// The business profile the documents print, from the settings store; loaded
// once when the store does not hold it yet.

import { useEffect } from 'react';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { fetchSettings } from '../settings/settings-store';

export interface BusinessProfile {
  name?: string | null;
  phone?: string | null;
  email?: string | null;
  address?: string | null;
  logoUrl?: string | null;
  invoiceTerms?: string | null;
}

export function useBusinessProfile(): BusinessProfile | null {
  const dispatch = useAppDispatch();
  const settings = useAppSelector((state) => state.admin.settings.settings) as BusinessProfile | null;
  const missing = settings === null;
  useEffect(() => {
    if (missing) void dispatch(fetchSettings());
    // Once per opening: a failed load is not retried.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [dispatch]);
  return settings;
}
