// GamingTicketTemplateView against a stubbed service: the stored template
// fills the form, saving is held until a change, the preview follows every
// change, and "Reset" brings the defaults back as a change to save.
import { screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it } from 'vitest';
import { toast } from '../../core/feedback/toast';
import { stubService } from '../../core/session/testing/service-stub';
import { findToast, mount, signIn } from '../timed-play/testing/mount';
import GamingTicketTemplateView from './GamingTicketTemplateView';

afterEach(() => toast.dismiss());

describe('GamingTicketTemplateView', { timeout: 30_000 }, () => {
  it('saves only after a change and previews the sample ticket as edited', async () => {
    signIn('admin');
    const stored = { style: 'minimal', primaryColor: '#16a34a', fontSize: 'large', showLogo: false, showBusinessName: true, showBusinessAddress: false, showBusinessPhone: false, showBusinessEmail: false, footerText: 'See you soon' };
    const service = stubService({
      'GET /admin/settings': { body: { data: { name: 'Pixel Arcade', phone: '0300 1234567', email: '', address: '', logoUrl: null, invoiceTerms: null } } },
      'GET /admin/gaming-ticket-template': { body: { data: { config: stored } } },
      'PUT /admin/gaming-ticket-template': (request) => ({ body: { data: { config: request.body } } }),
    });
    mount('/admin/gaming-ticket-template', <GamingTicketTemplateView />);
    const footer = (await screen.findByLabelText('Footer Message')) as HTMLTextAreaElement;
    await waitFor(() => expect(footer.value).toBe('See you soon'));
    const save = screen.getByRole('button', { name: 'Save Template' });
    expect(save.hasAttribute('disabled')).toBe(true);
    const preview = () => (screen.getByTitle('Ticket preview') as HTMLIFrameElement).srcdoc;
    expect(preview()).toContain('data-style="minimal"');
    expect(preview()).toContain('Pixel Arcade');
    expect(preview()).not.toContain('0300 1234567');

    await userEvent.click(screen.getByRole('button', { name: 'modern' }));
    await userEvent.click(screen.getByRole('switch', { name: 'Phone' }));
    expect(preview()).toContain('data-style="modern"');
    expect(preview()).toContain('0300 1234567');
    expect(save.hasAttribute('disabled')).toBe(false);
    await userEvent.click(save);
    expect(await findToast('Gaming ticket template saved')).toBeTruthy();
    expect(service.sent('PUT /admin/gaming-ticket-template')[0].body).toEqual({ ...stored, style: 'modern', showBusinessPhone: true });

    await userEvent.click(screen.getByRole('button', { name: 'Reset' }));
    expect(footer.value).toBe('Please keep this ticket until your session ends.');
    expect(screen.getByRole('button', { name: 'Save Template' }).hasAttribute('disabled')).toBe(false);
  });
});
