-- Row counts of the big lists kept by triggers in the writing transaction, so
-- an unfiltered list answers its total without counting rows: products per
-- business and branch, orders per business and branch (0 for none),
-- customers per business (branch 0).
CREATE TABLE list_totals (
    table_name TEXT NOT NULL,
    business_id BIGINT NOT NULL,
    branch_id BIGINT NOT NULL,
    total BIGINT NOT NULL DEFAULT 0,
    PRIMARY KEY (table_name, business_id, branch_id)
);
INSERT INTO list_totals (table_name, business_id, branch_id, total)
    SELECT 'products', business_id, COALESCE(branch_id, 0), COUNT(*) FROM products GROUP BY business_id, COALESCE(branch_id, 0);
INSERT INTO list_totals (table_name, business_id, branch_id, total)
    SELECT 'orders', business_id, COALESCE(branch_id, 0), COUNT(*) FROM orders GROUP BY business_id, COALESCE(branch_id, 0);
INSERT INTO list_totals (table_name, business_id, branch_id, total)
    SELECT 'customers', business_id, 0, COUNT(*) FROM customers GROUP BY business_id;

{{sqlite}}
CREATE TRIGGER products_total_insert AFTER INSERT ON products BEGIN
    INSERT INTO list_totals (table_name, business_id, branch_id, total)
        VALUES ('products', NEW.business_id, COALESCE(NEW.branch_id, 0), 1)
        ON CONFLICT (table_name, business_id, branch_id) DO UPDATE SET total = list_totals.total + 1;
END;
CREATE TRIGGER products_total_delete AFTER DELETE ON products BEGIN
    UPDATE list_totals SET total = total - 1
        WHERE table_name = 'products' AND business_id = OLD.business_id AND branch_id = COALESCE(OLD.branch_id, 0);
END;
CREATE TRIGGER products_total_move AFTER UPDATE OF business_id, branch_id ON products
    WHEN OLD.business_id IS NOT NEW.business_id OR OLD.branch_id IS NOT NEW.branch_id BEGIN
    UPDATE list_totals SET total = total - 1
        WHERE table_name = 'products' AND business_id = OLD.business_id AND branch_id = COALESCE(OLD.branch_id, 0);
    INSERT INTO list_totals (table_name, business_id, branch_id, total)
        VALUES ('products', NEW.business_id, COALESCE(NEW.branch_id, 0), 1)
        ON CONFLICT (table_name, business_id, branch_id) DO UPDATE SET total = list_totals.total + 1;
END;
CREATE TRIGGER orders_total_insert AFTER INSERT ON orders BEGIN
    INSERT INTO list_totals (table_name, business_id, branch_id, total)
        VALUES ('orders', NEW.business_id, COALESCE(NEW.branch_id, 0), 1)
        ON CONFLICT (table_name, business_id, branch_id) DO UPDATE SET total = list_totals.total + 1;
END;
CREATE TRIGGER orders_total_delete AFTER DELETE ON orders BEGIN
    UPDATE list_totals SET total = total - 1
        WHERE table_name = 'orders' AND business_id = OLD.business_id AND branch_id = COALESCE(OLD.branch_id, 0);
END;
CREATE TRIGGER orders_total_move AFTER UPDATE OF business_id, branch_id ON orders
    WHEN OLD.business_id IS NOT NEW.business_id OR OLD.branch_id IS NOT NEW.branch_id BEGIN
    UPDATE list_totals SET total = total - 1
        WHERE table_name = 'orders' AND business_id = OLD.business_id AND branch_id = COALESCE(OLD.branch_id, 0);
    INSERT INTO list_totals (table_name, business_id, branch_id, total)
        VALUES ('orders', NEW.business_id, COALESCE(NEW.branch_id, 0), 1)
        ON CONFLICT (table_name, business_id, branch_id) DO UPDATE SET total = list_totals.total + 1;
END;
CREATE TRIGGER customers_total_insert AFTER INSERT ON customers BEGIN
    INSERT INTO list_totals (table_name, business_id, branch_id, total)
        VALUES ('customers', NEW.business_id, 0, 1)
        ON CONFLICT (table_name, business_id, branch_id) DO UPDATE SET total = list_totals.total + 1;
END;
CREATE TRIGGER customers_total_delete AFTER DELETE ON customers BEGIN
    UPDATE list_totals SET total = total - 1
        WHERE table_name = 'customers' AND business_id = OLD.business_id AND branch_id = 0;
END;
CREATE TRIGGER customers_total_move AFTER UPDATE OF business_id ON customers
    WHEN OLD.business_id IS NOT NEW.business_id BEGIN
    UPDATE list_totals SET total = total - 1
        WHERE table_name = 'customers' AND business_id = OLD.business_id AND branch_id = 0;
    INSERT INTO list_totals (table_name, business_id, branch_id, total)
        VALUES ('customers', NEW.business_id, 0, 1)
        ON CONFLICT (table_name, business_id, branch_id) DO UPDATE SET total = list_totals.total + 1;
END;
{{end}}

{{postgres}}
-- TG_ARGV[0] is 'branch' when the table is counted per branch.
CREATE FUNCTION list_totals_keep() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    per_branch boolean := TG_ARGV[0] = 'branch';
BEGIN
    IF TG_OP = 'DELETE' OR TG_OP = 'UPDATE' THEN
        UPDATE list_totals SET total = total - 1
            WHERE table_name = TG_TABLE_NAME AND business_id = OLD.business_id
              AND branch_id = CASE WHEN per_branch THEN COALESCE(OLD.branch_id, 0) ELSE 0 END;
    END IF;
    IF TG_OP = 'INSERT' OR TG_OP = 'UPDATE' THEN
        INSERT INTO list_totals (table_name, business_id, branch_id, total)
            VALUES (TG_TABLE_NAME, NEW.business_id, CASE WHEN per_branch THEN COALESCE(NEW.branch_id, 0) ELSE 0 END, 1)
            ON CONFLICT (table_name, business_id, branch_id) DO UPDATE SET total = list_totals.total + 1;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER products_total AFTER INSERT OR DELETE ON products
    FOR EACH ROW EXECUTE FUNCTION list_totals_keep('branch');
CREATE TRIGGER products_total_move AFTER UPDATE OF business_id, branch_id ON products FOR EACH ROW
    WHEN (OLD.business_id IS DISTINCT FROM NEW.business_id OR OLD.branch_id IS DISTINCT FROM NEW.branch_id)
    EXECUTE FUNCTION list_totals_keep('branch');
CREATE TRIGGER orders_total AFTER INSERT OR DELETE ON orders
    FOR EACH ROW EXECUTE FUNCTION list_totals_keep('branch');
CREATE TRIGGER orders_total_move AFTER UPDATE OF business_id, branch_id ON orders FOR EACH ROW
    WHEN (OLD.business_id IS DISTINCT FROM NEW.business_id OR OLD.branch_id IS DISTINCT FROM NEW.branch_id)
    EXECUTE FUNCTION list_totals_keep('branch');
CREATE TRIGGER customers_total AFTER INSERT OR DELETE ON customers
    FOR EACH ROW EXECUTE FUNCTION list_totals_keep('business');
CREATE TRIGGER customers_total_move AFTER UPDATE OF business_id ON customers FOR EACH ROW
    WHEN (OLD.business_id IS DISTINCT FROM NEW.business_id)
    EXECUTE FUNCTION list_totals_keep('business');
{{end}}
