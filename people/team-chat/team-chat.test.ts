// Team chat rules the view shows: names, unread marks, previews, quotes and
// the online window.
import { describe, expect, it } from 'vitest';
import { displayName, isUnread, previewOf, quoteOf, readTeamConversation, readTeamMessage } from './team-documents';
import { isOnlineAt } from './use-team-chat';

const direct = readTeamConversation('c1', {
  type: 'direct',
  participantIds: ['1', '2'],
  participantNames: { '1': 'Dana', '2': 'Sam' },
  lastSenderId: '2',
  readBy: ['2'],
});

describe('team chat values', () => {
  it('names a direct chat after the other person and a group after itself', () => {
    expect(displayName(direct, '1')).toBe('Sam');
    expect(displayName(direct, '2')).toBe('Dana');
    expect(displayName(readTeamConversation('g', { type: 'group', name: null, participantIds: ['1'] }), '1')).toBe('Group');
    expect(displayName(readTeamConversation('d', { type: 'direct', participantIds: ['1', '9'] }), '1')).toBe('Unknown');
  });

  it.each([
    [direct, '1', true],
    [direct, '2', false],
    [readTeamConversation('c', { ...direct, id: 'c', lastSenderId: null }), '1', false],
    [readTeamConversation('c', { type: 'direct', participantIds: ['1', '2'], lastSenderId: '2', readBy: ['2', '1'] }), '1', false],
  ])('marks unread only what someone else sent since the user read it (%#)', (conversation, me, unread) => {
    expect(isUnread(conversation, me)).toBe(unread);
  });

  it('previews and quotes attachments', () => {
    expect(previewOf('', { type: 'image', name: 'a.png' })).toBe('📷 Photo');
    expect(previewOf('', { type: 'file', name: 'rota.pdf' })).toBe('📎 rota.pdf');
    expect(previewOf('hi', { type: 'image', name: 'a.png' })).toBe('hi');
    expect(quoteOf(readTeamMessage('m', { text: '', attachmentType: 'image', attachmentUrl: '/x' }))).toBe('Photo');
    expect(quoteOf(readTeamMessage('m', { text: '', attachmentType: 'file', attachmentUrl: '/x' }))).toBe('Attachment');
  });

  it('keeps a user online for less than a minute after their last beat', () => {
    const now = 1_000_000;
    expect(isOnlineAt(now - 59_000, now)).toBe(true);
    expect(isOnlineAt(now - 60_000, now)).toBe(false);
    expect(isOnlineAt(null, now)).toBe(false);
  });
});
