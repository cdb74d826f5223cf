-- The US-dollar value of what a sale collected (added to the customer's
-- USD figure, taken back on refund); the digest of the checkout request an
-- idempotency key was first used with; whether a repair ticket's parts have
-- gone back to stock (on cancelling, so it happens once).
ALTER TABLE orders ADD COLUMN collected_usd_minor BIGINT NOT NULL DEFAULT 0;
ALTER TABLE order_idempotency_keys ADD COLUMN request_hash TEXT;
ALTER TABLE repair_tickets ADD COLUMN parts_returned INTEGER NOT NULL DEFAULT 0 CHECK (parts_returned IN (0, 1));
