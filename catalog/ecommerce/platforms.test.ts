import { describe, expect, it } from 'vitest';
import { StorePlatforms, shownPlatforms, type StoreConnection } from './platforms';

const connection = (platform: string): StoreConnection => ({ platform, storeUrl: null, syncTarget: null, lastSyncAt: null, lastSyncError: null });

describe('shownPlatforms', () => {
  it('lists allowed and still-connected platforms in catalogue order', () => {
    expect(shownPlatforms(['woocommerce', 'shopify'], [connection('etsy')]).map((p) => p.id)).toEqual(['shopify', 'woocommerce', 'etsy']);
    expect(shownPlatforms([], [])).toEqual([]);
  });

  it('has eighteen platforms, each with a way to connect', () => {
    expect(StorePlatforms).toHaveLength(18);
    for (const p of StorePlatforms) expect(p.connection === 'oauth' || (p.fields?.length ?? 0) > 0).toBe(true);
  });
});
