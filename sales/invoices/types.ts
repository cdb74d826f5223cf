// Records of the invoices list: one unified entry and the sale's detail.

import type { ReceiptOrder } from '../documents';

export type InvoiceType = 'sales' | 'repair' | 'medical' | 'installment' | 'refund';

export interface UnifiedInvoiceItem {
  id: string;
  type: InvoiceType | string;
  invoiceNumber: string;
  customerName?: string | null;
  totalAmount: number | string;
  amountPaid: number | string;
  status: string;
  date: string;
}

export interface SalesOrder extends ReceiptOrder {
  id: string;
  status: string;
  /** The number its receipt carried when it was sold offline. */
  provisionalNumber?: string | null;
  createdBy?: { name?: string | null } | null;
  lines?: (NonNullable<ReceiptOrder['lines']>[number] & { id?: string })[] | null;
}
