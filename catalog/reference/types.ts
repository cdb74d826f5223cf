// The records of the catalogue reference lists as the service sends them.

export type Decimal = number | string;

export interface CategoryRecord {
  id: string;
  name: string;
  description?: string | null;
  parentId: string | null;
}

export interface SupplierRecord {
  id: string;
  name: string;
  email?: string | null;
  phone?: string | null;
  address?: string | null;
  notes?: string | null;
}

export interface ManufacturerRecord {
  id: string;
  name: string;
  phone?: string | null;
  email?: string | null;
  address?: string | null;
}

export interface DeviceModelRecord {
  id: string;
  name: string;
  model?: string | null;
  deviceType?: string | null;
  manufacturerId?: string | null;
}

export interface TaxRecord {
  id: string;
  name: string;
  percentage: Decimal;
  isActive: boolean;
}

export type ChargeType = 'fixed' | 'percentage';

export interface MiscChargeRecord {
  id: string;
  name: string;
  amount: Decimal;
  type: ChargeType;
  isActive: boolean;
  description?: string | null;
}

export interface DeviceConditionRecord {
  id: string;
  name: string;
  description?: string | null;
}

export type PaymentAccountType = 'bank' | 'wallet';

export interface PaymentAccountRecord {
  id: string;
  type: PaymentAccountType;
  bankName: string;
  accountTitle: string;
  accountNumber: string;
  iban: string | null;
  isActive: boolean;
}
