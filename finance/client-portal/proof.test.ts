import { describe, expect, it } from 'vitest';
import { proofFileProblem } from './ClientInvoicesView';
import { projectRoi } from './client-store';
import { clientFigures } from './ClientProjectDetailView';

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

describe('client project detail figures', () => {
  it('sums dollar values, counts sale costs and leaves ROI out without costs', () => {
    const sale = { amount: 500, amountInUSD: 100, quantity: 2, itemCost: 10, itemCostType: 'per_unit', taxAmount: 5, taxAmountType: 'total' };
    expect(clientFigures({ incomes: [sale], expenses: [{ amount: 15, amountInUSD: null }] })).toEqual({ revenue: 100, costs: 40, profit: 60, roi: 150 });
    expect(clientFigures({ incomes: [{ amount: 30 }], expenses: [] }).roi).toBeNull();
    expect(clientFigures({ incomes: [{ amount: 10 }], expenses: [{ amount: 30 }] }).roi).toBe(-66.7);
  });
});
