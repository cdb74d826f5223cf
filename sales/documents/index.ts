// Printed sales documents and the business's document template.

export {
  buildInvoiceHtml,
  printInvoice,
  invoiceWindowWidth,
  INVOICE_WINDOW_HEIGHT,
  chargeAmount,
  includedNote,
  safeImageUrl,
  type InvoicePrintInput,
  type InvoicePrintOrder,
  type InvoicePrintLine,
  type InvoicePrintCustomer,
  type InvoiceMiscCharge,
  type TaxGroup,
} from './invoicePrinter';

export {
  buildOrderReceiptHtml,
  printOrderReceipt,
  buildInstallmentReceiptHtml,
  printInstallmentReceipt,
  parseJsonList,
  splitTaxes,
  storedInvoiceRows,
  ORDER_RECEIPT_WINDOW,
  INSTALLMENT_RECEIPT_WINDOW,
  type OrderReceiptInput,
  type ReceiptOrder,
  type ReceiptOrderLine,
  type InstallmentReceiptInput,
  type InstallmentEntry,
} from './receipts';

export {
  InvoiceDocumentTypes,
  defaultInvoiceTemplate,
  defaultTypeOverrides,
  defaultFooter,
  overlayTemplate,
  flagOn,
  flagSet,
  templateFooter,
  templateColor,
  templateStyle,
  isThermal,
  paperWidth,
  paperLabel,
  bodyFontSize,
  pagePadding,
  DEFAULT_PRIMARY_COLOR,
  ticketFieldFlags,
  type TicketFieldFlags,
  type InvoiceTemplateConfig,
  type InvoiceDocumentType,
  type InvoiceStyle,
  type InvoiceFontSize,
  type InvoicePaperSize,
  type TemplateFlag,
  type TypeOverride,
  type DocumentTypeInfo,
} from './template';

export { fetchInvoiceTemplate, saveInvoiceTemplate, type InvoiceTemplateState } from './template-store';
export { buildPreviewHtml } from './preview';
export { esc as escapeHtml, escLines as escapeHtmlLines, money as printMoney, openPrintWindow } from './html';
export {
  buildCardHtml,
  defaultCardTemplate,
  overlayCardTemplate,
  type CardDocument,
  type CardBusiness,
  type CardTemplateConfig,
  type CardStyle,
  type CardFontSize,
} from './card';
export { CardTemplateEditor } from './CardTemplateEditor';
export { useDocumentBusiness, type DocumentBusiness } from './document-business';
export {
  buildClientInvoiceHtml,
  buildClientInstallmentReceiptHtml,
  printClientInvoice,
  printClientInstallmentReceipt,
  CLIENT_INVOICE_WINDOW,
  CLIENT_RECEIPT_WINDOW,
  type ClientDocumentInput,
  type ClientDocumentInvoice,
  type ClientDocumentInstallment,
  type ClientReceiptInput,
} from './client-invoice';
