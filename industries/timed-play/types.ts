// The records of the two timed play desks as the service sends them.

export type Desk = 'snooker' | 'arcade';
export type PlaceStatus = 'Available' | 'Occupied' | 'Maintenance';
export type BillingMethod = 'per_hour' | 'per_minute' | 'per_game';
export type SessionStatus = 'Active' | 'Completed' | 'Paid';
export type PlayerSide = 'player1' | 'player2';
export type Amount = number | string;

/** A snooker table or an arcade station. */
export interface GamingStation {
  id: string;
  name: string;
  tableNumber: number | null;
  status: PlaceStatus | string;
  notes: string | null;
  activeSession?: { customerName: string | null; startTime: string } | null;
}

export interface SessionType {
  id: string;
  name: string;
  billingMethod: BillingMethod | string;
  rate: Amount;
  description: string | null;
  isActive: boolean;
}

export interface SessionItem {
  id: string;
  itemType: 'product' | 'custom' | string;
  playerSide?: PlayerSide | null;
  productId?: string | null;
  productName: string;
  quantity: Amount;
  unitPrice: Amount;
  totalPrice: Amount;
  taxAmount?: Amount;
}

interface SessionBase {
  id: string;
  table: { id: string | null; name: string; tableNumber?: number | null };
  gameTypeName?: string;
  customerName: string | null;
  startTime: string;
  endTime: string | null;
  durationMinutes: Amount;
  status: SessionStatus | string;
  totalAmount: Amount;
  items: SessionItem[];
}

export interface SnookerSession extends SessionBase {
  gameTypeName: string;
  sessionFee: Amount;
  player1Name: string;
  player2Name: string;
  winner: PlayerSide | null;
  player1Paid: boolean;
  player2Paid: boolean;
}

export interface ArcadeSession extends SessionBase {
  sessionCharge: Amount;
  itemsTotal: Amount;
  taxAmount: Amount;
  customerId?: string | null;
  orderNumber?: string | null;
}

export interface GamingDashboardSummary {
  stats?: { activeSessions?: number; availableTables?: number; occupiedTables?: number; todayRevenue?: Amount };
  tables?: GamingStation[];
  revenueByDay?: { date: string; revenue: Amount }[];
  revenueBySessionType?: { name: string; revenue: Amount }[];
}

export const SnookerPaymentMethods = ['Cash', 'Card', 'JazzCash', 'EasyPaisa', 'Bank Transfer'] as const;
export const ArcadePaymentMethods = ['Cash', 'Card', 'Bank Transfer'] as const;
