// The organisation chart's tree: nodes indexed by id, each under its
// manager unless that would leave the chart (an unknown manager) or loop
// (a chain that comes back to the node or repeats an id); such a node is a
// root. Roots, and each manager's reports, keep the order of the answer.

import type { OrgChartNode } from './types';

export interface OrgTreeNode {
  node: OrgChartNode;
  children: OrgTreeNode[];
}

/** The parent id of each node, or null for a root. */
export function parentIds(nodes: readonly OrgChartNode[]): Map<string, string | null> {
  const byId = new Map(nodes.map((n) => [n.id, n]));
  const parents = new Map<string, string | null>();
  for (const n of nodes) {
    const manager = n.reportsToId ?? null;
    let ok = manager !== null && byId.has(manager);
    if (ok) {
      const seen = new Set<string>([n.id]);
      let step: string | null = manager;
      while (step !== null) {
        if (seen.has(step)) {
          ok = false;
          break;
        }
        seen.add(step);
        const next: string | null = byId.get(step)?.reportsToId ?? null;
        step = next !== null && byId.has(next) ? next : null;
      }
    }
    parents.set(n.id, ok ? manager : null);
  }
  return parents;
}

export function buildOrgTree(nodes: readonly OrgChartNode[]): OrgTreeNode[] {
  const parents = parentIds(nodes);
  const tree = new Map(nodes.map((n) => [n.id, { node: n, children: [] as OrgTreeNode[] }]));
  const roots: OrgTreeNode[] = [];
  for (const n of nodes) {
    const parent = parents.get(n.id);
    const item = tree.get(n.id)!;
    if (parent) tree.get(parent)!.children.push(item);
    else roots.push(item);
  }
  return roots;
}

const BadgeColours = ['blue', 'purple', 'emerald', 'amber', 'pink', 'cyan'] as const;
export type BadgeColour = (typeof BadgeColours)[number];

/** h = h × 31 + character code over the id, as unsigned 32-bit; entry h mod 6. */
export function badgeColour(id: string): BadgeColour {
  let h = 0;
  for (let i = 0; i < id.length; i += 1) h = (Math.imul(h, 31) + id.charCodeAt(i)) >>> 0;
  return BadgeColours[h % 6];
}

/** The first letters of the first two words, upper-cased. */
export function initials(name: string): string {
  return name
    .trim()
    .split(/\s+/)
    .slice(0, 2)
    .map((w) => w.charAt(0))
    .join('')
    .toUpperCase();
}

/** With a non-blank query, the ids of every match and all its managers; null means nothing is dimmed. */
export function searchMarks(nodes: readonly OrgChartNode[], query: string): Set<string> | null {
  const q = query.trim().toLowerCase();
  if (!q) return null;
  const parents = parentIds(nodes);
  const marked = new Set<string>();
  for (const n of nodes) {
    if (!n.fullName.toLowerCase().includes(q)) continue;
    let step: string | null | undefined = n.id;
    while (step && !marked.has(step)) {
      marked.add(step);
      step = parents.get(step);
    }
  }
  return marked;
}
