// Tests of the page-region PDF capture with the capture and PDF libraries stubbed.
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from 'vitest';
import { exportElementAsPdf } from './exportElementAsPdf';

interface FakeCanvas {
  width: number;
  height: number;
  toDataURL: (...args: unknown[]) => string;
}

const lib = vi.hoisted(() => ({
  canvas: {} as FakeCanvas,
  html2canvas: undefined as unknown as Mock,
  jsPDF: undefined as unknown as Mock,
  addImage: undefined as unknown as Mock,
  save: undefined as unknown as Mock,
}));

vi.mock('html2canvas-pro', () => ({ default: (...args: unknown[]) => lib.html2canvas(...args) }));
vi.mock('jspdf', () => ({
  jsPDF: function (this: unknown, ...args: unknown[]) {
    return lib.jsPDF(...args);
  },
}));

beforeEach(() => {
  lib.canvas = { width: 900, height: 300, toDataURL: () => 'data:image/jpeg;base64,AAAA' };
  lib.addImage = vi.fn();
  lib.save = vi.fn();
  lib.html2canvas = vi.fn(async () => lib.canvas);
  lib.jsPDF = vi.fn(() => ({ addImage: lib.addImage, save: lib.save }));
  document.body.innerHTML = '<div id="report"><button class="pdf-hide">Export</button><p>Sales</p></div>';
});
afterEach(() => {
  document.body.innerHTML = '';
});

describe('exportElementAsPdf', () => {
  it.each([
    ['landscape', 900, 300, [600, 200]],
    ['portrait', 300, 900, [200, 600]],
    ['portrait', 450, 450, [300, 300]],
  ])('saves a %s page for a %i × %i capture', async (orientation, width, height, format) => {
    lib.canvas = { ...lib.canvas, width, height };
    await exportElementAsPdf('report', 'sales-report');
    expect(lib.jsPDF).toHaveBeenCalledWith({ orientation, unit: 'pt', format, compress: true });
    expect(lib.addImage).toHaveBeenCalledWith('data:image/jpeg;base64,AAAA', 'JPEG', 0, 0, format[0], format[1]);
    expect(lib.save).toHaveBeenCalledWith('sales-report.pdf');
  });

  it('captures at 1.5× on white as JPEG 0.92, leaving out pdf-hide elements and chart tooltips', async () => {
    const toDataURL = vi.fn(() => 'data:image/jpeg;base64,AAAA');
    lib.canvas = { width: 900, height: 300, toDataURL };
    await exportElementAsPdf('report', 'r');
    const [element, options] = lib.html2canvas.mock.calls[0] as [HTMLElement, Record<string, unknown>];
    expect(element.id).toBe('report');
    expect(options).toMatchObject({ scale: 1.5, backgroundColor: '#ffffff' });
    const ignore = options.ignoreElements as (el: Element) => boolean;
    const el = (cls: string) => Object.assign(document.createElement('div'), { className: cls });
    expect([ignore(el('pdf-hide')), ignore(el('recharts-tooltip-wrapper')), ignore(el('card'))]).toEqual([
      true,
      true,
      false,
    ]);
    expect(toDataURL).toHaveBeenCalledWith('image/jpeg', 0.92);
  });

  it('reports busy and clears it after saving', async () => {
    const busy = vi.fn();
    await exportElementAsPdf('report', 'r', busy);
    expect(busy.mock.calls).toEqual([[true], [false]]);
  });

  it('warns and saves nothing for an id no element carries', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const busy = vi.fn();
    await exportElementAsPdf('missing', 'r', busy);
    expect(warn).toHaveBeenCalledWith('exportElementAsPdf: element #missing not found');
    expect(lib.html2canvas).not.toHaveBeenCalled();
    expect(lib.save).not.toHaveBeenCalled();
    expect(busy).not.toHaveBeenCalled();
  });

  it('logs a failed capture, saves nothing and clears busy', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    lib.html2canvas = vi.fn(async () => {
      throw new Error('tainted canvas');
    });
    const busy = vi.fn();
    await expect(exportElementAsPdf('report', 'r', busy)).resolves.toBeUndefined();
    expect(error).toHaveBeenCalled();
    expect(lib.save).not.toHaveBeenCalled();
    expect(busy.mock.calls).toEqual([[true], [false]]);
  });
});
