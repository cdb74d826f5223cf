// InvoiceTemplateEditorView against a stubbed service: who may open it, the
// tabs by business feature, the live preview, and saving all eight footers.
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it } from 'vitest';
import { Provider } from 'react-redux';
import { combineReducers, configureStore } from '@reduxjs/toolkit';
import { ToastArea } from '../../core/feedback/ToastArea';
import { toast } from '../../core/feedback/toast';
import { authReducer } from '../../core/session/auth-store';
import { stubService, type StubReply } from '../../core/session/testing/service-stub';
import { ThemeProvider } from '../../core/theme/theme-context';
import { settingsReducer } from '../settings/settings-store';
import InvoiceTemplateEditorView from './InvoiceTemplateEditorView';
import { InvoiceDocumentTypes } from './template';
import { invoiceTemplateReducer } from './template-store';

function openEditor(user: Record<string, unknown>, answers: Record<string, StubReply | StubReply[]> = {}) {
  localStorage.setItem('pos_access_token', 'tok');
  localStorage.setItem('pos_user', JSON.stringify({ id: 'u1', name: 'O', email: 'o@x.test', role: 'admin', permissionCodes: [], businessPermissionCodes: [], ...user }));
  const service = stubService({
    'GET /admin/invoice-template': { body: { data: { config: { style: 'modern', typeOverrides: { sales: { footerMessage: 'Stored footer' } } } } } },
    'GET /admin/settings': { body: { data: { name: 'Corner <Shop>', phone: '+15550100', invoiceTerms: '' } } },
    ...answers,
  });
  const store = configureStore({
    reducer: { auth: authReducer, admin: combineReducers({ invoiceTemplate: invoiceTemplateReducer, settings: settingsReducer }) },
  });
  render(
    <Provider store={store}>
      <ThemeProvider>
        <InvoiceTemplateEditorView />
        <ToastArea />
      </ThemeProvider>
    </Provider>,
  );
  return service;
}

const preview = () => (screen.getByTitle('Invoice preview') as HTMLIFrameElement).getAttribute('srcdoc') ?? '';
const findToast = (text: string) => screen.findByText(text, { selector: '[data-sonner-toast] *' });

afterEach(() => toast.dismiss());

describe('InvoiceTemplateEditorView', { timeout: 20_000 }, () => {
  it('refuses staff without manage_invoices', () => {
    openEditor({ role: 'staff', permissionCodes: ['pos_sales'] });
    expect(screen.getByText('Access Restricted')).toBeTruthy();
    expect(screen.getByText('Invoice template management requires admin access.')).toBeTruthy();
  });

  it('offers the tabs of the business features and previews the stored template with business data', async () => {
    openEditor({ businessPermissionCodes: ['pos_sales', 'create_tickets'] });
    const tabs = await screen.findAllByRole('tab');
    expect(tabs.map((t) => t.textContent)).toEqual(['Sales Invoice', 'Repair Ticket', 'POS Installment']);
    await waitFor(() => expect(preview()).toContain('Stored footer'));
    await waitFor(() => expect(preview()).toContain('Corner &lt;Shop&gt;'));
    expect(preview()).toContain('data-layout="band"');
    expect(screen.getByText('Real business data · sample invoice · A4')).toBeTruthy();

    await userEvent.click(screen.getByRole('button', { name: 'Thermal 58mm' }));
    expect(screen.getByText('Real business data · sample invoice · Thermal 58mm')).toBeTruthy();
    expect((screen.getByTitle('Invoice preview') as HTMLIFrameElement).style.width).toBe('260px');
    expect(preview()).toContain('data-layout="centred"');

    await userEvent.click(screen.getByRole('tab', { name: 'Repair Ticket' }));
    expect(screen.getByText('Repair Ticket Fields')).toBeTruthy();
    expect(screen.getByText('Real business data · sample ticket · Thermal 58mm')).toBeTruthy();
    expect(screen.getByPlaceholderText('Please keep this receipt for device collection.')).toBeTruthy();
  });

  it('saves the edited fields with all eight footers, and reports a failure', async () => {
    const service = openEditor({}, { 'PUT /admin/invoice-template': [{ status: 500 }, { body: { data: { config: { showLogo: false } } } }] });
    const save = await screen.findByRole('button', { name: 'Save Template' });
    expect((save as HTMLButtonElement).disabled).toBe(true);
    await waitFor(() => expect(preview()).toContain('Stored footer'));
    await userEvent.click(screen.getByRole('switch', { name: 'Logo' }));
    const footer = screen.getByLabelText('Sales Invoice — Footer Message');
    await userEvent.clear(footer);
    await userEvent.type(footer, 'Come again');
    expect(preview()).toContain('Come again');

    await userEvent.click(save);
    expect(await findToast('Failed to save template')).toBeTruthy();
    await userEvent.click(save);
    expect(await findToast('Invoice template saved')).toBeTruthy();
    const sent = service.sent('PUT /admin/invoice-template')[1].body as Record<string, any>;
    expect(sent.showLogo).toBe(false);
    expect(sent.style).toBe('modern');
    expect(Object.keys(sent.typeOverrides).sort()).toEqual(InvoiceDocumentTypes.map((t) => t.key).sort());
    expect(sent.typeOverrides.sales.footerMessage).toBe('Come again');
    expect(sent.typeOverrides.repair.footerMessage).toBe('Please keep this receipt for device collection.');
    await waitFor(() => expect((save as HTMLButtonElement).disabled).toBe(true));

    // Reset puts the defaults back locally and counts as a change.
    await userEvent.click(screen.getByRole('button', { name: 'Reset' }));
    expect((save as HTMLButtonElement).disabled).toBe(false);
    expect(preview()).toContain('Thank you for your business!');
    expect(within(screen.getByRole('group', { name: 'Style' })).getByRole('button', { name: 'classic' }).getAttribute('aria-pressed')).toBe('true');
  });
});
