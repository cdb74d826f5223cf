// The business's document appearance: defaults, the overlay of a stored
// record on them, and the readers every printed document shares.

export type InvoiceStyle = 'classic' | 'modern' | 'minimal';
export type InvoiceFontSize = 'small' | 'medium' | 'large';
export type InvoicePaperSize = 'a4' | 'thermal-80' | 'thermal-58';

export type InvoiceDocumentType =
  | 'sales'
  | 'repair'
  | 'medical'
  | 'medicalInstallment'
  | 'installment'
  | 'prescription'
  | 'client'
  | 'clientInstallment';

export interface TypeOverride {
  footerMessage?: string;
}

export interface InvoiceTemplateConfig {
  style?: InvoiceStyle | string;
  primaryColor?: string;
  fontSize?: InvoiceFontSize | string;
  paperSize?: InvoicePaperSize | string;
  showLogo?: boolean;
  showBusinessName?: boolean;
  showBusinessPhone?: boolean;
  showBusinessEmail?: boolean;
  showBusinessAddress?: boolean;
  showCustomerPhone?: boolean;
  showCustomerEmail?: boolean;
  showOrderNumber?: boolean;
  showOrderDate?: boolean;
  showPaymentMethod?: boolean;
  showTaxBreakdown?: boolean;
  showTermsConditions?: boolean;
  ticketShowSerialNumber?: boolean;
  ticketShowAccessories?: boolean;
  ticketShowExpectedCompletion?: boolean;
  ticketShowAssignedTech?: boolean;
  ticketShowPriority?: boolean;
  ticketShowPhysicalLocation?: boolean;
  showPrescriptions?: boolean;
  typeOverrides?: Partial<Record<InvoiceDocumentType, TypeOverride>>;
}

/** The flag fields of the template, in editor order. */
export type TemplateFlag = {
  [K in keyof InvoiceTemplateConfig]-?: InvoiceTemplateConfig[K] extends boolean | undefined ? K : never;
}[keyof InvoiceTemplateConfig];

export interface DocumentTypeInfo {
  key: InvoiceDocumentType;
  label: string;
  featureCode: string;
  defaultFooter: string;
}

export const InvoiceDocumentTypes: readonly DocumentTypeInfo[] = [
  { key: 'sales', label: 'Sales Invoice', featureCode: 'pos_sales', defaultFooter: 'Thank you for your business!' },
  { key: 'repair', label: 'Repair Ticket', featureCode: 'create_tickets', defaultFooter: 'Please keep this receipt for device collection.' },
  { key: 'medical', label: 'Medical Invoice', featureCode: 'access_medical', defaultFooter: 'Thank you for choosing our medical services.' },
  {
    key: 'medicalInstallment',
    label: 'Medical Installment',
    featureCode: 'access_medical',
    defaultFooter: 'Thank you for your payment. Please make remaining payments on time.',
  },
  { key: 'installment', label: 'POS Installment', featureCode: 'pos_sales', defaultFooter: 'Please make payments on time. Thank you!' },
  {
    key: 'prescription',
    label: 'Prescription',
    featureCode: 'manage_prescriptions',
    defaultFooter: 'This prescription is valid as directed by the prescribing doctor.',
  },
  {
    key: 'client',
    label: 'Client Invoice',
    featureCode: 'client_invoice',
    defaultFooter: 'Thank you for your business. We look forward to working with you.',
  },
  {
    key: 'clientInstallment',
    label: 'Client Installment',
    featureCode: 'client_invoice',
    defaultFooter: 'Thank you for your payment. Please make remaining installments on time.',
  },
];

export function defaultFooter(type: InvoiceDocumentType): string {
  return InvoiceDocumentTypes.find((t) => t.key === type)?.defaultFooter ?? '';
}

export function defaultTypeOverrides(): Record<InvoiceDocumentType, TypeOverride> {
  const out = {} as Record<InvoiceDocumentType, TypeOverride>;
  for (const t of InvoiceDocumentTypes) out[t.key] = { footerMessage: t.defaultFooter };
  return out;
}

export const DEFAULT_PRIMARY_COLOR = '#2563eb';

export function defaultInvoiceTemplate(): Required<InvoiceTemplateConfig> {
  return {
    style: 'classic',
    primaryColor: DEFAULT_PRIMARY_COLOR,
    fontSize: 'medium',
    paperSize: 'a4',
    showLogo: true,
    showBusinessName: true,
    showBusinessPhone: true,
    showBusinessEmail: true,
    showBusinessAddress: false,
    showCustomerPhone: true,
    showCustomerEmail: false,
    showOrderNumber: true,
    showOrderDate: true,
    showPaymentMethod: true,
    showTaxBreakdown: true,
    showTermsConditions: true,
    ticketShowSerialNumber: true,
    ticketShowAccessories: true,
    ticketShowExpectedCompletion: true,
    ticketShowAssignedTech: true,
    ticketShowPriority: false,
    ticketShowPhysicalLocation: false,
    showPrescriptions: false,
    typeOverrides: defaultTypeOverrides(),
  };
}

/** The defaults overlaid with a stored record; a stored `typeOverrides` replaces the default one whole. */
export function overlayTemplate(stored: unknown): Required<InvoiceTemplateConfig> {
  const base = defaultInvoiceTemplate();
  if (!stored || typeof stored !== 'object' || Array.isArray(stored)) return base;
  const out: Record<string, unknown> = { ...base };
  for (const [key, value] of Object.entries(stored as Record<string, unknown>)) {
    if (value === undefined || value === null) continue;
    if (!(key in base)) continue;
    if (key === 'typeOverrides') {
      if (typeof value === 'object' && !Array.isArray(value)) out[key] = value;
      continue;
    }
    out[key] = value;
  }
  return out as Required<InvoiceTemplateConfig>;
}

/** A show flag is on unless it is exactly false; `showBusinessAddress` (and the off-by-default flags) must be true. */
export function flagOn(template: InvoiceTemplateConfig | null | undefined, flag: TemplateFlag): boolean {
  const value = template?.[flag];
  if (flag === 'showBusinessAddress') return value === true;
  return value !== false;
}

/** A flag that defaults to off counts only when exactly true. */
export function flagSet(template: InvoiceTemplateConfig | null | undefined, flag: TemplateFlag): boolean {
  return template?.[flag] === true;
}

/** The footer of a document type: the stored text (an empty one means no footer), else the default. */
export function templateFooter(template: InvoiceTemplateConfig | null | undefined, type: InvoiceDocumentType): string {
  const stored = template?.typeOverrides?.[type]?.footerMessage;
  return typeof stored === 'string' ? stored : defaultFooter(type);
}

export function templateColor(template: InvoiceTemplateConfig | null | undefined): string {
  const c = template?.primaryColor;
  return typeof c === 'string' && /^#[0-9a-fA-F]{6}$/.test(c) ? c : DEFAULT_PRIMARY_COLOR;
}

export function templateStyle(template: InvoiceTemplateConfig | null | undefined): InvoiceStyle {
  const s = template?.style;
  return s === 'modern' || s === 'minimal' || s === 'classic' ? s : 'classic';
}

export function isThermal(template: InvoiceTemplateConfig | null | undefined): boolean {
  return template?.paperSize === 'thermal-58' || template?.paperSize === 'thermal-80';
}

/** Page width in px: 220 (58 mm), 302 (80 mm), else 480. */
export function paperWidth(template: InvoiceTemplateConfig | null | undefined): number {
  if (template?.paperSize === 'thermal-58') return 220;
  if (template?.paperSize === 'thermal-80') return 302;
  return 480;
}

export function paperLabel(paper: string | undefined): string {
  if (paper === 'thermal-80') return 'Thermal 80mm';
  if (paper === 'thermal-58') return 'Thermal 58mm';
  return 'A4';
}

export function bodyFontSize(template: InvoiceTemplateConfig | null | undefined): string {
  switch (template?.fontSize) {
    case 'small':
      return '11px';
    case 'large':
      return '15px';
    default:
      return '13px';
  }
}

export function pagePadding(template: InvoiceTemplateConfig | null | undefined): string {
  return isThermal(template) ? '14px' : '28px';
}

/** The repair-ticket fields a template prints: the first four unless turned off, the last two only when turned on. */
export interface TicketFieldFlags {
  serialNumber: boolean;
  accessories: boolean;
  expectedCompletion: boolean;
  assignedTech: boolean;
  priority: boolean;
  physicalLocation: boolean;
}

export function ticketFieldFlags(template: InvoiceTemplateConfig | null | undefined): TicketFieldFlags {
  return {
    serialNumber: flagOn(template, 'ticketShowSerialNumber'),
    accessories: flagOn(template, 'ticketShowAccessories'),
    expectedCompletion: flagOn(template, 'ticketShowExpectedCompletion'),
    assignedTech: flagOn(template, 'ticketShowAssignedTech'),
    priority: flagSet(template, 'ticketShowPriority'),
    physicalLocation: flagSet(template, 'ticketShowPhysicalLocation'),
  };
}
