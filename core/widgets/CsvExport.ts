// CSV writer: builds comma-separated text and offers it as a file download.

export type CsvValue = string | number | boolean | Date | null | undefined;

export const CSV_MIME_TYPE = 'text/csv;charset=utf-8;';

/** One CSV field: quoted (inner quotes doubled) when it holds a comma, a quote or a line break. */
export function csvField(value: CsvValue): string {
  if (value === null || value === undefined) return '';
  const text = value instanceof Date ? value.toISOString() : String(value);
  return /[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

/** The header row, then one row per record; fields joined by commas, rows by CR LF. */
export function csvText(headers: readonly string[], rows: readonly (readonly CsvValue[])[]): string {
  return [headers, ...rows].map((row) => row.map(csvField).join(',')).join('\r\n');
}

/** Writes `headers` and `rows` as "<fileName>.csv" and starts its download. */
export function CsvExport(fileName: string, headers: readonly string[], rows: readonly (readonly CsvValue[])[]): void {
  const blob = new Blob([csvText(headers, rows)], { type: CSV_MIME_TYPE });
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName.endsWith('.csv') ? fileName : `${fileName}.csv`;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 0);
}
