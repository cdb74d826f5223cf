// The new-ticket wizard's form and its pure rules: step gates, part lines,
// charge amounts, the estimated-cost pre-fill, the warranty in days and the
// create body (empty optional fields left out).

import { isPhoneValid } from '../../core/widgets/PhoneInput';
import { chargeValue, num, round2, type Priority } from './types';

export interface WizardForm {
  customerName: string;
  customerPhone: string;
  manufacturerId: string;
  deviceId: string;
  deviceType: string;
  brand: string;
  model: string;
  serialNumber: string;
  physicalLocation: string;
  issue: string;
  accessories: string;
  priority: Priority;
  estimatedCost: string;
  advancePayment: string;
  expectedCompletion: string;
  notes: string;
  taxId: string;
  isTaxExcluded: boolean;
  lockCode: string;
  warrantyDays: string;
}

export const emptyWizardForm = (): WizardForm => ({
  customerName: '',
  customerPhone: '',
  manufacturerId: '',
  deviceId: '',
  deviceType: '',
  brand: '',
  model: '',
  serialNumber: '',
  physicalLocation: '',
  issue: '',
  accessories: '',
  priority: 'Normal',
  estimatedCost: '',
  advancePayment: '',
  expectedCompletion: '',
  notes: '',
  taxId: '',
  isTaxExcluded: false,
  lockCode: '',
  warrantyDays: '',
});

export interface PartLine {
  productId: string;
  productName: string;
  quantity: number;
  unitPrice: number;
}

export interface ChosenCharge {
  name: string;
  amount: number;
  type: string;
}

export type WarrantyUnit = 'Days' | 'Months' | 'Years';
export type LockType = 'passcode' | 'pattern';

export interface WizardExtras {
  customerId: string | null;
  categoryChain: string[];
  lockType: LockType;
  pattern: number[];
  specifications: { key: string; value: string }[];
  parts: PartLine[];
  charges: ChosenCharge[];
  assignedUserId: string;
  status: string;
  warrantyUnit: WarrantyUnit;
}

export const emptyExtras = (): WizardExtras => ({
  customerId: null,
  categoryChain: [],
  lockType: 'passcode',
  pattern: [],
  specifications: [],
  parts: [],
  charges: [],
  assignedUserId: '',
  status: '',
  warrantyUnit: 'Days',
});

export const canLeaveStep1 = (form: WizardForm) => form.customerName.trim() !== '';
export const canLeaveStep3 = (form: WizardForm) => form.issue.trim() !== '';
export const canCreate = (form: WizardForm) =>
  form.customerName.trim() !== '' && form.issue.trim() !== '' && (form.customerPhone === '' || isPhoneValid(form.customerPhone));

/** Adds a product as a part line, or 1 to the quantity of its existing line. */
export function addPart(parts: readonly PartLine[], product: { id: string; name: string; price: unknown }): PartLine[] {
  const id = String(product.id);
  if (parts.some((p) => p.productId === id)) return parts.map((p) => (p.productId === id ? { ...p, quantity: p.quantity + 1 } : p));
  return [...parts, { productId: id, productName: product.name, quantity: 1, unitPrice: num(product.price) }];
}

/** A typed number, 0 when it does not parse. */
export const parsedOrZero = (text: string) => {
  const n = parseFloat(text);
  return Number.isFinite(n) ? n : 0;
};

export const linesTotal = (parts: readonly PartLine[]) => parts.reduce((s, p) => s + p.quantity * p.unitPrice, 0);
export const chosenChargesTotal = (charges: readonly ChosenCharge[], parts: number) =>
  charges.reduce((s, c) => s + chargeValue(c, parts), 0);
export const taxAmount = (base: number, percentage: number) => (base * percentage) / 100;

/** The pre-filled estimate: parts + charges, plus an excluded tax; null when not above 0. */
export function prefilledEstimate(parts: number, charges: number, taxExcluded: boolean, taxPercentage: number | null): string | null {
  let base = parts + charges;
  if (taxExcluded && taxPercentage !== null) base += taxAmount(base, taxPercentage);
  return base > 0 ? base.toFixed(2) : null;
}

export function warrantyInDays(value: string, unit: WarrantyUnit): number | null {
  if (value.trim() === '') return null;
  const n = Number(value);
  if (!Number.isFinite(n)) return null;
  return Math.round(n * (unit === 'Months' ? 30 : unit === 'Years' ? 365 : 1));
}

/** The POST body of "/admin/tickets". */
export function createBody(form: WizardForm, extras: WizardExtras): Record<string, unknown> {
  const body: Record<string, unknown> = { customerName: form.customerName, issue: form.issue, priority: form.priority };
  const optional: [string, string | null][] = [
    ['customerPhone', form.customerPhone],
    ['customerId', extras.customerId],
    ['assignedUserId', extras.assignedUserId],
    ['manufacturerId', form.manufacturerId],
    ['deviceId', form.deviceId],
    ['deviceType', form.deviceType],
    ['brand', form.brand],
    ['model', form.model],
    ['serialNumber', form.serialNumber],
    ['physicalLocation', form.physicalLocation],
    ['accessories', form.accessories],
    ['expectedCompletion', form.expectedCompletion],
    ['notes', form.notes],
    ['taxId', form.taxId],
  ];
  for (const [key, value] of optional) if (value !== null && value.trim() !== '') body[key] = value;
  if (extras.status && extras.status !== 'Default') body.status = extras.status;
  if (form.estimatedCost.trim() !== '') body.estimatedCost = round2(parsedOrZero(form.estimatedCost));
  if (form.advancePayment.trim() !== '') body.advancePayment = round2(parsedOrZero(form.advancePayment));
  if (extras.parts.length > 0) body.products = extras.parts.map((p) => ({ productId: p.productId, quantity: p.quantity, unitPrice: p.unitPrice }));
  if (extras.charges.length > 0) body.miscCharges = extras.charges.map((c) => ({ name: c.name, amount: c.amount, type: c.type }));
  const category = extras.categoryChain.at(-1);
  if (category) body.categoryId = category;
  body.isTaxExcluded = form.isTaxExcluded;
  if (extras.lockType === 'passcode' && form.lockCode !== '') {
    body.lockType = 'passcode';
    body.lockCode = form.lockCode;
  } else if (extras.lockType === 'pattern' && extras.pattern.length > 0) {
    body.lockType = 'pattern';
    body.lockCode = extras.pattern.join('-');
  }
  const warranty = warrantyInDays(form.warrantyDays, extras.warrantyUnit);
  if (warranty !== null) body.warrantyDays = warranty;
  const detailRows = extras.specifications.filter((s) => s.key.trim() !== '').map((s) => ({ key: s.key.trim(), value: s.value.trim() }));
  if (detailRows.length > 0) body.specifications = detailRows;
  return body;
}
