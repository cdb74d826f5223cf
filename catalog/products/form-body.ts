// The product form's state and the create and update bodies made from it.

import type { IndustryField } from './industry-fields';
import type { ProductRecord } from './types';

export interface ProductFormState {
  name: string;
  sku: string;
  barcode: string;
  category: string;
  categoryId: string;
  price: string;
  minSellingPrice: string;
  cost: string;
  stock: string;
  lowStockThreshold: string;
  supplier: string;
  supplierId: string;
  description: string;
  condition: string;
  physicalLocation: string;
  imageUrl: string;
  taxId: string;
  isTaxExcluded: boolean;
  warrantyDays: string;
  manufacturerId: string;
  deliveryCharge: string;
  deliveryPaymentMethods: string;
}

export type IndustryValues = Record<string, string | boolean>;

export const emptyForm: ProductFormState = {
  name: '', sku: '', barcode: '', category: '', categoryId: '', price: '', minSellingPrice: '', cost: '', stock: '',
  lowStockThreshold: '', supplier: '', supplierId: '', description: '', condition: '', physicalLocation: '', imageUrl: '',
  taxId: '', isTaxExcluded: false, warrantyDays: '', manufacturerId: '', deliveryCharge: '', deliveryPaymentMethods: '',
};

const text = (v: unknown) => (v === null || v === undefined ? '' : String(v));

/** The form's values for an existing product; industry dates keep their first 10 characters. */
export function formFromProduct(p: ProductRecord, fields: readonly IndustryField[]): { form: ProductFormState; industry: IndustryValues } {
  const form: ProductFormState = {
    name: text(p.name), sku: text(p.sku), barcode: text(p.barcode), category: text(p.category), categoryId: text(p.categoryId),
    price: text(p.price), minSellingPrice: text(p.minSellingPrice), cost: text(p.cost), stock: text(p.stock),
    lowStockThreshold: text(p.lowStockThreshold), supplier: text(p.supplier), supplierId: text(p.supplierId),
    description: text(p.description), condition: text(p.condition), physicalLocation: text(p.physicalLocation),
    imageUrl: text(p.imageUrl), taxId: text(p.taxId), isTaxExcluded: p.isTaxExcluded === true, warrantyDays: text(p.warrantyDays),
    manufacturerId: text(p.manufacturerId), deliveryCharge: text(p.deliveryCharge), deliveryPaymentMethods: text(p.deliveryPaymentMethods),
  };
  const industry: IndustryValues = {};
  for (const f of fields) {
    const value = p[f.key];
    if (value === undefined || value === null) continue;
    if (f.type === 'checkbox') industry[f.key] = value === true;
    else industry[f.key] = f.type === 'date' ? String(value).slice(0, 10) : String(value);
  }
  return { form, industry };
}

const decimal = (v: string) => {
  const n = parseFloat(v);
  return Number.isFinite(n) ? n : 0;
};
/** A quantity as typed, to the thousandth (stock is kept in thousandths). */
const quantity = (v: string) => Math.round(decimal(v) * 1000) / 1000;
const whole = (v: string) => {
  const n = parseInt(v, 10);
  return Number.isFinite(n) ? n : 0;
};

const OptionalTexts = ['sku', 'barcode', 'category', 'categoryId', 'supplierId', 'description', 'condition', 'physicalLocation', 'taxId', 'manufacturerId'] as const;

function commonBody(form: ProductFormState, industry: IndustryValues, fields: readonly IndustryField[], imageUrl: string): Record<string, unknown> {
  const body: Record<string, unknown> = { name: form.name };
  for (const key of OptionalTexts) if (form[key].trim() !== '') body[key] = form[key].trim();
  body.price = decimal(form.price);
  body.minSellingPrice = decimal(form.minSellingPrice);
  body.cost = decimal(form.cost);
  body.lowStockThreshold = whole(form.lowStockThreshold);
  if (imageUrl) body.imageUrl = imageUrl;
  body.isTaxExcluded = form.isTaxExcluded;
  const warranty = parseInt(form.warrantyDays, 10);
  body.warrantyDays = form.warrantyDays.trim() === '' || !Number.isFinite(warranty) ? null : warranty;
  for (const f of fields) {
    const value = industry[f.key];
    if (value === undefined || value === '' || value === false) continue;
    body[f.key] = value;
  }
  return body;
}

/** POST "/admin/products": optional texts left out when empty. */
export function createBody(form: ProductFormState, industry: IndustryValues, fields: readonly IndustryField[], imageUrl: string): Record<string, unknown> {
  const body = commonBody(form, industry, fields, imageUrl);
  body.stock = quantity(form.stock);
  const charge = parseFloat(form.deliveryCharge);
  body.deliveryCharge = form.deliveryCharge.trim() === '' || !Number.isFinite(charge) ? null : charge;
  body.deliveryPaymentMethods = form.deliveryPaymentMethods.trim() === '' ? null : form.deliveryPaymentMethods;
  return body;
}

/**
 * PATCH "/admin/products/<id>": as the create body without the delivery
 * fields, plus status. A field the product had and the form emptied is sent
 * as null, so clearing it (or removing the image) takes effect. Stock goes
 * only when the user changed it, as typed: sales made while the form was
 * open must not be overwritten by the figure it opened with.
 */
export function updateBody(
  form: ProductFormState,
  industry: IndustryValues,
  fields: readonly IndustryField[],
  imageUrl: string,
  status: string,
  original: ProductRecord,
): Record<string, unknown> {
  const body = commonBody(form, industry, fields, imageUrl);
  body.status = status;
  if (form.stock.trim() !== text(original.stock).trim() && quantity(form.stock) !== quantity(text(original.stock))) body.stock = quantity(form.stock);
  for (const key of OptionalTexts) {
    if (body[key] === undefined && text(original[key]).trim() !== '') body[key] = null;
  }
  if (!imageUrl && text(original.imageUrl) !== '') body.imageUrl = null;
  for (const f of fields) {
    const had = original[f.key] !== undefined && original[f.key] !== null && original[f.key] !== '' && original[f.key] !== false;
    if (body[f.key] === undefined && had) body[f.key] = f.type === 'checkbox' ? false : null;
  }
  return body;
}
