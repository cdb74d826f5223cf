// A product's barcode in CODE128 with a "Print Label" button that opens the label page.
import { useEffect, useRef } from 'react';
import JsBarcode from 'jsbarcode';
import { Printer } from 'lucide-react';
import { printLabel } from './barcode';

export const BarcodeOptions = {
  format: 'CODE128',
  width: 1.5,
  height: 64,
  fontSize: 11,
  margin: 4,
  lineColor: '#000000',
  background: '#ffffff',
  displayValue: true,
  textPosition: 'bottom',
} as const;

/** The barcode drawn on a canvas as an image address ("" when it cannot be drawn). */
export function barcodeImage(value: string): string {
  try {
    const canvas = document.createElement('canvas');
    JsBarcode(canvas, value, BarcodeOptions);
    return canvas.toDataURL('image/png');
  } catch {
    return '';
  }
}

export function BarcodeLabel({ value, name, price }: { value: string; name: string; price: string }) {
  const svg = useRef<SVGSVGElement>(null);
  useEffect(() => {
    if (!svg.current) return;
    try {
      JsBarcode(svg.current, value, BarcodeOptions);
    } catch {
      // A value the symbology cannot encode leaves the image empty.
    }
  }, [value]);
  return (
    <div className="flex flex-col items-start gap-2">
      <svg ref={svg} role="img" aria-label={`Barcode ${value}`} />
      <button
        type="button"
        onClick={() => printLabel(name, price, barcodeImage(value))}
        className="inline-flex items-center gap-1 rounded-md border border-gray-300 px-3 py-1.5 text-sm hover:bg-gray-50 dark:border-gray-600 dark:hover:bg-gray-800"
      >
        <Printer className="h-4 w-4" aria-hidden /> Print Label
      </button>
    </div>
  );
}
