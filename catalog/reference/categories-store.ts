// The "categories" DomainStore (admin.categories) and its operations.

import { createAsyncThunk } from '@reduxjs/toolkit';
import { ApiTransport } from '../../core/api/transport';
import { readRecord } from '../../core/api/envelope';
import { resourceOperations, resourceStore } from '../../core/store/resource';
import type { CategoryRecord } from './types';

export interface CategoryBody {
  name: string;
  description?: string | null;
  parentId?: string | null;
}

const ops = resourceOperations<CategoryRecord, CategoryBody>('categories', 'categories', {
  fetch: 'Failed to load categories',
  create: 'Failed to create category',
  update: 'Failed to update category',
  delete: 'Failed to delete category',
});

export const fetchCategories = ops.fetch;
export const updateCategory = ops.update;
export const deleteCategory = ops.remove;

async function postCategory(body: CategoryBody): Promise<CategoryRecord> {
  const response = await ApiTransport('/admin/categories', { method: 'POST', body: JSON.stringify(body) });
  if (!response.ok) throw new Error('rejected');
  return readRecord<CategoryRecord>(await response.json());
}

/** The category, then every non-blank trimmed sub-name under it, all at once. */
export const createCategoryTree = createAsyncThunk<
  CategoryRecord,
  { name: string; description?: string; subNames: readonly string[] },
  { rejectValue: string }
>('admin/categories/createTree', async ({ name, description, subNames }, { rejectWithValue }) => {
  try {
    const parent = await postCategory({ name, ...(description ? { description } : {}) });
    const subs = subNames.map((s) => s.trim()).filter(Boolean);
    await Promise.all(subs.map((sub) => postCategory({ name: sub, parentId: String(parent.id) })));
    return parent;
  } catch {
    return rejectWithValue('Failed to create category');
  }
});

export const addSubCategory = createAsyncThunk<CategoryRecord, { name: string; parentId: string }, { rejectValue: string }>(
  'admin/categories/addSub',
  async (body, { rejectWithValue }) => {
    try {
      return await postCategory(body);
    } catch {
      return rejectWithValue('Failed to add sub-category');
    }
  },
);

const slice = resourceStore<CategoryRecord>({
  name: 'admin/categories',
  fetch: fetchCategories,
  actions: [createCategoryTree, addSubCategory, updateCategory, deleteCategory],
});

export const categoriesReducer = slice.reducer;
export type CategoriesState = ReturnType<typeof categoriesReducer>;
