-- Indexes that serve the lists' filter and order, so a page reads only its
-- rows: customers newest first, and orders newest first with or without the
-- branch (the main branch also lists orders without one).
CREATE INDEX customers_business_id ON customers (business_id, id);
DROP INDEX orders_business_branch_placed;
CREATE INDEX orders_business_branch_placed ON orders (business_id, branch_id, placed_at, id);
CREATE INDEX orders_business_placed ON orders (business_id, placed_at, id);
