// The category tree built from the flat list (a category whose parent is
// missing counts as a root; depth from 0), the rows the tree view shows for
// a set of expanded categories, and the parent choices of an edit.

import type { CategoryRecord } from './types';

export interface CategoryNode {
  category: CategoryRecord;
  id: string;
  depth: number;
  children: CategoryNode[];
}

export interface CategoryTree {
  roots: CategoryNode[];
  byId: Map<string, CategoryNode>;
}

export function buildCategoryTree(categories: readonly CategoryRecord[]): CategoryTree {
  const byId = new Map<string, CategoryNode>();
  for (const category of categories) {
    const id = String(category.id);
    if (!byId.has(id)) byId.set(id, { category, id, depth: 0, children: [] });
  }
  const roots: CategoryNode[] = [];
  for (const node of byId.values()) {
    const parentId = node.category.parentId;
    const parent = parentId != null ? byId.get(String(parentId)) : undefined;
    if (parent && parent !== node && !isBelow(byId, parent, node.id)) parent.children.push(node);
    else roots.push(node);
  }
  const setDepth = (node: CategoryNode, depth: number) => {
    node.depth = depth;
    for (const child of node.children) setDepth(child, depth + 1);
  };
  for (const root of roots) setDepth(root, 0);
  return { roots, byId };
}

// True when `node` has `ancestorId` among its ancestors (guards against a
// cycle in the data turning into an endless tree).
function isBelow(byId: Map<string, CategoryNode>, node: CategoryNode, ancestorId: string): boolean {
  const seen = new Set<string>();
  let current: CategoryNode | undefined = node;
  while (current && !seen.has(current.id)) {
    if (current.id === ancestorId) return true;
    seen.add(current.id);
    const parentId: string | null = current.category.parentId;
    current = parentId != null ? byId.get(String(parentId)) : undefined;
  }
  return false;
}

/** Rows in tree order whose ancestors are all expanded. */
export function visibleRows(tree: CategoryTree, expanded: ReadonlySet<string>): CategoryNode[] {
  const rows: CategoryNode[] = [];
  const walk = (nodes: CategoryNode[]) => {
    for (const node of nodes) {
      rows.push(node);
      if (expanded.has(node.id)) walk(node.children);
    }
  };
  walk(tree.roots);
  return rows;
}

/** The ids of the category and everything below it. */
export function subtreeIds(tree: CategoryTree, id: string): Set<string> {
  const ids = new Set<string>();
  const walk = (node: CategoryNode | undefined) => {
    if (!node || ids.has(node.id)) return;
    ids.add(node.id);
    node.children.forEach(walk);
  };
  walk(tree.byId.get(String(id)));
  return ids;
}

export interface ParentOption {
  id: string;
  label: string;
}

/**
 * Every category except `editedId` and its descendants, in tree order, each
 * indented by two blanks per level with "↳ " before non-roots.
 */
export function parentOptions(tree: CategoryTree, editedId: string): ParentOption[] {
  const excluded = subtreeIds(tree, editedId);
  const options: ParentOption[] = [];
  const walk = (nodes: CategoryNode[]) => {
    for (const node of nodes) {
      if (excluded.has(node.id)) continue;
      const indent = '\u00a0\u00a0'.repeat(node.depth);
      options.push({ id: node.id, label: indent + (node.depth > 0 ? '↳ ' : '') + node.category.name });
      walk(node.children);
    }
  };
  walk(tree.roots);
  return options;
}
