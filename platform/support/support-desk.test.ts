// Who sees and answers which support conversation in the desk views (the
// service enforces the same; these decide what the views offer).
import { describe, expect, it } from 'vitest';
import { mayReply, readConversation, unreadCount, visibleTo, type DeskMember } from './support-documents';

const member = (id: string, role: string, permissionCodes: string[]): DeskMember => ({ id, name: id, role, permissionCodes });
const operator = member('1', 'super-admin', []);
const agent = member('2', 'support-staff', ['chat_support']);
const viewer = member('3', 'support-staff', ['view_customers']);
const outsider = member('4', 'support-staff', ['sa_view_tickets']);

const unclaimed = readConversation('a', { customerId: '10', isReadBySupport: false, status: 'open' }, 'owner');
const theirs = readConversation('b', { customerId: '11', assignedToId: '2', assignedToName: 'Agent', isReadBySupport: false, status: 'completed' }, 'owner');
const colleagues = readConversation('c', { customerId: '12', assignedToId: '9', isReadBySupport: true }, 'owner');
const all = [unclaimed, theirs, colleagues];

describe('support desk access', () => {
  it.each([
    [operator, ['a', 'b', 'c']],
    [agent, ['a', 'b']],
    [viewer, ['a']],
    [outsider, []],
  ])('lists for member %#', (who, ids) => {
    expect(visibleTo(who, all).map((c) => c.id)).toEqual(ids);
  });

  it('lets operators answer everything and agents their own or unclaimed chats', () => {
    expect(all.map((c) => mayReply(operator, c))).toEqual([true, true, true]);
    expect(all.map((c) => mayReply(agent, c))).toEqual([true, true, false]);
    expect(all.map((c) => mayReply(viewer, c))).toEqual([false, false, false]);
  });

  it('counts unread conversations that are not done', () => {
    expect(unreadCount(all)).toBe(1);
  });
});
