// Captures one page region as a picture and saves it as a one-page PDF. The
// capture library reads the modern colour functions the style sheet uses
// (oklch), which the original html2canvas cannot parse.

const SCALE = 1.5;
const SETTLE_MS = 80;

function nextFrame(): Promise<void> {
  return new Promise((resolve) => {
    if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => resolve());
    else setTimeout(resolve, 16);
  });
}

function leftOut(node: Element): boolean {
  return node.classList.contains('pdf-hide') || node.classList.contains('recharts-tooltip-wrapper');
}

/**
 * Saves the element with id `elementId` as "<fileName>.pdf", a page of the element's
 * on-screen size in points. Failures go to the console only; `onBusy(false)` always follows
 * `onBusy(true)`.
 */
export async function exportElementAsPdf(
  elementId: string,
  fileName: string,
  onBusy?: (busy: boolean) => void,
): Promise<void> {
  const element = document.getElementById(elementId);
  if (!element) {
    console.warn(`exportElementAsPdf: element #${elementId} not found`);
    return;
  }
  onBusy?.(true);
  try {
    await nextFrame();
    await new Promise((resolve) => setTimeout(resolve, SETTLE_MS));
    const [{ default: html2canvas }, { jsPDF }] = await Promise.all([import('html2canvas-pro'), import('jspdf')]);
    const canvas = await html2canvas(element, {
      scale: SCALE,
      backgroundColor: '#ffffff',
      useCORS: true,
      logging: false,
      ignoreElements: leftOut,
    });
    const image = canvas.toDataURL('image/jpeg', 0.92);
    const width = canvas.width / SCALE;
    const height = canvas.height / SCALE;
    const pdf = new jsPDF({
      orientation: width > height ? 'landscape' : 'portrait',
      unit: 'pt',
      format: [width, height],
      compress: true,
    });
    pdf.addImage(image, 'JPEG', 0, 0, width, height);
    pdf.save(`${fileName}.pdf`);
  } catch (error) {
    console.error('exportElementAsPdf failed', error);
  } finally {
    onBusy?.(false);
  }
}
