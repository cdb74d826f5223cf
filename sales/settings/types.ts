// The business settings record as GET "/admin/settings" answers it.

export interface BusinessSettings {
  id?: string;
  storeId?: string;
  name: string;
  ownerName?: string;
  businessType?: string;
  email: string;
  phone: string;
  country?: string;
  address: string;
  /** Logo address or stored-file key. */
  logoUrl: string | null;
  registrationNumber?: string;
  taxId?: string;
  nationalId?: string;
  currency?: string;
  taxRate?: number | string;
  timezone?: string;
  openingTime?: string;
  closingTime?: string;
  invoiceTerms: string | null;
  hasTransactions?: boolean;
  hasHRMSActivity?: boolean;
}

/** The fields "Save Profile" sends. */
export type ProfileFields = Pick<
  BusinessSettings,
  'name' | 'ownerName' | 'phone' | 'country' | 'address' | 'logoUrl' | 'registrationNumber' | 'taxId' | 'nationalId'
>;

/** The fields "Save General" sends. */
export interface GeneralFields {
  currency: string;
  taxRate: number;
  timezone: string;
  openingTime: string;
  closingTime: string;
  invoiceTerms: string;
}
