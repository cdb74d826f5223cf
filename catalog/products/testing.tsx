// Test mounting for the products view and form: the AppStore, the toast host,
// a signed-in user restored from local storage, and service answers for the
// requests every opening sends.
import type { ReactNode } from 'react';
import { renderWithStore } from '../../core/test/mount';
import type { SessionUser } from '../../core/session/types';
import { stubService, type StubReply } from '../../core/session/testing/service-stub';
import { createAppStore } from '../../core/store/app-store';
import type { ProductRecord } from './types';

export function signIn(user: Partial<SessionUser> = {}): void {
  localStorage.setItem('pos_access_token', 'tok');
  localStorage.setItem(
    'pos_user',
    JSON.stringify({ id: 'u1', name: 'Sara Malik', email: 'sara@shop.com', role: 'admin', permissionCodes: [], businessPermissionCodes: [], ...user }),
  );
}

export function product(fields: Partial<ProductRecord> & { id: string; name: string }): ProductRecord {
  return { price: 10, cost: 4, stock: 5, lowStockThreshold: 1, status: 'active', ...fields };
}

/** The service with a products page and empty reference lists; `extra` adds or replaces answers. */
export function stubProducts(items: ProductRecord[], extra: Record<string, StubReply | StubReply[]> = {}) {
  return stubService({
    'GET /admin/products': { body: { data: items, total: items.length } },
    'GET /admin/categories': { body: { data: [] } },
    'GET /admin/suppliers': { body: { data: [] } },
    'GET /admin/device-conditions': { body: { data: [] } },
    'GET /admin/taxes': { body: { data: [] } },
    'GET /admin/manufacturers': { body: { data: [] } },
    'GET /admin/branches': { body: { data: { main: { id: 'm1' }, branches: [] } } },
    ...extra,
  });
}

export function mount(ui: ReactNode) {
  const store = createAppStore();
  const view = renderWithStore(ui, store);
  return { store, ...view };
}

export { findToast } from '../../core/test/mount';
