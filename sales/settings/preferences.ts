// The device's own POS preference: vendor suggestions while searching
// products ("vendor_suggestions_enabled"; absent counts as on).

import { StorageKeys } from '../../core/storage/keys';

export function vendorSuggestionsEnabled(): boolean {
  return localStorage.getItem(StorageKeys.vendorSuggestions) !== 'false';
}

export function setVendorSuggestionsEnabled(enabled: boolean): void {
  localStorage.setItem(StorageKeys.vendorSuggestions, enabled ? 'true' : 'false');
}
