// Tests of the CSV writer and its download.
import { describe, expect, it } from 'vitest';
import { CsvExport, csvField, csvText } from './CsvExport';
import { captureDownloads } from '../test/downloads';

describe('csvField', () => {
  it.each([
    ['plain', 'plain'],
    ['a,b', '"a,b"'],
    ['say "hi"', '"say ""hi"""'],
    ['12", wide', '"12"", wide"'],
    ['two\nlines', '"two\nlines"'],
    ['cr\rhere', '"cr\rhere"'],
    [null, ''],
    [undefined, ''],
    [0, '0'],
    [1234.5, '1234.5'],
    [-7, '-7'],
    [true, 'true'],
  ])('%j → %j', (value, expected) => {
    expect(csvField(value)).toBe(expected);
  });
});

describe('csvText', () => {
  it('puts the header row first and joins rows with CR LF', () => {
    expect(csvText(['Name', 'Total'], [['Tea, green', 12.5], [null, 3]])).toBe('Name,Total\r\n"Tea, green",12.5\r\n,3');
  });
});

describe('CsvExport', () => {
  const { blobs, clicked } = captureDownloads('blob:csv-1');

  it('downloads the text as text/csv', async () => {
    CsvExport('orders', ['Item', 'Note'], [['Cable', 'a "long", one']]);
    expect(blobs).toHaveLength(1);
    expect(blobs[0].type).toBe('text/csv;charset=utf-8;');
    expect(await blobs[0].text()).toBe('Item,Note\r\nCable,"a ""long"", one"');
    expect(clicked).toHaveLength(1);
    expect(clicked[0].href).toBe('blob:csv-1');
    expect(clicked[0].isConnected).toBe(false);
  });

  it.each([
    ['orders', 'orders.csv'],
    ['orders.csv', 'orders.csv'],
    ['report.2025', 'report.2025.csv'],
  ])('names %s as %s', (name, expected) => {
    CsvExport(name, ['A'], []);
    expect(clicked[0].download).toBe(expected);
  });
});
