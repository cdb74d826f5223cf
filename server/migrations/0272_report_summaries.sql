-- Per-day summaries of sales for the reports, kept by triggers in the same
-- transaction as every write to the orders, their lines and their refunds
-- (checkout, payments, refunds, deletions, any other sale path). Every
-- change is added as a signed delta through an atomic upsert
-- (x = x + excluded.x), so concurrent writers never lose one another's
-- figures. branch_id 0 stands for no branch; day is the first ten
-- characters of the timestamp.

-- One row per business, branch, day, status and payment method of the
-- orders placed that day (cancelled ones too: readers leave them out).
CREATE TABLE sales_daily (
    business_id BIGINT NOT NULL,
    branch_id BIGINT NOT NULL,
    day TEXT NOT NULL,
    status TEXT NOT NULL,
    payment_method TEXT NOT NULL,
    orders BIGINT NOT NULL DEFAULT 0,
    total_minor BIGINT NOT NULL DEFAULT 0,
    paid_minor BIGINT NOT NULL DEFAULT 0,
    -- What is still owed: nothing for a refunded sale or an overpayment.
    owed_minor BIGINT NOT NULL DEFAULT 0,
    -- Paid less refunded.
    revenue_minor BIGINT NOT NULL DEFAULT 0,
    -- Paid less refunded, kept between 0 and the total.
    kept_minor BIGINT NOT NULL DEFAULT 0,
    -- Each order's taxes in the share of its total that was kept, rounded
    -- half up per order.
    tax_share_minor BIGINT NOT NULL DEFAULT 0,
    PRIMARY KEY (business_id, branch_id, day, status, payment_method)
);

-- One row per business, branch, day, product and line name of the lines of
-- orders that count as sold (neither cancelled nor refunded).
CREATE TABLE product_daily (
    business_id BIGINT NOT NULL,
    branch_id BIGINT NOT NULL,
    day TEXT NOT NULL,
    product_id BIGINT NOT NULL,
    product_name TEXT NOT NULL,
    units_milli BIGINT NOT NULL DEFAULT 0,
    revenue_minor BIGINT NOT NULL DEFAULT 0,
    -- Cost at sale times thousandths of a unit.
    cost_minor_milli BIGINT NOT NULL DEFAULT 0,
    PRIMARY KEY (business_id, branch_id, day, product_id, product_name)
);

-- One row per business, branch and day of the refunds given that day.
CREATE TABLE refunds_daily (
    business_id BIGINT NOT NULL,
    branch_id BIGINT NOT NULL,
    day TEXT NOT NULL,
    refunds BIGINT NOT NULL DEFAULT 0,
    amount_minor BIGINT NOT NULL DEFAULT 0,
    PRIMARY KEY (business_id, branch_id, day)
);

-- Periods are ranges of days of one business (any branch).
CREATE INDEX sales_daily_days ON sales_daily (business_id, day);
CREATE INDEX product_daily_days ON product_daily (business_id, day);
CREATE INDEX refunds_daily_days ON refunds_daily (business_id, day);

INSERT INTO sales_daily (business_id, branch_id, day, status, payment_method, orders, total_minor, paid_minor, owed_minor,
                         revenue_minor, kept_minor, tax_share_minor)
SELECT o.business_id, COALESCE(o.branch_id, 0), substr(o.placed_at, 1, 10), o.status, o.payment_method, COUNT(*),
       SUM(o.total_minor), SUM(o.amount_paid_minor),
       SUM(CASE WHEN o.status = 'Refunded' OR o.balance_due_minor < 0 THEN 0 ELSE o.balance_due_minor END),
       SUM(o.amount_paid_minor - o.refunded_minor),
       SUM(CASE WHEN o.amount_paid_minor - o.refunded_minor < 0 THEN 0
                WHEN o.amount_paid_minor - o.refunded_minor > o.total_minor THEN o.total_minor
                ELSE o.amount_paid_minor - o.refunded_minor END),
{{sqlite}}
       SUM(CASE WHEN o.total_minor > 0 THEN ((o.tax_minor + o.included_tax_minor) *
                (CASE WHEN o.amount_paid_minor - o.refunded_minor < 0 THEN 0
                      WHEN o.amount_paid_minor - o.refunded_minor > o.total_minor THEN o.total_minor
                      ELSE o.amount_paid_minor - o.refunded_minor END) * 2 + o.total_minor) / (2 * o.total_minor) ELSE 0 END)
{{end}}
{{postgres}}
       SUM(CASE WHEN o.total_minor > 0 THEN FLOOR((CAST(o.tax_minor + o.included_tax_minor AS NUMERIC) *
                (CASE WHEN o.amount_paid_minor - o.refunded_minor < 0 THEN 0
                      WHEN o.amount_paid_minor - o.refunded_minor > o.total_minor THEN o.total_minor
                      ELSE o.amount_paid_minor - o.refunded_minor END) * 2 + o.total_minor) / (2 * o.total_minor)) ELSE 0 END)
{{end}}
FROM orders o
GROUP BY o.business_id, COALESCE(o.branch_id, 0), substr(o.placed_at, 1, 10), o.status, o.payment_method;

INSERT INTO product_daily (business_id, branch_id, day, product_id, product_name, units_milli, revenue_minor, cost_minor_milli)
SELECT o.business_id, COALESCE(o.branch_id, 0), substr(o.placed_at, 1, 10), COALESCE(i.product_id, 0), i.product_name,
       SUM(i.quantity_milli), SUM(i.line_total_minor), SUM(COALESCE(i.unit_cost_minor, 0) * i.quantity_milli)
FROM order_items i JOIN orders o ON o.id = i.order_id
WHERE o.status NOT IN ('Cancelled', 'Refunded')
GROUP BY o.business_id, COALESCE(o.branch_id, 0), substr(o.placed_at, 1, 10), COALESCE(i.product_id, 0), i.product_name;

INSERT INTO refunds_daily (business_id, branch_id, day, refunds, amount_minor)
SELECT r.business_id, COALESCE(r.branch_id, 0), substr(r.created_at, 1, 10), COUNT(*), SUM(r.amount_minor)
FROM order_refunds r
GROUP BY r.business_id, COALESCE(r.branch_id, 0), substr(r.created_at, 1, 10);

{{postgres}}
-- New rows are added per statement (a batch of sales in one upsert, in key
-- order). Changes and deletions are applied per row when the transaction
-- commits (deferred): the summary rows, which every sale of a day shares,
-- are then locked last and only for the commit, after whatever stock or
-- order rows the writer locked first, as a checkout does.
CREATE FUNCTION sales_daily_added() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO sales_daily AS d (business_id, branch_id, day, status, payment_method, orders, total_minor, paid_minor,
                                  owed_minor, revenue_minor, kept_minor, tax_share_minor)
    SELECT business_id, COALESCE(branch_id, 0), substr(placed_at, 1, 10), status, payment_method, COUNT(*),
           SUM(total_minor), SUM(amount_paid_minor),
           SUM(CASE WHEN status = 'Refunded' OR balance_due_minor < 0 THEN 0 ELSE balance_due_minor END),
           SUM(amount_paid_minor - refunded_minor), SUM(kept),
           SUM(CASE WHEN total_minor > 0 THEN FLOOR((CAST(tax_minor + included_tax_minor AS NUMERIC) * kept * 2
                                                     + total_minor) / (2 * total_minor)) ELSE 0 END)
    FROM (SELECT n.*, CASE WHEN amount_paid_minor - refunded_minor < 0 THEN 0
                           WHEN amount_paid_minor - refunded_minor > total_minor THEN total_minor
                           ELSE amount_paid_minor - refunded_minor END AS kept
          FROM new_rows n) c
    GROUP BY 1, 2, 3, 4, 5
    ORDER BY 1, 2, 3, 4, 5
    ON CONFLICT (business_id, branch_id, day, status, payment_method) DO UPDATE SET
        orders = d.orders + EXCLUDED.orders, total_minor = d.total_minor + EXCLUDED.total_minor,
        paid_minor = d.paid_minor + EXCLUDED.paid_minor, owed_minor = d.owed_minor + EXCLUDED.owed_minor,
        revenue_minor = d.revenue_minor + EXCLUDED.revenue_minor, kept_minor = d.kept_minor + EXCLUDED.kept_minor,
        tax_share_minor = d.tax_share_minor + EXCLUDED.tax_share_minor;
    RETURN NULL;
END
$$;
CREATE TRIGGER sales_daily_added AFTER INSERT ON orders REFERENCING NEW TABLE AS new_rows
    FOR EACH STATEMENT EXECUTE FUNCTION sales_daily_added();

-- Adds one order's figures, times `sign`.
CREATE FUNCTION sales_daily_add(o orders, sign integer) RETURNS void LANGUAGE plpgsql AS $$
DECLARE
    kept bigint := CASE WHEN o.amount_paid_minor - o.refunded_minor < 0 THEN 0
                        WHEN o.amount_paid_minor - o.refunded_minor > o.total_minor THEN o.total_minor
                        ELSE o.amount_paid_minor - o.refunded_minor END;
BEGIN
    INSERT INTO sales_daily AS d (business_id, branch_id, day, status, payment_method, orders, total_minor, paid_minor,
                                  owed_minor, revenue_minor, kept_minor, tax_share_minor)
    VALUES (o.business_id, COALESCE(o.branch_id, 0), substr(o.placed_at, 1, 10), o.status, o.payment_method, sign,
            sign * o.total_minor, sign * o.amount_paid_minor,
            sign * CASE WHEN o.status = 'Refunded' OR o.balance_due_minor < 0 THEN 0 ELSE o.balance_due_minor END,
            sign * (o.amount_paid_minor - o.refunded_minor), sign * kept,
            sign * CASE WHEN o.total_minor > 0 THEN FLOOR((CAST(o.tax_minor + o.included_tax_minor AS NUMERIC) * kept * 2
                                                           + o.total_minor) / (2 * o.total_minor)) ELSE 0 END)
    ON CONFLICT (business_id, branch_id, day, status, payment_method) DO UPDATE SET
        orders = d.orders + EXCLUDED.orders, total_minor = d.total_minor + EXCLUDED.total_minor,
        paid_minor = d.paid_minor + EXCLUDED.paid_minor, owed_minor = d.owed_minor + EXCLUDED.owed_minor,
        revenue_minor = d.revenue_minor + EXCLUDED.revenue_minor, kept_minor = d.kept_minor + EXCLUDED.kept_minor,
        tax_share_minor = d.tax_share_minor + EXCLUDED.tax_share_minor;
END
$$;
-- Adds the lines of order `o` as they are now, times `sign`, when the order
-- counts as sold.
CREATE FUNCTION product_daily_add(o orders, sign integer) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    IF o.status IN ('Cancelled', 'Refunded') THEN RETURN; END IF;
    INSERT INTO product_daily AS d (business_id, branch_id, day, product_id, product_name, units_milli, revenue_minor,
                                    cost_minor_milli)
    SELECT o.business_id, COALESCE(o.branch_id, 0), substr(o.placed_at, 1, 10), COALESCE(i.product_id, 0), i.product_name,
           sign * SUM(i.quantity_milli), sign * SUM(i.line_total_minor),
           sign * SUM(COALESCE(i.unit_cost_minor, 0) * i.quantity_milli)
    FROM order_items i WHERE i.order_id = o.id
    GROUP BY 4, 5 ORDER BY 4, 5
    ON CONFLICT (business_id, branch_id, day, product_id, product_name) DO UPDATE SET
        units_milli = d.units_milli + EXCLUDED.units_milli, revenue_minor = d.revenue_minor + EXCLUDED.revenue_minor,
        cost_minor_milli = d.cost_minor_milli + EXCLUDED.cost_minor_milli;
END
$$;
CREATE FUNCTION sales_daily_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN PERFORM sales_daily_add(OLD, -1); END IF;
    IF TG_OP = 'UPDATE' THEN PERFORM sales_daily_add(NEW, 1); END IF;
    RETURN NULL;
END
$$;
CREATE CONSTRAINT TRIGGER sales_daily_changed AFTER UPDATE ON orders DEFERRABLE INITIALLY DEFERRED FOR EACH ROW
    WHEN (OLD.business_id IS DISTINCT FROM NEW.business_id OR OLD.branch_id IS DISTINCT FROM NEW.branch_id
          OR OLD.placed_at IS DISTINCT FROM NEW.placed_at OR OLD.status IS DISTINCT FROM NEW.status
          OR OLD.payment_method IS DISTINCT FROM NEW.payment_method OR OLD.total_minor IS DISTINCT FROM NEW.total_minor
          OR OLD.amount_paid_minor IS DISTINCT FROM NEW.amount_paid_minor
          OR OLD.balance_due_minor IS DISTINCT FROM NEW.balance_due_minor
          OR OLD.refunded_minor IS DISTINCT FROM NEW.refunded_minor OR OLD.tax_minor IS DISTINCT FROM NEW.tax_minor
          OR OLD.included_tax_minor IS DISTINCT FROM NEW.included_tax_minor)
    EXECUTE FUNCTION sales_daily_changed();
CREATE CONSTRAINT TRIGGER sales_daily_removed AFTER DELETE ON orders DEFERRABLE INITIALLY DEFERRED FOR EACH ROW
    EXECUTE FUNCTION sales_daily_changed();

-- An order that changes status, day or branch moves its lines.
CREATE FUNCTION product_daily_order_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM product_daily_add(OLD, -1);
    PERFORM product_daily_add(NEW, 1);
    RETURN NULL;
END
$$;
CREATE CONSTRAINT TRIGGER product_daily_order_changed AFTER UPDATE ON orders DEFERRABLE INITIALLY DEFERRED FOR EACH ROW
    WHEN (OLD.business_id IS DISTINCT FROM NEW.business_id OR OLD.branch_id IS DISTINCT FROM NEW.branch_id
          OR OLD.placed_at IS DISTINCT FROM NEW.placed_at OR OLD.status IS DISTINCT FROM NEW.status)
    EXECUTE FUNCTION product_daily_order_changed();
-- A deleted order takes its lines out while they are still there (they go
-- by cascade after it, when the order is no longer found).
CREATE FUNCTION product_daily_order_removed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM product_daily_add(OLD, -1);
    RETURN OLD;
END
$$;
CREATE TRIGGER product_daily_order_removed BEFORE DELETE ON orders
    FOR EACH ROW EXECUTE FUNCTION product_daily_order_removed();

-- Lines: added per statement; changed or deleted per row at commit (a
-- line deleted by cascade with its order then finds no order: the order
-- took it out).
CREATE FUNCTION product_daily_items_added() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO product_daily AS d (business_id, branch_id, day, product_id, product_name, units_milli, revenue_minor,
                                    cost_minor_milli)
    SELECT o.business_id, COALESCE(o.branch_id, 0), substr(o.placed_at, 1, 10), COALESCE(i.product_id, 0), i.product_name,
           SUM(i.quantity_milli), SUM(i.line_total_minor), SUM(COALESCE(i.unit_cost_minor, 0) * i.quantity_milli)
    FROM new_rows i JOIN orders o ON o.id = i.order_id
    WHERE o.status NOT IN ('Cancelled', 'Refunded')
    GROUP BY 1, 2, 3, 4, 5
    ORDER BY 1, 2, 3, 4, 5
    ON CONFLICT (business_id, branch_id, day, product_id, product_name) DO UPDATE SET
        units_milli = d.units_milli + EXCLUDED.units_milli, revenue_minor = d.revenue_minor + EXCLUDED.revenue_minor,
        cost_minor_milli = d.cost_minor_milli + EXCLUDED.cost_minor_milli;
    RETURN NULL;
END
$$;
CREATE TRIGGER product_daily_items_added AFTER INSERT ON order_items REFERENCING NEW TABLE AS new_rows
    FOR EACH STATEMENT EXECUTE FUNCTION product_daily_items_added();
-- Adds line `i` times `sign` when its order is there and counts as sold.
CREATE FUNCTION product_daily_line(i order_items, sign integer) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO product_daily AS d (business_id, branch_id, day, product_id, product_name, units_milli, revenue_minor,
                                    cost_minor_milli)
    SELECT o.business_id, COALESCE(o.branch_id, 0), substr(o.placed_at, 1, 10), COALESCE(i.product_id, 0), i.product_name,
           sign * i.quantity_milli, sign * i.line_total_minor, sign * COALESCE(i.unit_cost_minor, 0) * i.quantity_milli
    FROM orders o WHERE o.id = i.order_id AND o.status NOT IN ('Cancelled', 'Refunded')
    ON CONFLICT (business_id, branch_id, day, product_id, product_name) DO UPDATE SET
        units_milli = d.units_milli + EXCLUDED.units_milli, revenue_minor = d.revenue_minor + EXCLUDED.revenue_minor,
        cost_minor_milli = d.cost_minor_milli + EXCLUDED.cost_minor_milli;
END
$$;
CREATE FUNCTION product_daily_items_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM product_daily_line(OLD, -1);
    IF TG_OP = 'UPDATE' THEN PERFORM product_daily_line(NEW, 1); END IF;
    RETURN NULL;
END
$$;
CREATE CONSTRAINT TRIGGER product_daily_items_changed AFTER UPDATE ON order_items DEFERRABLE INITIALLY DEFERRED FOR EACH ROW
    EXECUTE FUNCTION product_daily_items_changed();
CREATE CONSTRAINT TRIGGER product_daily_items_removed AFTER DELETE ON order_items DEFERRABLE INITIALLY DEFERRED FOR EACH ROW
    EXECUTE FUNCTION product_daily_items_changed();

-- Refunds: added per statement; changed or deleted per row at commit.
CREATE FUNCTION refunds_daily_added() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO refunds_daily AS d (business_id, branch_id, day, refunds, amount_minor)
    SELECT business_id, COALESCE(branch_id, 0), substr(created_at, 1, 10), COUNT(*), SUM(amount_minor)
    FROM new_rows GROUP BY 1, 2, 3 ORDER BY 1, 2, 3
    ON CONFLICT (business_id, branch_id, day) DO UPDATE SET
        refunds = d.refunds + EXCLUDED.refunds, amount_minor = d.amount_minor + EXCLUDED.amount_minor;
    RETURN NULL;
END
$$;
CREATE TRIGGER refunds_daily_added AFTER INSERT ON order_refunds REFERENCING NEW TABLE AS new_rows
    FOR EACH STATEMENT EXECUTE FUNCTION refunds_daily_added();
CREATE FUNCTION refunds_daily_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO refunds_daily AS d (business_id, branch_id, day, refunds, amount_minor)
    VALUES (OLD.business_id, COALESCE(OLD.branch_id, 0), substr(OLD.created_at, 1, 10), -1, -OLD.amount_minor)
    ON CONFLICT (business_id, branch_id, day) DO UPDATE SET
        refunds = d.refunds + EXCLUDED.refunds, amount_minor = d.amount_minor + EXCLUDED.amount_minor;
    IF TG_OP = 'UPDATE' THEN
        INSERT INTO refunds_daily AS d (business_id, branch_id, day, refunds, amount_minor)
        VALUES (NEW.business_id, COALESCE(NEW.branch_id, 0), substr(NEW.created_at, 1, 10), 1, NEW.amount_minor)
        ON CONFLICT (business_id, branch_id, day) DO UPDATE SET
            refunds = d.refunds + EXCLUDED.refunds, amount_minor = d.amount_minor + EXCLUDED.amount_minor;
    END IF;
    RETURN NULL;
END
$$;
CREATE CONSTRAINT TRIGGER refunds_daily_changed AFTER UPDATE ON order_refunds DEFERRABLE INITIALLY DEFERRED FOR EACH ROW
    WHEN (OLD.business_id IS DISTINCT FROM NEW.business_id OR OLD.branch_id IS DISTINCT FROM NEW.branch_id
          OR OLD.created_at IS DISTINCT FROM NEW.created_at OR OLD.amount_minor IS DISTINCT FROM NEW.amount_minor)
    EXECUTE FUNCTION refunds_daily_changed();
CREATE CONSTRAINT TRIGGER refunds_daily_removed AFTER DELETE ON order_refunds DEFERRABLE INITIALLY DEFERRED FOR EACH ROW
    EXECUTE FUNCTION refunds_daily_changed();
{{end}}

{{sqlite}}
-- Per row, at once (one writer at a time): the old row's figures come out,
-- the new row's go in.
CREATE TRIGGER sales_daily_added AFTER INSERT ON orders BEGIN
    INSERT INTO sales_daily (business_id, branch_id, day, status, payment_method, orders, total_minor, paid_minor, owed_minor,
                             revenue_minor, kept_minor, tax_share_minor)
    VALUES (NEW.business_id, COALESCE(NEW.branch_id, 0), substr(NEW.placed_at, 1, 10), NEW.status, NEW.payment_method, 1,
            NEW.total_minor, NEW.amount_paid_minor,
            (CASE WHEN NEW.status = 'Refunded' OR NEW.balance_due_minor < 0 THEN 0 ELSE NEW.balance_due_minor END),
            (NEW.amount_paid_minor - NEW.refunded_minor),
            (CASE WHEN NEW.amount_paid_minor - NEW.refunded_minor < 0 THEN 0 WHEN NEW.amount_paid_minor - NEW.refunded_minor > NEW.total_minor THEN NEW.total_minor ELSE NEW.amount_paid_minor - NEW.refunded_minor END),
            (CASE WHEN NEW.total_minor > 0 THEN ((NEW.tax_minor + NEW.included_tax_minor) * (CASE WHEN NEW.amount_paid_minor - NEW.refunded_minor < 0 THEN 0 WHEN NEW.amount_paid_minor - NEW.refunded_minor > NEW.total_minor THEN NEW.total_minor ELSE NEW.amount_paid_minor - NEW.refunded_minor END) * 2 + NEW.total_minor) / (2 * NEW.total_minor) ELSE 0 END))
    ON CONFLICT (business_id, branch_id, day, status, payment_method) DO UPDATE SET
        orders = orders + excluded.orders, total_minor = total_minor + excluded.total_minor,
        paid_minor = paid_minor + excluded.paid_minor, owed_minor = owed_minor + excluded.owed_minor,
        revenue_minor = revenue_minor + excluded.revenue_minor, kept_minor = kept_minor + excluded.kept_minor,
        tax_share_minor = tax_share_minor + excluded.tax_share_minor;
END;
CREATE TRIGGER sales_daily_changed AFTER UPDATE ON orders
    WHEN OLD.business_id IS NOT NEW.business_id OR OLD.branch_id IS NOT NEW.branch_id OR OLD.placed_at IS NOT NEW.placed_at
    OR OLD.status IS NOT NEW.status OR OLD.payment_method IS NOT NEW.payment_method OR OLD.total_minor IS NOT NEW.total_minor
    OR OLD.amount_paid_minor IS NOT NEW.amount_paid_minor OR OLD.balance_due_minor IS NOT NEW.balance_due_minor OR OLD.refunded_minor IS NOT NEW.refunded_minor
    OR OLD.tax_minor IS NOT NEW.tax_minor OR OLD.included_tax_minor IS NOT NEW.included_tax_minor
BEGIN
    INSERT INTO sales_daily (business_id, branch_id, day, status, payment_method, orders, total_minor, paid_minor, owed_minor,
                             revenue_minor, kept_minor, tax_share_minor)
    VALUES (OLD.business_id, COALESCE(OLD.branch_id, 0), substr(OLD.placed_at, 1, 10), OLD.status, OLD.payment_method, -1,
            -OLD.total_minor, -OLD.amount_paid_minor,
            -(CASE WHEN OLD.status = 'Refunded' OR OLD.balance_due_minor < 0 THEN 0 ELSE OLD.balance_due_minor END),
            -(OLD.amount_paid_minor - OLD.refunded_minor),
            -(CASE WHEN OLD.amount_paid_minor - OLD.refunded_minor < 0 THEN 0 WHEN OLD.amount_paid_minor - OLD.refunded_minor > OLD.total_minor THEN OLD.total_minor ELSE OLD.amount_paid_minor - OLD.refunded_minor END),
            -(CASE WHEN OLD.total_minor > 0 THEN ((OLD.tax_minor + OLD.included_tax_minor) * (CASE WHEN OLD.amount_paid_minor - OLD.refunded_minor < 0 THEN 0 WHEN OLD.amount_paid_minor - OLD.refunded_minor > OLD.total_minor THEN OLD.total_minor ELSE OLD.amount_paid_minor - OLD.refunded_minor END) * 2 + OLD.total_minor) / (2 * OLD.total_minor) ELSE 0 END))
    ON CONFLICT (business_id, branch_id, day, status, payment_method) DO UPDATE SET
        orders = orders + excluded.orders, total_minor = total_minor + excluded.total_minor,
        paid_minor = paid_minor + excluded.paid_minor, owed_minor = owed_minor + excluded.owed_minor,
        revenue_minor = revenue_minor + excluded.revenue_minor, kept_minor = kept_minor + excluded.kept_minor,
        tax_share_minor = tax_share_minor + excluded.tax_share_minor;
    INSERT INTO sales_daily (business_id, branch_id, day, status, payment_method, orders, total_minor, paid_minor, owed_minor,
                             revenue_minor, kept_minor, tax_share_minor)
    VALUES (NEW.business_id, COALESCE(NEW.branch_id, 0), substr(NEW.placed_at, 1, 10), NEW.status, NEW.payment_method, 1,
            NEW.total_minor, NEW.amount_paid_minor,
            (CASE WHEN NEW.status = 'Refunded' OR NEW.balance_due_minor < 0 THEN 0 ELSE NEW.balance_due_minor END),
            (NEW.amount_paid_minor - NEW.refunded_minor),
            (CASE WHEN NEW.amount_paid_minor - NEW.refunded_minor < 0 THEN 0 WHEN NEW.amount_paid_minor - NEW.refunded_minor > NEW.total_minor THEN NEW.total_minor ELSE NEW.amount_paid_minor - NEW.refunded_minor END),
            (CASE WHEN NEW.total_minor > 0 THEN ((NEW.tax_minor + NEW.included_tax_minor) * (CASE WHEN NEW.amount_paid_minor - NEW.refunded_minor < 0 THEN 0 WHEN NEW.amount_paid_minor - NEW.refunded_minor > NEW.total_minor THEN NEW.total_minor ELSE NEW.amount_paid_minor - NEW.refunded_minor END) * 2 + NEW.total_minor) / (2 * NEW.total_minor) ELSE 0 END))
    ON CONFLICT (business_id, branch_id, day, status, payment_method) DO UPDATE SET
        orders = orders + excluded.orders, total_minor = total_minor + excluded.total_minor,
        paid_minor = paid_minor + excluded.paid_minor, owed_minor = owed_minor + excluded.owed_minor,
        revenue_minor = revenue_minor + excluded.revenue_minor, kept_minor = kept_minor + excluded.kept_minor,
        tax_share_minor = tax_share_minor + excluded.tax_share_minor;
END;
CREATE TRIGGER sales_daily_removed AFTER DELETE ON orders BEGIN
    INSERT INTO sales_daily (business_id, branch_id, day, status, payment_method, orders, total_minor, paid_minor, owed_minor,
                             revenue_minor, kept_minor, tax_share_minor)
    VALUES (OLD.business_id, COALESCE(OLD.branch_id, 0), substr(OLD.placed_at, 1, 10), OLD.status, OLD.payment_method, -1,
            -OLD.total_minor, -OLD.amount_paid_minor,
            -(CASE WHEN OLD.status = 'Refunded' OR OLD.balance_due_minor < 0 THEN 0 ELSE OLD.balance_due_minor END),
            -(OLD.amount_paid_minor - OLD.refunded_minor),
            -(CASE WHEN OLD.amount_paid_minor - OLD.refunded_minor < 0 THEN 0 WHEN OLD.amount_paid_minor - OLD.refunded_minor > OLD.total_minor THEN OLD.total_minor ELSE OLD.amount_paid_minor - OLD.refunded_minor END),
            -(CASE WHEN OLD.total_minor > 0 THEN ((OLD.tax_minor + OLD.included_tax_minor) * (CASE WHEN OLD.amount_paid_minor - OLD.refunded_minor < 0 THEN 0 WHEN OLD.amount_paid_minor - OLD.refunded_minor > OLD.total_minor THEN OLD.total_minor ELSE OLD.amount_paid_minor - OLD.refunded_minor END) * 2 + OLD.total_minor) / (2 * OLD.total_minor) ELSE 0 END))
    ON CONFLICT (business_id, branch_id, day, status, payment_method) DO UPDATE SET
        orders = orders + excluded.orders, total_minor = total_minor + excluded.total_minor,
        paid_minor = paid_minor + excluded.paid_minor, owed_minor = owed_minor + excluded.owed_minor,
        revenue_minor = revenue_minor + excluded.revenue_minor, kept_minor = kept_minor + excluded.kept_minor,
        tax_share_minor = tax_share_minor + excluded.tax_share_minor;
END;
-- An order that changes status, day or branch moves its lines.
CREATE TRIGGER product_daily_order_changed AFTER UPDATE ON orders
    WHEN OLD.business_id IS NOT NEW.business_id OR OLD.branch_id IS NOT NEW.branch_id OR OLD.placed_at IS NOT NEW.placed_at OR OLD.status IS NOT NEW.status
BEGIN
    INSERT INTO product_daily (business_id, branch_id, day, product_id, product_name, units_milli, revenue_minor, cost_minor_milli)
    SELECT OLD.business_id, COALESCE(OLD.branch_id, 0), substr(OLD.placed_at, 1, 10), COALESCE(i.product_id, 0), i.product_name,
           -SUM(i.quantity_milli), -SUM(i.line_total_minor), -SUM(COALESCE(i.unit_cost_minor, 0) * i.quantity_milli)
    FROM order_items i WHERE i.order_id = OLD.id AND OLD.status NOT IN ('Cancelled', 'Refunded')
    GROUP BY 4, 5 ORDER BY 4, 5
    ON CONFLICT (business_id, branch_id, day, product_id, product_name) DO UPDATE SET
        units_milli = units_milli + excluded.units_milli, revenue_minor = revenue_minor + excluded.revenue_minor,
        cost_minor_milli = cost_minor_milli + excluded.cost_minor_milli;
    INSERT INTO product_daily (business_id, branch_id, day, product_id, product_name, units_milli, revenue_minor, cost_minor_milli)
    SELECT NEW.business_id, COALESCE(NEW.branch_id, 0), substr(NEW.placed_at, 1, 10), COALESCE(i.product_id, 0), i.product_name,
           SUM(i.quantity_milli), SUM(i.line_total_minor), SUM(COALESCE(i.unit_cost_minor, 0) * i.quantity_milli)
    FROM order_items i WHERE i.order_id = NEW.id AND NEW.status NOT IN ('Cancelled', 'Refunded')
    GROUP BY 4, 5 ORDER BY 4, 5
    ON CONFLICT (business_id, branch_id, day, product_id, product_name) DO UPDATE SET
        units_milli = units_milli + excluded.units_milli, revenue_minor = revenue_minor + excluded.revenue_minor,
        cost_minor_milli = cost_minor_milli + excluded.cost_minor_milli;
END;
-- A deleted order takes its lines out while they are still there.
CREATE TRIGGER product_daily_order_removed BEFORE DELETE ON orders BEGIN
    INSERT INTO product_daily (business_id, branch_id, day, product_id, product_name, units_milli, revenue_minor, cost_minor_milli)
    SELECT OLD.business_id, COALESCE(OLD.branch_id, 0), substr(OLD.placed_at, 1, 10), COALESCE(i.product_id, 0), i.product_name,
           -SUM(i.quantity_milli), -SUM(i.line_total_minor), -SUM(COALESCE(i.unit_cost_minor, 0) * i.quantity_milli)
    FROM order_items i WHERE i.order_id = OLD.id AND OLD.status NOT IN ('Cancelled', 'Refunded')
    GROUP BY 4, 5 ORDER BY 4, 5
    ON CONFLICT (business_id, branch_id, day, product_id, product_name) DO UPDATE SET
        units_milli = units_milli + excluded.units_milli, revenue_minor = revenue_minor + excluded.revenue_minor,
        cost_minor_milli = cost_minor_milli + excluded.cost_minor_milli;
END;
CREATE TRIGGER product_daily_items_added AFTER INSERT ON order_items BEGIN
    INSERT INTO product_daily (business_id, branch_id, day, product_id, product_name, units_milli, revenue_minor, cost_minor_milli)
    SELECT o.business_id, COALESCE(o.branch_id, 0), substr(o.placed_at, 1, 10), COALESCE(NEW.product_id, 0), NEW.product_name,
           NEW.quantity_milli, NEW.line_total_minor, (COALESCE(NEW.unit_cost_minor, 0) * NEW.quantity_milli)
    FROM orders o WHERE o.id = NEW.order_id AND o.status NOT IN ('Cancelled', 'Refunded')
    ON CONFLICT (business_id, branch_id, day, product_id, product_name) DO UPDATE SET
        units_milli = units_milli + excluded.units_milli, revenue_minor = revenue_minor + excluded.revenue_minor,
        cost_minor_milli = cost_minor_milli + excluded.cost_minor_milli;
END;
CREATE TRIGGER product_daily_items_changed AFTER UPDATE ON order_items BEGIN
    INSERT INTO product_daily (business_id, branch_id, day, product_id, product_name, units_milli, revenue_minor, cost_minor_milli)
    SELECT o.business_id, COALESCE(o.branch_id, 0), substr(o.placed_at, 1, 10), COALESCE(OLD.product_id, 0), OLD.product_name,
           -OLD.quantity_milli, -OLD.line_total_minor, -(COALESCE(OLD.unit_cost_minor, 0) * OLD.quantity_milli)
    FROM orders o WHERE o.id = OLD.order_id AND o.status NOT IN ('Cancelled', 'Refunded')
    ON CONFLICT (business_id, branch_id, day, product_id, product_name) DO UPDATE SET
        units_milli = units_milli + excluded.units_milli, revenue_minor = revenue_minor + excluded.revenue_minor,
        cost_minor_milli = cost_minor_milli + excluded.cost_minor_milli;
    INSERT INTO product_daily (business_id, branch_id, day, product_id, product_name, units_milli, revenue_minor, cost_minor_milli)
    SELECT o.business_id, COALESCE(o.branch_id, 0), substr(o.placed_at, 1, 10), COALESCE(NEW.product_id, 0), NEW.product_name,
           NEW.quantity_milli, NEW.line_total_minor, (COALESCE(NEW.unit_cost_minor, 0) * NEW.quantity_milli)
    FROM orders o WHERE o.id = NEW.order_id AND o.status NOT IN ('Cancelled', 'Refunded')
    ON CONFLICT (business_id, branch_id, day, product_id, product_name) DO UPDATE SET
        units_milli = units_milli + excluded.units_milli, revenue_minor = revenue_minor + excluded.revenue_minor,
        cost_minor_milli = cost_minor_milli + excluded.cost_minor_milli;
END;
-- A line deleted by cascade with its order finds no order: the order took it out.
CREATE TRIGGER product_daily_items_removed AFTER DELETE ON order_items BEGIN
    INSERT INTO product_daily (business_id, branch_id, day, product_id, product_name, units_milli, revenue_minor, cost_minor_milli)
    SELECT o.business_id, COALESCE(o.branch_id, 0), substr(o.placed_at, 1, 10), COALESCE(OLD.product_id, 0), OLD.product_name,
           -OLD.quantity_milli, -OLD.line_total_minor, -(COALESCE(OLD.unit_cost_minor, 0) * OLD.quantity_milli)
    FROM orders o WHERE o.id = OLD.order_id AND o.status NOT IN ('Cancelled', 'Refunded')
    ON CONFLICT (business_id, branch_id, day, product_id, product_name) DO UPDATE SET
        units_milli = units_milli + excluded.units_milli, revenue_minor = revenue_minor + excluded.revenue_minor,
        cost_minor_milli = cost_minor_milli + excluded.cost_minor_milli;
END;
CREATE TRIGGER refunds_daily_added AFTER INSERT ON order_refunds BEGIN
    INSERT INTO refunds_daily (business_id, branch_id, day, refunds, amount_minor)
    VALUES (NEW.business_id, COALESCE(NEW.branch_id, 0), substr(NEW.created_at, 1, 10), 1, NEW.amount_minor)
    ON CONFLICT (business_id, branch_id, day) DO UPDATE SET
        refunds = refunds + excluded.refunds, amount_minor = amount_minor + excluded.amount_minor;
END;
CREATE TRIGGER refunds_daily_changed AFTER UPDATE ON order_refunds
    WHEN OLD.business_id IS NOT NEW.business_id OR OLD.branch_id IS NOT NEW.branch_id OR OLD.created_at IS NOT NEW.created_at OR OLD.amount_minor IS NOT NEW.amount_minor
BEGIN
    INSERT INTO refunds_daily (business_id, branch_id, day, refunds, amount_minor)
    VALUES (OLD.business_id, COALESCE(OLD.branch_id, 0), substr(OLD.created_at, 1, 10), -1, -OLD.amount_minor)
    ON CONFLICT (business_id, branch_id, day) DO UPDATE SET
        refunds = refunds + excluded.refunds, amount_minor = amount_minor + excluded.amount_minor;
    INSERT INTO refunds_daily (business_id, branch_id, day, refunds, amount_minor)
    VALUES (NEW.business_id, COALESCE(NEW.branch_id, 0), substr(NEW.created_at, 1, 10), 1, NEW.amount_minor)
    ON CONFLICT (business_id, branch_id, day) DO UPDATE SET
        refunds = refunds + excluded.refunds, amount_minor = amount_minor + excluded.amount_minor;
END;
CREATE TRIGGER refunds_daily_removed AFTER DELETE ON order_refunds BEGIN
    INSERT INTO refunds_daily (business_id, branch_id, day, refunds, amount_minor)
    VALUES (OLD.business_id, COALESCE(OLD.branch_id, 0), substr(OLD.created_at, 1, 10), -1, -OLD.amount_minor)
    ON CONFLICT (business_id, branch_id, day) DO UPDATE SET
        refunds = refunds + excluded.refunds, amount_minor = amount_minor + excluded.amount_minor;
END;
{{end}}
