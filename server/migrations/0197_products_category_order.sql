-- A branch's products of one category newest first, read in key order on
-- both backends (SQLite keys its indexes by rowid already; PostgreSQL needs
-- the id in the key).
DROP INDEX products_branch_category;
CREATE INDEX products_branch_category ON products (business_id, branch_id, lower(category), id);
