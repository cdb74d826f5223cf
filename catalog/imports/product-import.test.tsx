// The product import: reading files into import rows, the template, and the
// dialog's preview, posting and result box.
import { describe, expect, it, vi } from 'vitest';
import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { stubService } from '../../core/session/testing/service-stub';
import { captureDownloads } from '../../core/test/downloads';
import { ProductImportDialog } from './ProductImportDialog';
import { buildImportRows, ImportTemplate } from './product-import';
import { readSpreadsheet, workbookBlob } from './spreadsheet';
import { mount } from './testing/mount';

const csv = (text: string, name = 'stock.csv') => new File([text], name, { type: 'text/csv' });

describe('buildImportRows', () => {
  it('reads the template columns by their exact names', () => {
    const result = buildImportRows([
      [' Name ', 'SKU', 'Price', 'Min Selling Price', 'MinSellingPrice', 'Stock', 'WarrantyDays', 'TaxIncluded', 'Category'],
      ['Phone', 'P-1', '29.99', '5', '25', '7.9', '365', 'No', 'Electronics > Phones'],
      ['', '', '', '', '', '', '', '', ''],
      ['Case', '', 'abc', '', '', 'x', '', 'maybe', ''],
      ['', 'NONAME', '3', '', '', '', '', '', ''],
      ['Cable', '', '', '', '', '', '', 'yes', ''],
    ]);
    expect(result).toEqual({
      rows: [
        { row: 2, name: 'Phone', sku: 'P-1', price: 29.99, minSellingPrice: 25, stock: 7, warrantyDays: 365, isTaxExcluded: true, category: 'Electronics > Phones' },
        { row: 4, name: 'Case' },
        { row: 6, name: 'Cable', isTaxExcluded: false },
      ],
    });
  });

  it.each([
    [[['Name', 'SKU']], 'File is empty or has no data rows'],
    [[['Title', 'SKU'], ['Phone', 'P-1']], 'No valid rows found (Name column is required)'],
  ])('names the fault of an unusable file', (table, error) => {
    expect(buildImportRows(table)).toEqual({ error });
  });
});

describe('spreadsheet files', () => {
  it('reads CSV with quoted commas as one cell and drops blank lines', async () => {
    const table = await readSpreadsheet(csv('Name,Description\n\n"Cable, 2 m", braided \n'));
    expect(table).toEqual([['Name', 'Description'], ['Cable, 2 m', 'braided']]);
  });

  it('writes the template workbook and reads it back', async () => {
    const blob = await workbookBlob(ImportTemplate);
    const table = await readSpreadsheet(new File([blob], 'products_import_template.xlsx'));
    expect(table[0]).toEqual(ImportTemplate.rows[0]);
    expect(table[1].slice(0, 5)).toEqual(['Sample Product', 'SKU-001', '1234567890123', 'Electronics > Phones', '29.99']);
    expect(buildImportRows(table)).toMatchObject({ rows: [{ name: 'Sample Product', price: 29.99, stock: 100, isTaxExcluded: true }] });
  });
});

describe('ProductImportDialog', () => {
  const downloads = captureDownloads();

  it('previews the file, posts its rows and shows the count with the first row errors', async () => {
    const service = stubService({
      'POST /admin/products/import': {
        body: {
          data: {
            success: 2,
            errors: [1, 2, 3, 4, 5, 6].map((n) => ({ row: n + 2, message: `Problem ${n}` })),
          },
        },
      },
    });
    const onImported = vi.fn();
    mount(<ProductImportDialog open onOpenChange={() => undefined} onImported={onImported} />);
    expect((screen.getByRole('button', { name: 'Import Products' }) as HTMLButtonElement).disabled).toBe(true);

    await userEvent.upload(screen.getByLabelText('Import file'), csv('Name,SKU,Price\nPhone,P-1,29.99\nCase,C-1,5\n'));
    expect(await screen.findByText('Preview: 2 rows ready to import')).toBeTruthy();
    expect(screen.getByRole('table', { name: 'Import preview' }).textContent).toContain('$29.99');

    await userEvent.click(screen.getByRole('button', { name: 'Import Products' }));
    expect(await screen.findByText('2 products imported successfully')).toBeTruthy();
    expect(service.sent('POST /admin/products/import')[0].body).toEqual({
      filename: 'stock.csv',
      rows: [
        { row: 2, name: 'Phone', sku: 'P-1', price: 29.99 },
        { row: 3, name: 'Case', sku: 'C-1', price: 5 },
      ],
    });
    expect(screen.getByText('Row 3: Problem 1')).toBeTruthy();
    expect(screen.getByText('Row 7: Problem 5')).toBeTruthy();
    expect(screen.queryByText('Row 8: Problem 6')).toBeNull();
    expect(screen.getByText('...and 1 more')).toBeTruthy();
    expect(onImported).toHaveBeenCalledWith(2);
  });

  it('shows a file fault in the result box without asking the service', async () => {
    const service = stubService();
    mount(<ProductImportDialog open onOpenChange={() => undefined} />);
    await userEvent.upload(screen.getByLabelText('Import file'), csv('Name,SKU\n'));
    expect(await screen.findByText('File is empty or has no data rows')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Import Products' }));
    await waitFor(() => expect((screen.getByRole('button', { name: 'Import Products' }) as HTMLButtonElement).disabled).toBe(false));
    expect(service.calls).toHaveLength(0);
  });

  it.each([
    { button: 'CSV Template', filename: 'products_import_template.csv' },
    { button: 'Excel Template', filename: 'products_import_template.xlsx' },
  ])('"$button" downloads $filename, which reads back as the template', async ({ button, filename }) => {
    stubService();
    mount(<ProductImportDialog open onOpenChange={() => undefined} />);
    expect(screen.getByText('Get the CSV or Excel format to fill in')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: button }));
    await waitFor(() => expect(downloads.clicked).toHaveLength(1));
    expect(downloads.clicked[0].download).toBe(filename);
    const table = await readSpreadsheet(new File([downloads.blobs[0]], filename));
    expect(table).toEqual(ImportTemplate.rows);
  });

  it('refuses an old .xls workbook with the reason, and no longer offers the extension', async () => {
    const service = stubService();
    mount(<ProductImportDialog open onOpenChange={() => undefined} />);
    const input = screen.getByLabelText('Import file') as HTMLInputElement;
    expect(input.accept).toBe('.csv,.xlsx');
    await userEvent.upload(input, new File([new Uint8Array([0xd0, 0xcf, 0x11, 0xe0])], 'stock.xls'), { applyAccept: false });
    expect(await screen.findByText('Old Excel files (.xls) cannot be read. Save the file as .xlsx or .csv and choose it again.')).toBeTruthy();
    await userEvent.click(screen.getByRole('button', { name: 'Import Products' }));
    expect(service.calls).toHaveLength(0);
  });
});
