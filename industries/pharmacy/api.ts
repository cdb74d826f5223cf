// Pharmacy and factory ordering: the records the views show and their calls
// to the service. Views keep what they loaded in their own state; a failed
// load answers null (the view keeps its list), a refused write its message.

import { loadJson, sendJson } from '../../core/api/calls';
import { readList, readRecord, toNumber } from '../../core/api/envelope';
import { withQuery } from '../../core/api/query';

export interface FactoryMedicine {
  id: string;
  name: string;
  composition: string | null;
  manufacturer: string | null;
  price: number;
  stock: number;
  lowStockThreshold: number | null;
}

export interface MedicineBatch {
  id: string;
  batchNumber: string;
  manufacturingDate: string;
  expiryDate: string;
  quantity: number;
  remainingQty: number;
  isExpired: boolean;
}

export type ConnectionRole = 'pharmacy' | 'factory';

export interface BusinessConnection {
  id: string;
  partner: { id?: string; name: string; role: ConnectionRole };
  myRole: ConnectionRole;
  status: 'PENDING' | 'APPROVED' | 'REJECTED';
  createdAt: string;
}

export type SupplyStatus = 'PENDING' | 'APPROVED' | 'REJECTED' | 'DISPATCHED' | 'DELIVERED';

export interface SupplyOrder {
  id: string;
  orderNumber: string;
  status: SupplyStatus;
  pharmacy: { name: string };
  factory: { name: string };
  notes: string | null;
  totalAmount: number;
  createdAt: string;
  lines: { id: string; medicine: { name: string }; quantity: number; subtotal: number }[];
}

export interface ConnectedFactory {
  connectionId: string;
  factory: { id: string; name: string };
}

export interface CatalogueMedicine {
  id: string;
  name: string;
  composition: string | null;
  price: number;
  stock: number;
}

export interface PartnerChoice {
  id: string;
  name: string;
  country: string | null;
}

export const fetchMedicines = () => loadJson('/admin/factory/medicines', (b) => readList<FactoryMedicine>(b));
export interface MedicineBody {
  name: string;
  composition: string;
  manufacturer: string;
  price: number;
  stock: number;
  lowStockThreshold?: number | null;
}
export const saveMedicine = (body: MedicineBody, id?: string) =>
  id ? sendJson('PATCH', `/admin/factory/medicines/${encodeURIComponent(id)}`, body) : sendJson('POST', '/admin/factory/medicines', body);
export const deleteMedicine = (id: string) => sendJson('DELETE', `/admin/factory/medicines/${encodeURIComponent(id)}`);
export const fetchBatches = (medicineId: string) =>
  loadJson(`/admin/factory/medicines/${encodeURIComponent(medicineId)}/batches`, (b) => readList<MedicineBatch>(b));
export const addBatch = (medicineId: string, body: { batchNumber: string; manufacturingDate: string; expiryDate: string; quantity: number }) =>
  sendJson('POST', `/admin/factory/medicines/${encodeURIComponent(medicineId)}/batches`, body);
export const deleteBatch = (id: string) => sendJson('DELETE', `/admin/factory/batches/${encodeURIComponent(id)}`);

export const fetchInbox = (status: string) =>
  loadJson(withQuery('/admin/factory/orders', { status: status || undefined }), (b) => readList<SupplyOrder>(b));
export const moveOrder = (id: string, status: SupplyStatus) =>
  sendJson('PATCH', `/admin/factory/orders/${encodeURIComponent(id)}/status`, { status });
export const fetchMyOrders = (status: string) =>
  loadJson(withQuery('/admin/pharmacy/orders', { status: status || undefined }), (b) => readList<SupplyOrder>(b));

export const fetchConnectedFactories = () => loadJson('/admin/pharmacy/factories', (b) => readList<ConnectedFactory>(b));
export const fetchFactoryMedicines = (factoryId: string) =>
  loadJson(`/admin/pharmacy/factories/${encodeURIComponent(factoryId)}/medicines`, (b) => readList<CatalogueMedicine>(b));
export const placeOrder = (body: { factoryId: string; items: { medicineId: string; quantity: number }[]; notes: string }) =>
  sendJson<{ orderNumber?: string }>('POST', '/admin/pharmacy/orders', body);

export const fetchConnections = () =>
  loadJson('/admin/connections', (b) => {
    const data = readRecord<{ asPharmacy?: BusinessConnection[]; asFactory?: BusinessConnection[] } | null>(b);
    return [...(data?.asPharmacy ?? []), ...(data?.asFactory ?? [])];
  });
export const fetchPendingConnections = () => loadJson('/admin/connections/pending', (b) => readList<BusinessConnection>(b));
export const searchPartners = (role: ConnectionRole) =>
  loadJson(withQuery('/admin/connections/search', { q: '', role }), (b) => readList<PartnerChoice>(b));
export const requestConnection = (targetBusinessId: string, role: ConnectionRole) =>
  sendJson('POST', '/admin/connections', { targetBusinessId, role });
export const answerConnection = (id: string, answer: 'approve' | 'reject') =>
  sendJson('PATCH', `/admin/connections/${encodeURIComponent(id)}/${answer}`);

/** "$" and two decimals. */
export function dollars(value: unknown): string {
  return `$${(toNumber(value) ?? 0).toFixed(2)}`;
}
