// The business details the printed ticket shows (the documents' own reader).

export { useDocumentBusiness as useTicketBusiness, type DocumentBusiness as TicketBusiness } from '../../sales/documents/document-business';
