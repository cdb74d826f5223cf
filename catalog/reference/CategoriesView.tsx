// CategoriesView ("/admin/categories"): the category tree with expand and
// collapse, adding a category with sub-categories in one dialog, adding a
// sub-category under a row, editing (name, description, parent) and deleting.

import { useEffect, useMemo, useState, type FormEvent } from 'react';
import { ChevronDown, ChevronRight, FolderPlus, Pencil, Plus, Trash2, X } from 'lucide-react';
import { toast } from '../../core/feedback/toast';
import { PermissionGuard } from '../../core/portals/guards';
import { useAppDispatch, useAppSelector } from '../../core/store/hooks';
import { DeleteDialog } from '../../core/widgets/DeleteDialog';
import { buildCategoryTree, parentOptions, visibleRows, type CategoryNode, type CategoryTree } from './category-tree';
import {
  addSubCategory,
  createCategoryTree,
  deleteCategory,
  fetchCategories,
  updateCategory,
  type CategoriesState,
} from './categories-store';
import type { CategoryRecord } from './types';
import { Dialog, DialogButtons, Field, ListPage, deleteQuestion, fieldClass, iconButton, outlineButton } from '../../core/widgets/ListPage';
import { optional } from '../../core/store/resource';

type Root = { admin: { categories: CategoriesState } };

function AddCategoryDialog({ busy, onClose, onSave }: { busy: boolean; onClose: () => void; onSave: (name: string, description: string, subs: string[]) => void }) {
  const [name, setName] = useState('');
  const [description, setDescription] = useState('');
  const [subs, setSubs] = useState<string[]>(['']);
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (!name.trim() || busy) return;
    onSave(name, description, subs);
  };
  const removeSub = (index: number) => setSubs((list) => (list.length === 1 ? [''] : list.filter((_, i) => i !== index)));
  return (
    <Dialog title="Add Category" onClose={onClose}>
      <form onSubmit={submit} className="space-y-3">
        <h3 className="text-sm font-semibold text-gray-800 dark:text-gray-200">Main Category</h3>
        <Field label="Name *">{(id) => <input id={id} className={fieldClass} placeholder="e.g. Electronics" value={name} onChange={(e) => setName(e.target.value)} />}</Field>
        <Field label="Description">
          {(id) => <input id={id} className={fieldClass} placeholder="Optional description" value={description} onChange={(e) => setDescription(e.target.value)} />}
        </Field>
        <div className="space-y-2">
          <h3 className="text-sm font-semibold text-gray-800 dark:text-gray-200">
            Sub-categories <span className="font-normal text-gray-500">(optional)</span>
          </h3>
          {subs.map((sub, index) => (
            <div key={index} className="flex items-center gap-2">
              <input
                className={fieldClass}
                aria-label={`Sub-category ${index + 1}`}
                placeholder={`Sub-category ${index + 1}`}
                value={sub}
                onChange={(e) => setSubs((list) => list.map((s, i) => (i === index ? e.target.value : s)))}
              />
              <button type="button" className={iconButton} aria-label={`Remove sub-category ${index + 1}`} onClick={() => removeSub(index)}>
                <X aria-hidden className="h-4 w-4" />
              </button>
            </div>
          ))}
          <button type="button" className={outlineButton} onClick={() => setSubs((list) => [...list, ''])}>
            <Plus aria-hidden className="h-4 w-4" />
            Add Sub-category
          </button>
        </div>
        <DialogButtons onCancel={onClose} confirm={busy ? 'Saving…' : 'Add Category'} disabled={busy} />
      </form>
    </Dialog>
  );
}

function AddSubDialog({ parent, busy, onClose, onSave }: { parent: CategoryRecord; busy: boolean; onClose: () => void; onSave: (name: string) => void }) {
  const [name, setName] = useState('');
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (!name.trim() || busy) return;
    onSave(name.trim());
  };
  return (
    <Dialog title="Add Sub-category" onClose={onClose}>
      <form onSubmit={submit} className="space-y-3">
        <p className="text-sm text-gray-600 dark:text-gray-300">Under: {parent.name}</p>
        <Field label="Name *">{(id) => <input id={id} className={fieldClass} placeholder="Sub-category name" value={name} onChange={(e) => setName(e.target.value)} />}</Field>
        <DialogButtons onCancel={onClose} confirm="Add" disabled={busy} />
      </form>
    </Dialog>
  );
}

function EditCategoryDialog({
  category,
  tree,
  busy,
  onClose,
  onSave,
}: {
  category: CategoryRecord;
  tree: CategoryTree;
  busy: boolean;
  onClose: () => void;
  onSave: (body: { name: string; description: string | null; parentId: string | null }) => void;
}) {
  const [name, setName] = useState(category.name);
  const [description, setDescription] = useState(category.description ?? '');
  const [parentId, setParentId] = useState(category.parentId != null && tree.byId.has(String(category.parentId)) ? String(category.parentId) : '');
  const options = useMemo(() => parentOptions(tree, String(category.id)), [tree, category.id]);
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (!name.trim() || busy) return;
    // A cleared description or parent goes as null, which clears it.
    onSave({ name: name.trim(), description: optional(description) ?? null, parentId: parentId || null });
  };
  return (
    <Dialog title="Edit Category" onClose={onClose}>
      <form onSubmit={submit} className="space-y-3">
        <Field label="Name *">{(id) => <input id={id} className={fieldClass} value={name} onChange={(e) => setName(e.target.value)} />}</Field>
        <Field label="Description">{(id) => <input id={id} className={fieldClass} value={description} onChange={(e) => setDescription(e.target.value)} />}</Field>
        <Field label="Parent Category">
          {(id) => (
            <select id={id} className={fieldClass} value={parentId} onChange={(e) => setParentId(e.target.value)}>
              <option value="">None (root category)</option>
              {options.map((o) => (
                <option key={o.id} value={o.id}>
                  {o.label}
                </option>
              ))}
            </select>
          )}
        </Field>
        <DialogButtons onCancel={onClose} confirm="Save Changes" disabled={busy} />
      </form>
    </Dialog>
  );
}

function CategoryRow({
  node,
  open,
  onToggle,
  onAddSub,
  onEdit,
  onDelete,
}: {
  node: CategoryNode;
  open: boolean;
  onToggle: () => void;
  onAddSub: () => void;
  onEdit: () => void;
  onDelete: () => void;
}) {
  const count = node.children.length;
  return (
    <li data-testid="category-row" className="flex items-center justify-between gap-2 border-b border-gray-100 py-2 pr-2 dark:border-gray-800" style={{ paddingLeft: 8 + node.depth * 24 }}>
      <div className="flex min-w-0 items-center gap-2">
        {count > 0 ? (
          <button type="button" className={iconButton} aria-label={`${open ? 'Collapse' : 'Expand'} ${node.category.name}`} aria-expanded={open} onClick={onToggle}>
            {open ? <ChevronDown aria-hidden className="h-4 w-4" /> : <ChevronRight aria-hidden className="h-4 w-4" />}
          </button>
        ) : (
          <span className="inline-block w-7" />
        )}
        <span className="truncate font-medium text-gray-900 dark:text-gray-100">{node.category.name}</span>
        {count > 0 && <span className="rounded-full bg-gray-100 px-2 text-xs text-gray-600 dark:bg-gray-800 dark:text-gray-300">{count}</span>}
        {node.category.description && <span className="truncate text-sm text-gray-500">{node.category.description}</span>}
      </div>
      <div className="flex shrink-0 items-center gap-1">
        <button type="button" className={iconButton} title="Add subcategory" aria-label="Add subcategory" onClick={onAddSub}>
          <FolderPlus aria-hidden className="h-4 w-4" />
        </button>
        <button type="button" className={iconButton} title="Edit" aria-label="Edit" onClick={onEdit}>
          <Pencil aria-hidden className="h-4 w-4" />
        </button>
        <button type="button" className={iconButton} title="Delete Category" aria-label="Delete Category" onClick={onDelete}>
          <Trash2 aria-hidden className="h-4 w-4 text-red-600" />
        </button>
      </div>
    </li>
  );
}

function Categories() {
  const dispatch = useAppDispatch();
  const { items, loading, actionLoading } = useAppSelector((s) => (s as unknown as Root).admin.categories);
  const [expanded, setExpanded] = useState<Set<string>>(() => new Set());
  const [adding, setAdding] = useState(false);
  const [subParent, setSubParent] = useState<CategoryRecord | null>(null);
  const [editing, setEditing] = useState<CategoryRecord | null>(null);
  const [removing, setRemoving] = useState<CategoryNode | null>(null);

  const reload = () => dispatch(fetchCategories());
  useEffect(() => {
    void dispatch(fetchCategories());
  }, [dispatch]);

  const tree = useMemo(() => buildCategoryTree(items), [items]);
  const rows = visibleRows(tree, expanded);
  const toggle = (id: string) =>
    setExpanded((open) => {
      const next = new Set(open);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });

  const addTree = async (name: string, description: string, subNames: string[]) => {
    const result = await dispatch(createCategoryTree({ name: name.trim(), description: optional(description), subNames }));
    if (createCategoryTree.fulfilled.match(result)) {
      toast.success('Category added');
      setAdding(false);
      void reload();
    } else toast.error('Failed to add category');
  };
  const addSub = async (name: string) => {
    if (!subParent) return;
    const result = await dispatch(addSubCategory({ name, parentId: String(subParent.id) }));
    if (addSubCategory.fulfilled.match(result)) {
      toast.success('Sub-category added');
      setExpanded((open) => new Set(open).add(String(subParent.id)));
      setSubParent(null);
      void reload();
    } else toast.error('Failed to add sub-category');
  };
  const save = async (body: { name: string; description: string | null; parentId: string | null }) => {
    if (!editing) return;
    const result = await dispatch(updateCategory({ id: String(editing.id), body }));
    if (updateCategory.fulfilled.match(result)) {
      toast.success('Category updated');
      setEditing(null);
      void reload();
    } else toast.error('Failed to update category');
  };
  const remove = async () => {
    if (!removing) return;
    const result = await dispatch(deleteCategory(removing.id));
    setRemoving(null);
    if (deleteCategory.fulfilled.match(result)) {
      toast.success('Category deleted');
      void reload();
    } else toast.error('Failed to delete category');
  };

  return (
    <ListPage
      title="Categories"
      subtitle={`Infinite nested category tree — ${tree.byId.size} total, ${tree.roots.length} root`}
      addLabel="Add Category"
      onAdd={() => setAdding(true)}
    >
      <div className="rounded-xl border border-gray-200 bg-white dark:border-gray-700 dark:bg-gray-900">
        {loading && items.length === 0 ? (
          <p className="p-6 text-center text-sm text-gray-500">Loading…</p>
        ) : rows.length === 0 ? (
          <p className="p-6 text-center text-sm text-gray-500">No categories yet. Add your first category.</p>
        ) : (
          <ul>
            {rows.map((node) => (
              <CategoryRow
                key={node.id}
                node={node}
                open={expanded.has(node.id)}
                onToggle={() => toggle(node.id)}
                onAddSub={() => setSubParent(node.category)}
                onEdit={() => setEditing(node.category)}
                onDelete={() => setRemoving(node)}
              />
            ))}
          </ul>
        )}
      </div>
      {adding && <AddCategoryDialog busy={actionLoading} onClose={() => setAdding(false)} onSave={addTree} />}
      {subParent && <AddSubDialog parent={subParent} busy={actionLoading} onClose={() => setSubParent(null)} onSave={addSub} />}
      {editing && <EditCategoryDialog category={editing} tree={tree} busy={actionLoading} onClose={() => setEditing(null)} onSave={save} />}
      <DeleteDialog
        open={removing !== null}
        onOpenChange={(open) => !open && setRemoving(null)}
        onConfirm={remove}
        loading={actionLoading}
        title="Delete Category"
        description={
          removing
            ? removing.children.length > 0
              ? `${removing.category.name} has subcategories. Deleting it will unparent them. Continue?`
              : deleteQuestion(removing.category.name)
            : undefined
        }
      />
    </ListPage>
  );
}

export default function CategoriesView() {
  return (
    <PermissionGuard codes={['manage_products', 'manage_categories']}>
      <Categories />
    </PermissionGuard>
  );
}
