// The pharmacy's order cart for one factory (view state only): "Add" puts a
// medicine in at 1 or adds 1, the stepper sets the quantity, 0 or less
// removes the line.

export interface CartLine {
  medicineId: string;
  name: string;
  price: number;
  quantity: number;
}

export function addToCart(cart: CartLine[], medicine: { id: string; name: string; price: number }): CartLine[] {
  const found = cart.find((l) => l.medicineId === medicine.id);
  if (found) return cart.map((l) => (l === found ? { ...l, quantity: l.quantity + 1 } : l));
  return [...cart, { medicineId: medicine.id, name: medicine.name, price: Number(medicine.price) || 0, quantity: 1 }];
}

export function setQuantity(cart: CartLine[], medicineId: string, quantity: number): CartLine[] {
  if (quantity <= 0) return cart.filter((l) => l.medicineId !== medicineId);
  return cart.map((l) => (l.medicineId === medicineId ? { ...l, quantity } : l));
}

export function cartTotal(cart: CartLine[]): number {
  return cart.reduce((sum, l) => sum + l.price * l.quantity, 0);
}

/** The stock colour: red and bold at 0, orange and bold at or below a set threshold. */
export function stockClass(stock: number, threshold: number | null | undefined): string {
  if (stock <= 0) return 'font-bold text-red-600';
  if (threshold !== null && threshold !== undefined && stock <= threshold) return 'font-bold text-orange-500';
  return '';
}
