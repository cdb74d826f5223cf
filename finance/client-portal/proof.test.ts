import { describe, expect, it } from 'vitest';
import { proofFileProblem } from './ClientInvoicesView';
import { projectRoi } from './client-store';

describe('payment proof files', () => {
  it.each([
    [{ type: 'image/png', size: 5_242_880 }, null],
    [{ type: 'image/png', size: 5_242_881 }, 'File must be under 5 MB'],
    [{ type: 'application/pdf', size: 10 }, 'Please upload an image file'],
    [{ type: 'image/webp', size: 1 }, null],
  ])('%o gives %s', (file, want) => expect(proofFileProblem(file)).toBe(want));
});

describe('client project ROI', () => {
  it.each([
    [50, 100, 50],
    [-100, 20, -500],
    [10, 0, null],
    [1, 3, 33],
  ])('profit %d on costs %d gives %s', (profit, costs, want) => expect(projectRoi(profit, costs)).toBe(want));
});
