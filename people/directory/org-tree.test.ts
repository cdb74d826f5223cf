// The organisation tree from a table of staff/manager pairs: managers found,
// loops and unknown managers made roots, order kept; the badge colour and
// initials; the search that keeps a match's chain of managers.
import { describe, expect, it } from 'vitest';
import { badgeColour, buildOrgTree, initials, searchMarks, type OrgTreeNode } from './org-tree';
import type { OrgChartNode } from './types';

function nodes(pairs: [string, string | null][]): OrgChartNode[] {
  return pairs.map(([id, manager]) => ({
    id,
    fullName: `Person ${id}`,
    email: null,
    employeeId: null,
    designation: null,
    department: null,
    joiningDate: null,
    reportsToId: manager,
  }));
}

/** "a(b c(d))": each root with its reports, in order. */
function shape(tree: OrgTreeNode[]): string {
  return tree.map((t) => (t.children.length ? `${t.node.id}(${shape(t.children)})` : t.node.id)).join(' ');
}

describe('buildOrgTree', () => {
  it.each([
    ['a chain and siblings', [['boss', null], ['ann', 'boss'], ['ben', 'boss'], ['cy', 'ann'], ['di', 'cy']], 'boss(ann(cy(di)) ben)'],
    ['reports before their manager in the answer', [['cy', 'ann'], ['ann', null], ['ben', 'ann']], 'ann(cy ben)'],
    ['two naming each other both become roots', [['x', 'y'], ['y', 'x'], ['z', 'x']], 'x y z'],
    ['a loop of three breaks at every member', [['a', 'c'], ['b', 'a'], ['c', 'b'], ['d', 'a']], 'a b c d'],
    ['a manager outside the chart makes a root', [['a', 'ghost'], ['b', 'a']], 'a(b)'],
    ['a node naming itself is a root', [['s', 's']], 's'],
    ['a chain leading into a loop stays out of it', [['p', 'q'], ['q', 'p'], ['r', 'p']], 'p q r'],
  ] as [string, [string, string | null][], string][])('%s', (_what, pairs, expected) => {
    expect(shape(buildOrgTree(nodes(pairs)))).toBe(expected);
  });
});

describe('badges and search', () => {
  it('colours by the 32-bit hash of the id and takes two initials', () => {
    // "1": h = 49 → 49 mod 6 = 1 (purple); "ab": 97·31 + 98 = 3105 → 3 (amber).
    expect(badgeColour('1')).toBe('purple');
    expect(badgeColour('ab')).toBe('amber');
    // A long id wraps as an unsigned 32-bit number and still picks one of the six.
    expect(['blue', 'purple', 'emerald', 'amber', 'pink', 'cyan']).toContain(badgeColour('9'.repeat(40)));
    expect(initials('  mary ann  smith ')).toBe('MA');
    expect(initials('Olivia')).toBe('O');
  });

  it('marks a deep match with its whole chain of managers, and nothing without a query', () => {
    const list = nodes([['boss', null], ['ann', 'boss'], ['ben', 'boss'], ['cy', 'ann'], ['di', 'cy']]);
    list[4].fullName = 'Diana Deep';
    expect([...(searchMarks(list, 'DEEP') ?? [])].sort()).toEqual(['ann', 'boss', 'cy', 'di']);
    expect(searchMarks(list, '   ')).toBeNull();
    expect(searchMarks(list, 'nobody')?.size).toBe(0);
  });
});
