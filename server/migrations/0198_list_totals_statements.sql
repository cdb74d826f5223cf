-- On PostgreSQL the kept list totals move once per statement instead of once
-- per row: an import or a seeded batch of many rows adds its count in one
-- upsert. Moves between businesses or branches stay per row (rare, and the
-- WHEN clause keeps every other update free of the trigger).
{{postgres}}
DROP TRIGGER products_total ON products;
DROP TRIGGER orders_total ON orders;
DROP TRIGGER customers_total ON customers;

-- TG_ARGV[0] is 'branch' when the table is counted per branch.
CREATE FUNCTION list_totals_added() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO list_totals (table_name, business_id, branch_id, total)
        SELECT TG_TABLE_NAME, business_id, CASE WHEN TG_ARGV[0] = 'branch' THEN COALESCE(branch_id, 0) ELSE 0 END,
               COUNT(*)
        FROM added_rows GROUP BY 1, 2, 3
        ON CONFLICT (table_name, business_id, branch_id) DO UPDATE SET total = list_totals.total + EXCLUDED.total;
    RETURN NULL;
END
$$;
CREATE FUNCTION list_totals_removed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    UPDATE list_totals t SET total = t.total - r.n
        FROM (SELECT business_id, CASE WHEN TG_ARGV[0] = 'branch' THEN COALESCE(branch_id, 0) ELSE 0 END AS branch,
                     COUNT(*) AS n
              FROM removed_rows GROUP BY 1, 2) r
        WHERE t.table_name = TG_TABLE_NAME AND t.business_id = r.business_id AND t.branch_id = r.branch;
    RETURN NULL;
END
$$;
CREATE TRIGGER products_total_added AFTER INSERT ON products REFERENCING NEW TABLE AS added_rows
    FOR EACH STATEMENT EXECUTE FUNCTION list_totals_added('branch');
CREATE TRIGGER products_total_removed AFTER DELETE ON products REFERENCING OLD TABLE AS removed_rows
    FOR EACH STATEMENT EXECUTE FUNCTION list_totals_removed('branch');
CREATE TRIGGER orders_total_added AFTER INSERT ON orders REFERENCING NEW TABLE AS added_rows
    FOR EACH STATEMENT EXECUTE FUNCTION list_totals_added('branch');
CREATE TRIGGER orders_total_removed AFTER DELETE ON orders REFERENCING OLD TABLE AS removed_rows
    FOR EACH STATEMENT EXECUTE FUNCTION list_totals_removed('branch');
CREATE TRIGGER customers_total_added AFTER INSERT ON customers REFERENCING NEW TABLE AS added_rows
    FOR EACH STATEMENT EXECUTE FUNCTION list_totals_added('business');
CREATE TRIGGER customers_total_removed AFTER DELETE ON customers REFERENCING OLD TABLE AS removed_rows
    FOR EACH STATEMENT EXECUTE FUNCTION list_totals_removed('business');
{{end}}
