-- Product search and identifier rules.
--
-- Name search goes through a word-prefix table kept by the products module:
-- for every word of a product's name, category, SKU and barcode it holds each
-- prefix of the word (lower case, up to 32 bytes), plus the whole lower-case
-- SKU and barcode. A search word is then one equality lookup on the primary
-- key, the same on SQLite and PostgreSQL and independent of collations.
-- Rows written by other modules start with search_indexed_at null; the
-- partial index finds them so the module indexes them before it searches.
CREATE TABLE product_search_terms (
    business_id BIGINT NOT NULL,
    term TEXT NOT NULL,
    product_id BIGINT NOT NULL REFERENCES products (id) ON DELETE CASCADE,
    PRIMARY KEY (business_id, term, product_id)
);
CREATE INDEX product_search_terms_product ON product_search_terms (product_id);

ALTER TABLE products ADD COLUMN search_indexed_at TEXT;
CREATE INDEX products_search_pending ON products (business_id, id) WHERE search_indexed_at IS NULL;

-- SKU and barcode are unique within one branch's catalogue: the same product
-- added to several branches keeps its identifiers.
DROP INDEX products_business_sku;
DROP INDEX products_business_barcode;
CREATE UNIQUE INDEX products_branch_sku ON products (business_id, branch_id, lower(sku)) WHERE sku IS NOT NULL AND sku <> '';
CREATE UNIQUE INDEX products_branch_barcode ON products (business_id, branch_id, barcode) WHERE barcode IS NOT NULL AND barcode <> '';
CREATE INDEX products_branch_status ON products (business_id, branch_id, status, id);
CREATE INDEX products_branch_category ON products (business_id, branch_id, lower(category));
