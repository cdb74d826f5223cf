// The records of the real-estate desk and its pipeline as the service sends them.

export interface Named {
  id: string;
  name: string;
}
export interface StaffRef {
  id: string;
  fullName: string;
}

export interface PropertyUnit {
  id: string;
  propertyId?: string;
  unitNumber: string | null;
  purpose: string | null;
  listPrice: number;
  currency: string | null;
  bedrooms: number;
  bathrooms: number;
  areaSqFt: number;
  furnishing: string | null;
  status: string;
}

export interface RealEstateProperty {
  id: string;
  referenceNumber: string;
  title: string;
  propertyType: string | null;
  isMultiUnit: boolean;
  addressLine1: string;
  addressLine2: string | null;
  city: string;
  state: string | null;
  country: string;
  postalCode: string | null;
  description: string | null;
  amenities: string[];
  yearBuilt: number | null;
  owner: Named | null;
  status: 'Active' | 'Archived' | string;
  totalUnits: number;
  units?: PropertyUnit[];
}

export type OptionListType = 'property_type' | 'purpose' | 'furnishing';
export interface PropertyOption {
  id: string;
  listType: OptionListType;
  name: string;
}

export interface LeaseSignature {
  id: string;
  signerName: string;
  signerRole: string;
  channel: string;
  status: string;
  signedAt: string | null;
  intact?: boolean;
}

export interface Lease {
  id: string;
  referenceNumber: string;
  unit: { id: string; unitNumber: string | null; property: { id?: string; title: string } };
  tenant: Named | null;
  agent: StaffRef | null;
  startDate: string;
  endDate: string;
  rentAmount: number;
  currency: string;
  billingCycle: 'Monthly' | 'Quarterly' | 'Annually' | string;
  dueDayOfMonth: number;
  depositAmount: number | null;
  notes: string | null;
  status: 'Active' | 'Expired' | 'Terminated' | 'Renewed' | string;
  renewalOfLeaseId: string | null;
  signatures?: LeaseSignature[];
}

export interface RentInvoice {
  id: string;
  invoiceNumber: string;
  lease: { unit: { unitNumber: string | null; property: { title: string } }; tenant: { name: string } | null };
  periodStart: string;
  periodEnd: string;
  dueDate: string;
  amount: number;
  paidAmount?: number;
  currency: string | null;
  status: 'Pending' | 'Paid' | 'Overdue' | 'Cancelled' | string;
  paidAt: string | null;
  paymentMethod: string | null;
}

export interface UnitMatch {
  id: string;
  label: string;
  status: string;
  purpose?: string | null;
}

export interface RealEstateSummary {
  properties?: { total?: number; totalUnits?: number; unitsByStatus?: { Available?: number; Leased?: number } };
  leads?: { active?: number };
  deals?: { open?: { count?: number; valueUSD?: number }; wonThisMonth?: { count?: number; valueUSD?: number } };
  leases?: { active?: { count?: number; monthlyValueUSD?: number } };
  rent?: { dueSoonCount?: number; overdue?: { count?: number; amountUSD?: number } };
  maintenance?: { open?: number; urgent?: number };
  viewings?: { upcoming?: number };
}

export interface Lead {
  id: string;
  referenceNumber: string;
  name: string;
  phone: string | null;
  email: string | null;
  source: string;
  interestType: 'buy' | 'rent' | null;
  budgetMin: number | null;
  budgetMax: number | null;
  assignedAgent: StaffRef | null;
  notes: string | null;
  stage: string;
  lastContactedAt: string | null;
}

export interface DealColumn {
  id: string;
  name: string;
  isWonStage: boolean;
  isLostStage: boolean;
}

export interface Deal {
  id: string;
  referenceNumber: string;
  dealType: 'sale' | 'lease' | string;
  unit: { id?: string; unitNumber?: string | null; property: { title: string } } | null;
  customer: { name: string } | null;
  agent: StaffRef | null;
  dealValue: number;
  currency: string;
  expectedCloseDate: string | null;
  notes: string | null;
  column: { id: string };
  order: number;
  status: string;
  leaseId: string | null;
}

export interface PropertyViewing {
  id: string;
  unit: { property: { title: string } } | null;
  lead: { name: string } | null;
  customer: { name: string } | null;
  agent: StaffRef | null;
  scheduledDate: string;
  scheduledTime: string;
  durationMinutes: number;
  notes: string | null;
  status: string;
  feedback: string | null;
}

export interface MaintenanceRequest {
  id: string;
  referenceNumber: string;
  unit: { property: { title: string } } | null;
  tenant: { name: string } | null;
  title: string;
  description: string | null;
  category: string;
  priority: string;
  assignedTo: StaffRef | null;
  status: string;
  resolutionNotes: string | null;
}

export interface SigningView {
  businessName: string;
  signerName: string;
  signerRole: string;
  expiresAt: string;
  lease: {
    referenceNumber: string;
    propertyTitle: string;
    unitNumber: string | null;
    tenantName: string | null;
    startDate: string;
    endDate: string;
    rentAmount: number;
    currency: string;
    billingCycle: string;
    status: string;
  };
  leaseText: string;
}
