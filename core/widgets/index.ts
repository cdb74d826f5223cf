// Shared widgets and tools every view reuses.
export * from './PhoneInput';
export * from './SearchInput';
export * from './DataTable';
export * from './TablePagination';
export * from './DeleteDialog';
export * from './PasswordInput';
export * from './CsvExport';
export * from './exportElementAsPdf';
export * from './PeriodFilter';
export * from './Modal';
export * from './badge-tones';
export * from './CompactMoney';
export * from './ProofImage';
