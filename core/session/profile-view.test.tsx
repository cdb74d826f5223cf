// The profile view under a portal: what it shows, what it saves, the photo
// limit, and the password card.
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { openApp, sessionUser } from './testing/open-app';
import { stubService } from './testing/service-stub';

const owner = sessionUser({ role: 'admin', name: 'Ayesha Khan', permissionCodes: ['pos_sales'] });
const record = {
  name: 'Ayesha Khan',
  email: 'ayesha@shop.com',
  role: 'admin',
  bio: '  Owner  ',
  designation: 'Owner',
  shiftStartTime: '09:00',
};

function openProfile(extra: Record<string, unknown> = {}) {
  const service = stubService({
    'GET /user/profile': { body: { data: record } },
    'PATCH /user/profile': { body: { data: { name: 'Ayesha K.' } } },
    'POST /upload': { body: { data: { key: 'uploads/me.png', url: 'https://files/me.png' } } },
    ...extra,
  });
  const app = openApp('/admin/profile', { user: owner });
  return { service, app };
}

const toastText = (text: string) => screen.findByText(text, { selector: '[data-sonner-toast] *' });

// The first test also loads the view's script and the phone metadata.
describe('ProfileView', { timeout: 15_000 }, () => {
  it('shows the record and saves edits, trimmed, with empty values as none', async () => {
    const { service, app } = openProfile();
    expect(await screen.findByText('AK', {}, { timeout: 5000 })).toBeTruthy();
    expect(screen.getByText('Business Admin', { selector: 'main *' })).toBeTruthy(); // the header names the role too
    const employment = screen.getByRole('heading', { name: 'Employment Details' }).parentElement!;
    expect(within(employment).getByText('09:00 to —')).toBeTruthy();
    expect(screen.queryByRole('heading', { name: 'Referral Program' })).toBeNull();

    await userEvent.click(screen.getByRole('button', { name: 'Edit Profile' }));
    const name = screen.getByLabelText('Full Name *');
    await userEvent.clear(name);
    expect(screen.getByRole('button', { name: 'Save Changes' })).toHaveProperty('disabled', true);
    await userEvent.type(name, ' Ayesha K. ');
    await userEvent.click(screen.getByRole('button', { name: 'Save Changes' }));

    expect(await toastText('Profile updated successfully')).toBeTruthy();
    expect(service.sent('PATCH /user/profile')[0].body).toEqual({
      fullName: 'Ayesha K.',
      phoneNumber: null,
      address: null,
      bio: 'Owner',
      emergencyContact: '',
    });
    expect(screen.getByRole('button', { name: 'Edit Profile' })).toBeTruthy();
    expect(app.store.getState().auth.user?.name).toBe('Ayesha K.');
  });

  it('refuses a photo over 5 MB and uploads a smaller one', async () => {
    const { service } = openProfile();
    const picker = await screen.findByLabelText('Photo file', {}, { timeout: 5000 });

    await userEvent.upload(picker, new File([new Uint8Array(5 * 1024 * 1024 + 1)], 'big.png', { type: 'image/png' }));
    expect(await toastText('Image must be under 5 MB')).toBeTruthy();
    expect(service.sent('POST /upload')).toHaveLength(0);

    await userEvent.upload(picker, new File(['png'], 'me.png', { type: 'image/png' }));
    expect(await toastText('Profile photo updated')).toBeTruthy();
    expect(service.sent('PATCH /user/profile')[0].body).toEqual({ profileImg: 'uploads/me.png' });
  });

  it('checks the new password before sending it and empties the fields after', async () => {
    const { service } = openProfile({ 'PATCH /user/change-password': { body: {} } });
    await screen.findByRole('heading', { name: 'Change Password' }, { timeout: 5000 });
    const [current, next, confirm] = ['Current Password', 'New Password', 'Confirm New Password'].map((label) => screen.getByLabelText(label));

    await userEvent.type(current, 'Old12345');
    await userEvent.type(next, 'New12345');
    await userEvent.type(confirm, 'New12346{Enter}');
    expect(await toastText('Passwords do not match')).toBeTruthy();
    await userEvent.clear(confirm);
    await userEvent.type(confirm, 'New12345{Enter}');
    expect(await toastText('Password changed successfully')).toBeTruthy();
    expect(service.sent('PATCH /user/change-password')[0].body).toEqual({ currentPassword: 'Old12345', newPassword: 'New12345' });
    await waitFor(() => expect(current).toHaveProperty('value', ''));
  });

  it('has no password card while a branch other than the main one is active', async () => {
    localStorage.setItem('pos_active_branch', '{"id":"b2","name":"North","isMain":false}');
    openProfile();
    expect(await screen.findByRole('heading', { name: 'Security' }, { timeout: 5000 })).toBeTruthy();
    expect(screen.queryByRole('heading', { name: 'Change Password' })).toBeNull();
  });
});
