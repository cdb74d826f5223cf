-- Each search term keeps its product's lower-case category, and an index on
-- (business, category, term, product) answers a search within a category as
-- one key range read newest first, however large the category or common the
-- word.
ALTER TABLE product_search_terms ADD COLUMN category TEXT NOT NULL DEFAULT '';
UPDATE product_search_terms SET category = COALESCE(
    (SELECT lower(p.category) FROM products p WHERE p.id = product_search_terms.product_id), '');
CREATE INDEX product_search_terms_category ON product_search_terms (business_id, category, term, product_id);
