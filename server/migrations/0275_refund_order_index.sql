-- A sale's refunds, for the report's customer filter (and the cascade when
-- a sale is deleted).
CREATE INDEX order_refunds_order ON order_refunds (order_id);
