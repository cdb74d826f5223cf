// Barcodes: a random EAN-13 for new products, and the printed label page.

/** The EAN-13 check digit of 12 digits (weights 1 and 3 from the left). */
export function ean13CheckDigit(digits: string): number {
  let sum = 0;
  for (let i = 0; i < 12; i++) sum += Number(digits[i]) * (i % 2 === 0 ? 1 : 3);
  return (10 - (sum % 10)) % 10;
}

/** 12 random decimal digits followed by their EAN-13 check digit. */
export function generateBarcode(random: () => number = Math.random): string {
  let digits = '';
  for (let i = 0; i < 12; i++) digits += String(Math.floor(random() * 10) % 10);
  return digits + String(ean13CheckDigit(digits));
}

const escapeHtml = (text: string) =>
  text.replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]!);

/** The complete label page: name, price, barcode image and a print button (no script of its own, so a page policy allows it). */
export function labelPage(name: string, price: string, barcodeImage: string): string {
  const title = `Barcode Label — ${escapeHtml(name)}`;
  return `<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>${title}</title>
<style>
@page { margin: 6mm; }
body { margin: 0; font-family: Arial, Helvetica, sans-serif; display: flex; justify-content: center; }
.label { border: 1px solid #111; border-radius: 4px; padding: 8px 12px; text-align: center; display: inline-block; }
.name { font-size: 13px; font-weight: bold; margin-bottom: 4px; }
.price { font-size: 17px; font-weight: 900; color: #15803d; margin-bottom: 4px; }
.label img { max-width: 240px; display: block; margin: 0 auto; }
.actions { margin-top: 10px; text-align: center; }
@media print { .actions { display: none; } }
</style></head>
<body>
<div>
<div class="label">
<div class="name">${escapeHtml(name)}</div>
<div class="price">${escapeHtml(price)}</div>
<img src="${escapeHtml(barcodeImage)}" alt="Barcode">
</div>
<div class="actions"><button type="button" id="print-label" onclick="window.print()">Print</button></div>
</div>
</body></html>`;
}

/**
 * Opens the 520 × 420 label window and writes the page into it; it prints once
 * the barcode image has loaded and closes after printing. False when no window opened.
 */
export function printLabel(name: string, price: string, barcodeImage: string): boolean {
  const win = window.open('', '_blank', 'width=520,height=420');
  if (!win) return false;
  win.document.open();
  win.document.write(labelPage(name, price, barcodeImage));
  win.document.close();
  win.addEventListener('afterprint', () => win.close());
  const image = win.document.querySelector('img');
  if (image && !image.complete) image.addEventListener('load', () => win.print(), { once: true });
  else win.print();
  return true;
}
