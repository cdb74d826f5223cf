// The patient and invoice dialogs against a stubbed service: a refused file
// upload is dropped and the rest are saved; the invoice dialog sends nothing
// until its lines and installment dates are complete, keeps typed due dates
// when the count changes, and shows the totals in the business currency.
import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { toast } from '../../core/feedback/toast';
import { stubService } from '../../core/session/testing/service-stub';
import { createAppStore } from '../../core/store/app-store';
import { renderWithStore } from '../../core/test/mount';
import { MedicalInvoiceDialog } from './PatientInvoicesPanel';
import { PatientDialog } from './PatientDialog';
import type { Patient } from './types';

beforeEach(() => {
  let n = 0;
  vi.stubGlobal('URL', Object.assign(URL, { createObjectURL: vi.fn(() => `blob:local-${++n}`), revokeObjectURL: vi.fn() }));
});
afterEach(() => {
  toast.dismiss();
  vi.restoreAllMocks();
});

const mount = (ui: React.ReactNode) => renderWithStore(<MemoryRouter>{ui}</MemoryRouter>, createAppStore());
const pdf = (name: string) => new File(['%PDF-1.4'], name, { type: 'application/pdf' });

describe('PatientDialog', () => {
  it('saves the files that uploaded and drops the refused one without a message', async () => {
    const service = stubService({
      'POST /upload': [{ body: { data: { key: 'k1.pdf' } } }, { status: 400, body: { message: 'no' } }, { body: { data: { key: 'k3.pdf' } } }],
      'POST /admin/medical/patients': { status: 201, body: { data: { id: '1' } } },
    });
    const saved = vi.fn();
    mount(<PatientDialog editing={null} onClose={() => undefined} onSaved={saved} />);
    const user = userEvent.setup();
    await user.type(screen.getByLabelText('Full Name *'), 'Nadia');
    await user.type(screen.getByLabelText('Age *'), '35');
    await user.upload(screen.getByLabelText('Patient Records (PDF)'), [pdf('a.pdf'), pdf('b.pdf'), pdf('c.pdf')]);
    expect(screen.getAllByText('Preview PDF')).toHaveLength(3);
    await user.click(screen.getByRole('button', { name: 'Add Patient' }));
    await waitFor(() => expect(saved).toHaveBeenCalled());
    // Health records never get a public address.
    expect(service.sent('POST /upload').every((call) => call.query.get('private') === '1')).toBe(true);
    const [sent] = service.sent('POST /admin/medical/patients');
    expect(sent.body).toMatchObject({ name: 'Nadia', documentUrls: ['k1.pdf', 'k3.pdf'], imageUrls: [], dateOfBirth: `${new Date().getFullYear() - 35}-01-01` });
    expect(sent.body).not.toHaveProperty('bloodType');
  });
});

const patient: Patient = { id: 'p1', name: 'Nadia', dateOfBirth: null, gender: 'Female', phone: '', email: '', medicalHistory: '', allergies: '', documents: [], images: [] };

describe('MedicalInvoiceDialog', () => {
  it('refuses blank lines and missing due dates, keeps typed dates when the count grows', async () => {
    const service = stubService({});
    mount(<MedicalInvoiceDialog patient={patient} editing={null} known={undefined} businessRate={16} print={() => undefined} onClose={() => undefined} onSaved={() => undefined} />);
    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: 'Create Invoice' }));
    expect(screen.getByText('Add at least one line item with a description.')).toBeTruthy();

    await user.type(screen.getByLabelText('Description 1'), 'Consultation');
    await user.type(screen.getByLabelText('Amount 1'), '1000');
    await user.click(screen.getByText('Add Line Item'));
    await user.type(screen.getByLabelText('Description 2'), 'X-ray');
    await user.type(screen.getByLabelText('Amount 2'), '500');
    expect(screen.getByText('Tax (16%)')).toBeTruthy();
    expect(screen.getByText('$1,740.00')).toBeTruthy();

    await user.click(screen.getByLabelText('Enable Installments'));
    const count = screen.getByLabelText('Number of Installments');
    await user.clear(count);
    await user.type(count, '3');
    expect((screen.getByLabelText('Installment 3 amount') as HTMLInputElement).value).toBe('580.00');
    for (const i of [1, 2, 3]) await user.type(screen.getByLabelText(`Installment ${i} due date`), `2030-0${i}-10`);
    await user.clear(count);
    await user.type(count, '4');
    expect((screen.getByLabelText('Installment 3 due date') as HTMLInputElement).value).toBe('2030-03-10');
    expect((screen.getByLabelText('Installment 4 due date') as HTMLInputElement).value).toBe('');
    await user.click(screen.getByRole('button', { name: 'Create Invoice' }));
    expect(screen.getByText('Please set a due date for all installments.')).toBeTruthy();
    expect(service.calls.filter((c) => c.path.startsWith('/admin/medical'))).toHaveLength(0);
  });
});
