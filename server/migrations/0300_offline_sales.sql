-- The number a sale carried on the receipt printed while the terminal was
-- offline, kept beside the invoice number it was given on sync.
ALTER TABLE orders ADD COLUMN provisional_number TEXT;
CREATE INDEX orders_provisional_number ON orders (business_id, provisional_number);
