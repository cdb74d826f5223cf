// The desk's calls to the service. Each view keeps what it loaded in its own
// state; a failed load answers null so the view keeps its previous list, and
// a refused write answers the service's message.

import { loadJson, sendJson, type WriteResult } from '../../core/api/calls';
import { readList, readPaged, readRecord, type PagedList } from '../../core/api/envelope';
import { withQuery } from '../../core/api/query';
import type { MenuItem, RestaurantOrder, RestaurantOrderLine, RestaurantSummary, RestaurantTable } from './types';

const load = loadJson;
const write = sendJson;
export type { WriteResult };

export const fetchSummary = () => load('/admin/restaurant/dashboard', (body) => readRecord<RestaurantSummary>(body) ?? null);
export const fetchTables = () => load('/admin/restaurant/tables', (body) => readList<RestaurantTable>(body));
export const fetchMenu = (page: number, category: string) =>
  load<PagedList<MenuItem>>(
    withQuery('/admin/restaurant/menu', { page, limit: 20, category: category === 'all' ? undefined : category }),
    (body) => readPaged<MenuItem>(body),
  );
export const fetchOrders = (status: string) =>
  load(withQuery('/admin/restaurant/orders', { status: status === 'all' ? undefined : status }), (body) =>
    readList<RestaurantOrder>(body),
  );

export interface TableBody {
  tableNumber: number;
  capacity: number;
  status: string;
}
export const saveTable = (body: TableBody, id?: string) =>
  id ? write('PATCH', `/admin/restaurant/tables/${encodeURIComponent(id)}`, body) : write('POST', '/admin/restaurant/tables', body);
export const deleteTable = (id: string) => write('DELETE', `/admin/restaurant/tables/${encodeURIComponent(id)}`);

export interface MenuBody {
  name: string;
  description: string;
  category: string;
  price: string;
  isAvailable: boolean;
}
export const saveMenuItem = (body: MenuBody, id?: string) =>
  id ? write('PATCH', `/admin/restaurant/menu/${encodeURIComponent(id)}`, body) : write('POST', '/admin/restaurant/menu', body);
export const setAvailability = (id: string, isAvailable: boolean) =>
  write<MenuItem>('PATCH', `/admin/restaurant/menu/${encodeURIComponent(id)}`, { isAvailable });
export const deleteMenuItem = (id: string) => write('DELETE', `/admin/restaurant/menu/${encodeURIComponent(id)}`);

export interface OrderBody {
  items: RestaurantOrderLine[];
  notes: string;
  tableId?: string;
}
export const createOrder = (body: OrderBody) => write('POST', '/admin/restaurant/orders', body);
export const moveOrder = (id: string, status: string) =>
  write('PATCH', `/admin/restaurant/orders/${encodeURIComponent(id)}/status`, { status });
