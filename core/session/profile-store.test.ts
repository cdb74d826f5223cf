// The `profile` store against a stubbed service: the calls of update, photo
// upload and password change, their rejection texts, and what reaches the
// signed-in user.
import { describe, expect, it } from 'vitest';
import { createAppStore } from '../store/app-store';
import { changePassword, fetchProfile, fetchReferral, updateProfile, uploadProfileImg } from './profile-store';
import { stubService, type StubAnswer } from './testing/service-stub';

const user = { id: 'u1', name: 'Ayesha Khan', email: 'ayesha@shop.com', role: 'admin', permissionCodes: [], businessPermissionCodes: [] };

function signedIn() {
  localStorage.setItem('pos_access_token', 'tok');
  localStorage.setItem('pos_user', JSON.stringify(user));
  return createAppStore();
}

const photo = () => new File(['png'], 'me.png', { type: 'image/png' });

describe('profile store', () => {
  it('loads the profile and the referral statistics', async () => {
    stubService({
      'GET /user/profile': { body: { data: { name: 'Ayesha Khan', requireOtpOnLogin: false } } },
      'GET /user/referral-stats': { body: { data: { referralCode: 'AYE10', totalReferrals: 4, toNextReward: 6 } } },
    });
    const store = signedIn();
    expect(store.getState().profile.loading).toBe(true);
    await store.dispatch(fetchProfile());
    await store.dispatch(fetchReferral());
    expect(store.getState().profile).toMatchObject({
      loading: false,
      data: { name: 'Ayesha Khan', requireOtpOnLogin: false },
      referral: { referralCode: 'AYE10', totalReferrals: 4, toNextReward: 6 },
    });
  });

  it('saves changes, keeps the returned record and renames the signed-in user', async () => {
    const service = stubService({
      'GET /user/profile': { body: { data: { name: 'Ayesha Khan', bio: 'Owner', phoneNumber: '+923001234567' } } },
      'PATCH /user/profile': { body: { data: { name: 'Ayesha K.', phoneNumber: null } } },
    });
    const store = signedIn();
    await store.dispatch(fetchProfile());
    await store.dispatch(updateProfile({ fullName: 'Ayesha K.', phoneNumber: null, bio: 'Owner' })).unwrap();

    expect(service.sent('PATCH /user/profile')[0].body).toEqual({ fullName: 'Ayesha K.', phoneNumber: null, bio: 'Owner' });
    expect(store.getState().profile).toMatchObject({ saving: false, data: { name: 'Ayesha K.', bio: 'Owner', phoneNumber: null } });
    expect(store.getState().auth.user?.name).toBe('Ayesha K.');
    expect(JSON.parse(localStorage.getItem('pos_user')!).name).toBe('Ayesha K.');
  });

  it('uploads the photo and stores its key as profileImg', async () => {
    const service = stubService({
      'POST /upload': { body: { data: { url: 'https://files/me.png', key: 'uploads/me.png' } } },
      'PATCH /user/profile': { body: { data: { profileImg: 'https://files/me.png' } } },
    });
    const store = signedIn();
    await store.dispatch(uploadProfileImg(photo())).unwrap();
    expect((service.sent('POST /upload')[0].body as FormData).get('file')).toBeInstanceOf(File);
    expect(service.sent('PATCH /user/profile')[0].body).toEqual({ profileImg: 'uploads/me.png' });
    expect(store.getState().profile).toMatchObject({ uploadingImg: false, data: { profileImg: 'https://files/me.png' } });
  });

  it.each<{ op: string; answers: Record<string, StubAnswer>; message: string }>([
    { op: 'update', answers: { 'PATCH /user/profile': { status: 400, body: { message: 'Phone number is invalid' } } }, message: 'Phone number is invalid' },
    { op: 'update', answers: { 'PATCH /user/profile': { status: 500, body: { error: 'boom' } } }, message: 'Failed to update profile' },
    { op: 'update', answers: { 'PATCH /user/profile': new TypeError('offline') }, message: 'Network error' },
    { op: 'upload', answers: { 'POST /upload': { status: 413, body: { message: 'Too large' } } }, message: 'Upload failed' },
    { op: 'upload', answers: { 'POST /upload': { body: { data: { url: 'x' } } } }, message: 'Upload failed' },
    {
      op: 'upload',
      answers: { 'POST /upload': { body: { data: { key: 'k' } } }, 'PATCH /user/profile': { status: 500, body: {} } },
      message: 'Failed to save photo',
    },
    { op: 'upload', answers: { 'POST /upload': new TypeError('offline') }, message: 'Network error' },
    { op: 'password', answers: { 'PATCH /user/change-password': { status: 400, body: { message: 'Current password is incorrect' } } }, message: 'Current password is incorrect' },
    { op: 'password', answers: { 'PATCH /user/change-password': { status: 500, body: 'oops' } }, message: 'Failed to change password' },
    { op: 'password', answers: { 'PATCH /user/change-password': new TypeError('offline') }, message: 'Network error' },
  ])('$op rejects with "$message"', async ({ op, answers, message }) => {
    stubService(answers);
    const store = signedIn();
    const outcome =
      op === 'update'
        ? await store.dispatch(updateProfile({ fullName: 'New Name' }))
        : op === 'upload'
          ? await store.dispatch(uploadProfileImg(photo()))
          : await store.dispatch(changePassword({ currentPassword: 'Old12345', newPassword: 'New12345' }));
    expect(outcome.payload).toBe(message);
    expect(store.getState().profile).toMatchObject({ saving: false, uploadingImg: false, pwSaving: false });
    expect(store.getState().auth.user?.name).toBe('Ayesha Khan');
  });

  it('sends both passwords', async () => {
    const service = stubService({ 'PATCH /user/change-password': { body: { message: 'Password changed' } } });
    await signedIn().dispatch(changePassword({ currentPassword: 'Old12345', newPassword: 'New12345' })).unwrap();
    expect(service.sent('PATCH /user/change-password')[0].body).toEqual({ currentPassword: 'Old12345', newPassword: 'New12345' });
  });
});
