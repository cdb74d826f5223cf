// CategoriesView against a stubbed service: the tree with expand and
// collapse, the add dialog with its sub-category fields, the edit dialog's
// parent choices and body, and the delete question for a parent.
import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, describe, expect, it } from 'vitest';
import { toast } from '../../core/feedback/toast';
import type { StubReply } from '../../core/session/testing/service-stub';
import CategoriesView from './CategoriesView';
import { findToast, openReferenceView } from './testing';

const categories = [
  { id: '1', name: 'Electronics', description: 'All gadgets', parentId: null },
  { id: '2', name: 'Phones', parentId: '1' },
  { id: '3', name: 'Smart', parentId: '2' },
  { id: '4', name: 'Books', parentId: null },
];

afterEach(() => toast.dismiss());

const open = (answers: Record<string, StubReply | StubReply[]> = {}, codes: string[] = []) =>
  openReferenceView(CategoriesView, { 'GET /admin/categories': { body: { data: categories } }, ...answers }, codes);

describe('CategoriesView', { timeout: 20_000 }, () => {
  it('shows the tree collapsed and expands a branch at a time', async () => {
    open();
    expect(await screen.findByText('Infinite nested category tree — 4 total, 2 root')).toBeTruthy();
    expect(screen.getAllByTestId('category-row').map((r) => r.textContent)).toEqual(['Electronics1All gadgets', 'Books']);
    await userEvent.click(screen.getByRole('button', { name: 'Expand Electronics' }));
    await userEvent.click(screen.getByRole('button', { name: 'Expand Phones' }));
    const smart = screen.getByText('Smart').closest('li')!;
    expect(smart.style.paddingLeft).toBe('56px'); // depth 2
    await userEvent.click(screen.getByRole('button', { name: 'Collapse Electronics' }));
    expect(screen.queryByText('Smart')).toBeNull();
    expect(screen.queryByText('Phones')).toBeNull();
  });

  it('creates a category and exactly its non-blank trimmed sub-categories', async () => {
    const { service } = open({
      'POST /admin/categories': (req) => ({ status: 201, body: { data: { id: (req.body as { parentId?: string }).parentId ? 'sub' : '10', ...(req.body as object) } } }),
    });
    await screen.findByText('Books');
    await userEvent.click(screen.getByRole('button', { name: 'Add Category' }));
    const dialog = within(screen.getByRole('dialog', { name: 'Add Category' }));
    await userEvent.type(dialog.getByPlaceholderText('e.g. Electronics'), 'Gadgets');
    // The last field empties instead of disappearing.
    await userEvent.type(dialog.getByPlaceholderText('Sub-category 1'), 'Typo');
    await userEvent.click(dialog.getByRole('button', { name: 'Remove sub-category 1' }));
    expect((dialog.getByPlaceholderText('Sub-category 1') as HTMLInputElement).value).toBe('');
    await userEvent.click(dialog.getByRole('button', { name: 'Add Sub-category' }));
    await userEvent.click(dialog.getByRole('button', { name: 'Add Sub-category' }));
    await userEvent.type(dialog.getByPlaceholderText('Sub-category 1'), 'Phones');
    await userEvent.type(dialog.getByPlaceholderText('Sub-category 3'), '  Tablets  ');
    expect(dialog.getAllByPlaceholderText(/^Sub-category \d$/)).toHaveLength(3);
    await userEvent.click(dialog.getByRole('button', { name: 'Add Category' }));
    expect(await findToast('Category added')).toBeTruthy();
    const posts = service.sent('POST /admin/categories').map((r) => r.body);
    expect(posts).toEqual([{ name: 'Gadgets' }, { name: 'Phones', parentId: '10' }, { name: 'Tablets', parentId: '10' }]);
    await waitFor(() => expect(service.sent('GET /admin/categories')).toHaveLength(2));
  });

  it('edits with a parent list that leaves out the category and its descendants', async () => {
    const { service } = open({ 'PATCH /admin/categories/2': { body: { data: {} } } });
    await screen.findByText('Books');
    await userEvent.click(screen.getByRole('button', { name: 'Expand Electronics' }));
    const phones = screen.getByText('Phones').closest('li')!;
    await userEvent.click(within(phones).getByRole('button', { name: 'Edit' }));
    const dialog = within(screen.getByRole('dialog', { name: 'Edit Category' }));
    const parent = dialog.getByLabelText('Parent Category') as HTMLSelectElement;
    expect([...parent.options].map((o) => o.textContent)).toEqual(['None (root category)', 'Electronics', 'Books']);
    expect(parent.value).toBe('1');
    await userEvent.selectOptions(parent, '');
    await userEvent.click(dialog.getByRole('button', { name: 'Save Changes' }));
    expect(await findToast('Category updated')).toBeTruthy();
    // The cleared parent and description go as null: a field left out would stay as it is.
    expect(service.sent('PATCH /admin/categories/2')[0].body).toEqual({ name: 'Phones', description: null, parentId: null });
  });

  it('warns that deleting a parent unparents its children, and reports failures', async () => {
    const { service } = open({ 'DELETE /admin/categories/1': { status: 500, body: { message: 'boom' } } });
    await screen.findByText('Books');
    const electronics = screen.getByText('Electronics').closest('li')!;
    await userEvent.click(within(electronics).getByRole('button', { name: 'Delete Category' }));
    const dialog = within(screen.getByRole('dialog', { name: 'Delete Category' }));
    expect(dialog.getByText('Electronics has subcategories. Deleting it will unparent them. Continue?')).toBeTruthy();
    await userEvent.click(dialog.getByRole('button', { name: 'Delete' }));
    expect(await findToast('Failed to delete category')).toBeTruthy();
    expect(service.sent('DELETE /admin/categories/1')).toHaveLength(1);
  });

  it('refuses a user without either code', async () => {
    open({}, ['pos_sales']);
    expect(screen.getByText('Access Denied')).toBeTruthy();
  });
});
