-- The unit cost of each sold line as it was at the sale, for the cost of
-- goods sold in the reports. Lines sold before this column existed take
-- their product's cost of today.
ALTER TABLE order_items ADD COLUMN unit_cost_minor BIGINT;
UPDATE order_items SET unit_cost_minor = (SELECT p.cost_minor FROM products p WHERE p.id = order_items.product_id)
WHERE product_id IS NOT NULL;
