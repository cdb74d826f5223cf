// The category tree: roots (a missing parent counts as none), depth, the
// rows shown for the expanded set, and the parent choices of an edit.
import { describe, expect, it } from 'vitest';
import { buildCategoryTree, parentOptions, visibleRows } from './category-tree';

const flat = [
  { id: '1', name: 'Electronics', parentId: null },
  { id: '2', name: 'Phones', parentId: '1' },
  { id: '3', name: 'Smart', parentId: '2' },
  { id: '4', name: 'Orphan', parentId: '99' },
  { id: '5', name: 'Tablets', parentId: '1' },
  // A cycle in the data must not hang the tree.
  { id: '6', name: 'Loop A', parentId: '7' },
  { id: '7', name: 'Loop B', parentId: '6' },
];

describe('category tree', () => {
  const tree = buildCategoryTree(flat);

  it('builds roots and depths', () => {
    expect(tree.roots.map((n) => n.category.name)).toEqual(['Electronics', 'Orphan', 'Loop A', 'Loop B']);
    expect(tree.byId.get('3')!.depth).toBe(2);
    expect(tree.byId.get('1')!.children.map((n) => n.id)).toEqual(['2', '5']);
  });

  it('shows a row only when all its ancestors are expanded', () => {
    const names = (open: string[]) => visibleRows(tree, new Set(open)).map((n) => n.category.name);
    expect(names([])).toEqual(['Electronics', 'Orphan', 'Loop A', 'Loop B']);
    expect(names(['1'])).toEqual(['Electronics', 'Phones', 'Tablets', 'Orphan', 'Loop A', 'Loop B']);
    expect(names(['2'])).not.toContain('Smart');
    expect(names(['1', '2'])).toContain('Smart');
  });

  it('never offers the edited category or its descendants as parent', () => {
    const options = parentOptions(tree, '2');
    expect(options.map((o) => o.id)).toEqual(['1', '5', '4', '6', '7']);
    expect(options[1].label).toBe('\u00a0\u00a0↳ Tablets');
    expect(parentOptions(tree, '1').map((o) => o.id)).toEqual(['4', '6', '7']);
  });
});
