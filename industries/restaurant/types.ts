// The restaurant desk's records as the service sends them.

export type TableStatus = 'available' | 'occupied' | 'reserved';

export interface RestaurantTable {
  id: string;
  tableNumber: number;
  capacity: number;
  status: string;
}

export const MenuCategories = ['Appetizer', 'Main Course', 'Dessert', 'Beverage'] as const;

export interface MenuItem {
  id: string;
  name: string;
  description: string | null;
  category: string | null;
  price: string;
  isAvailable: boolean;
}

export interface RestaurantOrderLine {
  quantity: number;
  name: string;
  price: string;
}

export const OrderStatuses = ['Pending', 'Preparing', 'Ready', 'Served', 'Cancelled'] as const;

export interface RestaurantOrder {
  id: string;
  orderNumber: string;
  table: RestaurantTable | null;
  items: unknown;
  notes: string;
  status: string;
  total: number | string;
  createdAt: string;
}

export interface RestaurantSummary {
  tables: number;
  occupiedTables: number;
  pendingOrders: number;
  menuItems: number;
  recentOrders: RestaurantOrder[];
}
