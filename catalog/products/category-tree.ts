// The category tree built from the flat category list: a category whose
// parent is missing is a root; depth counts from 0.

import type { CategoryRef } from './types';

export interface CategoryNode extends CategoryRef {
  depth: number;
  children: CategoryNode[];
}

export interface CategoryTree {
  roots: CategoryNode[];
  byId: Map<string, CategoryNode>;
}

export function buildCategoryTree(categories: readonly CategoryRef[]): CategoryTree {
  const byId = new Map<string, CategoryNode>();
  for (const c of categories) {
    const id = String(c.id);
    if (!byId.has(id)) byId.set(id, { ...c, id, children: [], depth: 0 });
  }
  const roots: CategoryNode[] = [];
  for (const node of byId.values()) {
    const parent = node.parentId != null ? byId.get(String(node.parentId)) : undefined;
    if (parent && parent !== node) parent.children.push(node);
    else roots.push(node);
  }
  const setDepth = (node: CategoryNode, depth: number, seen: Set<string>) => {
    if (seen.has(node.id)) return;
    seen.add(node.id);
    node.depth = depth;
    for (const child of node.children) setDepth(child, depth + 1, seen);
  };
  const seen = new Set<string>();
  for (const root of roots) setDepth(root, 0, seen);
  return { roots, byId };
}

/** The chain from the root down to the category (empty when unknown). */
export function ancestorChain(tree: CategoryTree, id: string | null | undefined): CategoryNode[] {
  const chain: CategoryNode[] = [];
  const seen = new Set<string>();
  let node = id != null ? tree.byId.get(String(id)) : undefined;
  while (node && !seen.has(node.id)) {
    seen.add(node.id);
    chain.unshift(node);
    node = node.parentId != null ? tree.byId.get(String(node.parentId)) : undefined;
  }
  return chain;
}

/** Ancestor names joined by " > ", else the category name, else "". */
export function categoryPath(tree: CategoryTree, product: { categoryId?: string | null; category?: string | null }): string {
  const chain = ancestorChain(tree, product.categoryId);
  if (chain.length > 0) return chain.map((c) => c.name).join(' > ');
  return product.category ?? '';
}
