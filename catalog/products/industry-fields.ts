// The industry fields of a product, chosen by the business type.

export type IndustryFieldType = 'text' | 'textarea' | 'select' | 'checkbox' | 'date';

export interface IndustryField {
  key: string;
  label: string;
  type: IndustryFieldType;
  section: string;
  placeholder?: string;
  options?: readonly string[];
}

const medicine: readonly IndustryField[] = [
  { key: 'genericName', label: 'Generic Name', type: 'text', section: 'Medicine Details', placeholder: 'e.g. Paracetamol' },
  { key: 'manufacturer', label: 'Manufacturer / Company', type: 'text', section: 'Medicine Details', placeholder: 'e.g. GSK, Abbott' },
  { key: 'strength', label: 'Strength / Potency', type: 'text', section: 'Medicine Details', placeholder: 'e.g. 500mg, 250mg/5ml' },
  {
    key: 'dosageForm',
    label: 'Dosage Form',
    type: 'select',
    section: 'Medicine Details',
    options: ['Tablet', 'Capsule', 'Syrup', 'Injection', 'Cream', 'Drops', 'Gel', 'Powder', 'Inhaler', 'Patch', 'Suppository', 'Lozenge', 'Spray'],
  },
  { key: 'packSize', label: 'Pack Size', type: 'text', section: 'Medicine Details', placeholder: 'e.g. Strip of 10, 100ml bottle' },
  { key: 'saltComposition', label: 'Salt / Active Ingredients', type: 'textarea', section: 'Medical Info', placeholder: 'e.g. Paracetamol 500mg + Caffeine 65mg' },
  { key: 'usage', label: 'Usage / Indication', type: 'textarea', section: 'Medical Info', placeholder: 'e.g. Fever, pain, headache' },
  { key: 'storageInstructions', label: 'Storage Instructions', type: 'text', section: 'Medical Info', placeholder: 'e.g. Keep below 25°C, away from light' },
  { key: 'prescriptionRequired', label: 'Prescription Required', type: 'checkbox', section: 'Medical Info' },
  { key: 'controlledDrug', label: 'Controlled Drug', type: 'checkbox', section: 'Medical Info' },
  { key: 'batchNumber', label: 'Batch Number', type: 'text', section: 'Batch & Expiry', placeholder: 'e.g. BN-2024-001' },
  { key: 'expiryDate', label: 'Expiry Date', type: 'date', section: 'Batch & Expiry' },
];

const clothing: readonly IndustryField[] = [
  { key: 'size', label: 'Size', type: 'select', section: 'Clothing Details', options: ['XS', 'S', 'M', 'L', 'XL', 'XXL', 'XXXL'] },
  { key: 'color', label: 'Color', type: 'text', section: 'Clothing Details', placeholder: 'e.g. Black, Navy Blue' },
  { key: 'material', label: 'Material / Fabric', type: 'text', section: 'Clothing Details', placeholder: 'e.g. Cotton, Polyester, Silk' },
];

/** The fields of a business type (compared in lower case); none for other types. */
export function industryFieldsFor(businessType: string | null | undefined): readonly IndustryField[] {
  const type = (businessType ?? '').toLowerCase();
  if (type === 'pharmacy' || type === 'pharmaceutical') return medicine;
  if (type === 'clothing' || type === 'apparel' || type === 'fashion') return clothing;
  return [];
}

/** The fields grouped by section, in order. */
export function industrySections(fields: readonly IndustryField[]): [string, IndustryField[]][] {
  const sections = new Map<string, IndustryField[]>();
  for (const f of fields) sections.set(f.section, [...(sections.get(f.section) ?? []), f]);
  return [...sections.entries()];
}
