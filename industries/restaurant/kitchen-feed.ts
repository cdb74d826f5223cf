// The kitchen's live mark: the service rewrites its business's document of
// "restaurant_order_feed" whenever an order is taken or moved.

import { useFeed } from '../../core/realtime/use-feed';

export const KitchenFeed = 'restaurant_order_feed';

export function useKitchenFeed(onChange: () => void): void {
  useFeed(KitchenFeed, onChange);
}
