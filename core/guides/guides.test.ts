import { describe, expect, it } from 'vitest';
import { guideContent } from './guide-content';
import { BuiltInGuides } from './built-in';
import { BusinessGuideGroups, GuideKeys, OperatorGuideGroups, hubSections } from './topics';
import { parseItemLines, parseScreenshotLines } from './ManageGuidesView';

const keysOf = (sections: ReturnType<typeof hubSections>) => sections.flatMap((s) => s.topics.map((t) => t.key));
const groupsOf = (sections: ReturnType<typeof hubSections>) => sections.map((s) => s.group);

describe('hub topics', () => {
  const posOwner = { primaryDashboard: 'pos', permissionCodes: [], businessPermissionCodes: ['pos_sales', 'view_orders'] };

  it('leaves out groups the business does not cover', () => {
    const groups = groupsOf(hubSections(BusinessGuideGroups, posOwner));
    expect(groups).toEqual(['Core', 'Staff & Roles', 'Settings']);
    const restaurant = { ...posOwner, businessPermissionCodes: ['access_restaurant'] };
    expect(groupsOf(hubSections(BusinessGuideGroups, restaurant))).toContain('Restaurant');
    expect(groupsOf(hubSections(OperatorGuideGroups, {}))).toEqual(['Super Admin']);
  });

  it('lists HRMS Settings only for an hrms business, in both of its groups', () => {
    const count = (dashboard: string) =>
      keysOf(hubSections(BusinessGuideGroups, { ...posOwner, primaryDashboard: dashboard, businessPermissionCodes: ['manage_leave'] })).filter(
        (k) => k === 'hrms-settings',
      ).length;
    expect(count('pos')).toBe(0);
    expect(count('hrms')).toBe(2);
  });

  it.each([
    ['a reader lacking the server codes', ['pos_sales'], false],
    ['a reader holding one of them', ['pos_sales', 'manage_customers'], true],
    ['a reader without own codes', [], true],
  ])('server codes on a topic: %s', (_, codes, shown) => {
    const reader = { ...posOwner, permissionCodes: codes };
    expect(keysOf(hubSections(BusinessGuideGroups, reader, { customers: ['manage_customers'] })).includes('customers')).toBe(shown);
  });

  it('admits a topic by business codes as well as own codes', () => {
    const keys = keysOf(hubSections(BusinessGuideGroups, { permissionCodes: ['create_tickets'], businessPermissionCodes: [] }));
    expect(keys).toContain('tickets');
    expect(keys).toContain('ticket-statuses');
    expect(keys).not.toContain('marketplace');
  });

  it('has a label for every built-in guide', () => {
    for (const key of Object.keys(BuiltInGuides)) expect(GuideKeys.some((t) => t.key === key)).toBe(true);
  });
});

describe('guide content', () => {
  it('falls back to the built-in help part by part', () => {
    const content = guideContent('pos', { title: 'Till', subtitle: '', cards: [], steps: [{ title: 'Only step', description: '' }], videoUrl: 'https://v.test/x' });
    expect(content?.title).toBe('Till');
    expect(content?.subtitle).toBe(BuiltInGuides.pos.subtitle);
    expect(content?.cards).toEqual(BuiltInGuides.pos.cards);
    expect(content?.steps).toHaveLength(1);
    expect(content?.videoUrl).toBe('https://v.test/x');
    expect(content?.tutorialUrl).toBeNull();
  });

  it('answers none without record or built-in entry, and a book default with only a record', () => {
    expect(guideContent('departments', null)).toBeNull();
    expect(guideContent('constructor', null)).toBeNull();
    const written = guideContent('departments', { title: 'Departments' });
    expect(written?.screenshotLabel).toBe('Screenshot');
    expect(written?.screenshotDescription).toBe('Screenshot coming soon');
  });

  it('reads the editor lines', () => {
    expect(parseItemLines('Scan | Use a scanner\n\n Pay ')).toEqual([
      { title: 'Scan', description: 'Use a scanner' },
      { title: 'Pay', description: '' },
    ]);
    expect(parseScreenshotLines('/a.png | Till\n/b.png')).toEqual([{ url: '/a.png', label: 'Till' }, { url: '/b.png' }]);
  });
});
