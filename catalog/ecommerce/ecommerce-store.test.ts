// The "adminEcommerce" store's handling of its operations' outcomes, and its
// reset on sign-out.
import { describe, expect, it } from 'vitest';
import { createAppStore } from '../../core/store/app-store';
import { resetStores } from '../../core/store/reset';
import { connectPlatform, disconnectPlatform, ecommerceReducer, fetchConnections, setSyncTarget, syncPlatform } from './ecommerce-store';
import type { StoreConnection } from './platforms';

const woo: StoreConnection = { platform: 'woocommerce', storeUrl: 'https://a.test', syncTarget: null, lastSyncAt: null, lastSyncError: null };
const shopify: StoreConnection = { ...woo, platform: 'shopify', storeUrl: 'demo.myshopify.com' };
const loaded = ecommerceReducer(undefined, fetchConnections.fulfilled([woo, shopify], 'r1'));

describe('adminEcommerce', () => {
  it('replaces the connection of a platform or adds it', () => {
    const cases: { action: Parameters<typeof ecommerceReducer>[1]; platforms: string[]; target: string | null }[] = [
      { action: connectPlatform.fulfilled({ ...woo, storeUrl: 'https://b.test' }, 'r2', { platformId: 'woocommerce', body: {} }), platforms: ['woocommerce', 'shopify'], target: null },
      { action: connectPlatform.fulfilled({ ...woo, platform: 'wix' }, 'r3', { platformId: 'wix', body: {} }), platforms: ['woocommerce', 'shopify', 'wix'], target: null },
      { action: setSyncTarget.fulfilled({ ...woo, syncTarget: 'pos_orders' }, 'r4', { platformId: 'woocommerce', syncTarget: 'pos_orders', projectId: null }), platforms: ['woocommerce', 'shopify'], target: 'pos_orders' },
    ];
    for (const c of cases) {
      const state = ecommerceReducer(loaded, c.action);
      expect(state.connections.map((x) => x.platform)).toEqual(c.platforms);
      expect(state.connections[0].syncTarget).toBe(c.target);
    }
  });

  it('marks the platform that syncs or disconnects while its request runs', () => {
    const syncing = ecommerceReducer(loaded, syncPlatform.pending('r5', 'shopify'));
    expect(syncing.syncing).toBe('shopify');
    const synced = ecommerceReducer(syncing, syncPlatform.fulfilled({ ...shopify, lastSyncAt: '2026-12-01T09:00:00.000Z' }, 'r5', 'shopify'));
    expect(synced.syncing).toBeNull();
    expect(synced.connections[1].lastSyncAt).toBe('2026-12-01T09:00:00.000Z');
    expect(ecommerceReducer(syncing, syncPlatform.rejected(null, 'r5', 'shopify', 'Sync failed')).syncing).toBeNull();

    const leaving = ecommerceReducer(loaded, disconnectPlatform.pending('r6', 'woocommerce'));
    expect(leaving.disconnecting).toBe('woocommerce');
    const kept = ecommerceReducer(leaving, disconnectPlatform.rejected(null, 'r6', 'woocommerce', 'Disconnect failed'));
    expect(kept.connections).toHaveLength(2);
    const gone = ecommerceReducer(leaving, disconnectPlatform.fulfilled('woocommerce', 'r6', 'woocommerce'));
    expect(gone.disconnecting).toBeNull();
    expect(gone.connections.map((x) => x.platform)).toEqual(['shopify']);
  });

  it('forgets the connections on sign-out', () => {
    const store = createAppStore();
    store.dispatch(fetchConnections.pending('r7'));
    store.dispatch(fetchConnections.fulfilled([woo], 'r7'));
    expect(store.getState().admin.ecommerce.connections).toHaveLength(1);
    store.dispatch(resetStores());
    expect(store.getState().admin.ecommerce).toEqual(ecommerceReducer(undefined, { type: 'init' }));
  });
});
