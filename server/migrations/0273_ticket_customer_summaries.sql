-- Per-day summaries of repair tickets and of new customers for the reports,
-- kept by triggers in the same transaction as every write to the tickets and
-- the customers, each change a signed delta through an atomic upsert, as
-- the sales summaries are. branch_id 0 stands for no branch; day is the
-- first ten characters of the time stamp. A ticket's paid amount is its
-- advance_minor (every later payment raises it; never above the estimate).

-- One row per business, branch, day and status of the tickets opened that day.
CREATE TABLE tickets_daily (
    business_id BIGINT NOT NULL,
    branch_id BIGINT NOT NULL,
    day TEXT NOT NULL,
    status TEXT NOT NULL,
    tickets BIGINT NOT NULL DEFAULT 0,
    total_minor BIGINT NOT NULL DEFAULT 0,
    paid_minor BIGINT NOT NULL DEFAULT 0,
    PRIMARY KEY (business_id, branch_id, day, status)
);

-- One row per business, branch and day of the customers created that day.
CREATE TABLE customers_daily (
    business_id BIGINT NOT NULL,
    branch_id BIGINT NOT NULL,
    day TEXT NOT NULL,
    customers BIGINT NOT NULL DEFAULT 0,
    PRIMARY KEY (business_id, branch_id, day)
);

-- The parts of days at either end of a period are read from the rows.
CREATE INDEX customers_business_created ON customers (business_id, branch_id, created_at);
-- One customer's entries of a period, for the report's customer filter.
CREATE INDEX orders_business_customer_placed ON orders (business_id, customer_id, placed_at, id);
-- A branch's refunds newest first, for the report's pages of entries.
CREATE INDEX order_refunds_branch_created ON order_refunds (business_id, branch_id, created_at, id);

INSERT INTO tickets_daily (business_id, branch_id, day, status, tickets, total_minor, paid_minor)
SELECT business_id, COALESCE(branch_id, 0), substr(created_at, 1, 10), status, COUNT(*), SUM(estimated_cost_minor),
       SUM(advance_minor)
FROM repair_tickets
GROUP BY business_id, COALESCE(branch_id, 0), substr(created_at, 1, 10), status;

INSERT INTO customers_daily (business_id, branch_id, day, customers)
SELECT business_id, COALESCE(branch_id, 0), substr(created_at, 1, 10), COUNT(*)
FROM customers
GROUP BY business_id, COALESCE(branch_id, 0), substr(created_at, 1, 10);

{{postgres}}
-- Applied per row when the transaction commits (deferred), so the summary
-- rows, shared by every ticket or customer of a day, are locked last and
-- only for the commit, after the stock or order rows the writer locked.
CREATE FUNCTION tickets_daily_add(t repair_tickets, sign integer) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO tickets_daily AS d (business_id, branch_id, day, status, tickets, total_minor, paid_minor)
    VALUES (t.business_id, COALESCE(t.branch_id, 0), substr(t.created_at, 1, 10), t.status, sign,
            sign * t.estimated_cost_minor, sign * t.advance_minor)
    ON CONFLICT (business_id, branch_id, day, status) DO UPDATE SET
        tickets = d.tickets + EXCLUDED.tickets, total_minor = d.total_minor + EXCLUDED.total_minor,
        paid_minor = d.paid_minor + EXCLUDED.paid_minor;
END
$$;
CREATE FUNCTION tickets_daily_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN PERFORM tickets_daily_add(OLD, -1); END IF;
    IF TG_OP IN ('UPDATE', 'INSERT') THEN PERFORM tickets_daily_add(NEW, 1); END IF;
    RETURN NULL;
END
$$;
CREATE CONSTRAINT TRIGGER tickets_daily_added AFTER INSERT ON repair_tickets DEFERRABLE INITIALLY DEFERRED FOR EACH ROW
    EXECUTE FUNCTION tickets_daily_changed();
CREATE CONSTRAINT TRIGGER tickets_daily_changed AFTER UPDATE ON repair_tickets DEFERRABLE INITIALLY DEFERRED FOR EACH ROW
    WHEN (OLD.business_id IS DISTINCT FROM NEW.business_id OR OLD.branch_id IS DISTINCT FROM NEW.branch_id
          OR OLD.created_at IS DISTINCT FROM NEW.created_at OR OLD.status IS DISTINCT FROM NEW.status
          OR OLD.estimated_cost_minor IS DISTINCT FROM NEW.estimated_cost_minor
          OR OLD.advance_minor IS DISTINCT FROM NEW.advance_minor)
    EXECUTE FUNCTION tickets_daily_changed();
CREATE CONSTRAINT TRIGGER tickets_daily_removed AFTER DELETE ON repair_tickets DEFERRABLE INITIALLY DEFERRED FOR EACH ROW
    EXECUTE FUNCTION tickets_daily_changed();

CREATE FUNCTION customers_daily_add(business bigint, branch bigint, created text, sign integer) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO customers_daily AS d (business_id, branch_id, day, customers)
    VALUES (business, COALESCE(branch, 0), substr(created, 1, 10), sign)
    ON CONFLICT (business_id, branch_id, day) DO UPDATE SET customers = d.customers + EXCLUDED.customers;
END
$$;
CREATE FUNCTION customers_daily_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN PERFORM customers_daily_add(OLD.business_id, OLD.branch_id, OLD.created_at, -1); END IF;
    IF TG_OP IN ('UPDATE', 'INSERT') THEN PERFORM customers_daily_add(NEW.business_id, NEW.branch_id, NEW.created_at, 1); END IF;
    RETURN NULL;
END
$$;
CREATE CONSTRAINT TRIGGER customers_daily_added AFTER INSERT ON customers DEFERRABLE INITIALLY DEFERRED FOR EACH ROW
    EXECUTE FUNCTION customers_daily_changed();
CREATE CONSTRAINT TRIGGER customers_daily_changed AFTER UPDATE ON customers DEFERRABLE INITIALLY DEFERRED FOR EACH ROW
    WHEN (OLD.business_id IS DISTINCT FROM NEW.business_id OR OLD.branch_id IS DISTINCT FROM NEW.branch_id
          OR OLD.created_at IS DISTINCT FROM NEW.created_at)
    EXECUTE FUNCTION customers_daily_changed();
CREATE CONSTRAINT TRIGGER customers_daily_removed AFTER DELETE ON customers DEFERRABLE INITIALLY DEFERRED FOR EACH ROW
    EXECUTE FUNCTION customers_daily_changed();
{{end}}

{{sqlite}}
-- Per row, at once (one writer at a time).
CREATE TRIGGER tickets_daily_added AFTER INSERT ON repair_tickets BEGIN
    INSERT INTO tickets_daily (business_id, branch_id, day, status, tickets, total_minor, paid_minor)
    VALUES (NEW.business_id, COALESCE(NEW.branch_id, 0), substr(NEW.created_at, 1, 10), NEW.status, 1,
            NEW.estimated_cost_minor, NEW.advance_minor)
    ON CONFLICT (business_id, branch_id, day, status) DO UPDATE SET
        tickets = tickets + excluded.tickets, total_minor = total_minor + excluded.total_minor,
        paid_minor = paid_minor + excluded.paid_minor;
END;
CREATE TRIGGER tickets_daily_changed AFTER UPDATE ON repair_tickets
    WHEN OLD.business_id IS NOT NEW.business_id OR OLD.branch_id IS NOT NEW.branch_id OR OLD.created_at IS NOT NEW.created_at
    OR OLD.status IS NOT NEW.status OR OLD.estimated_cost_minor IS NOT NEW.estimated_cost_minor
    OR OLD.advance_minor IS NOT NEW.advance_minor
BEGIN
    INSERT INTO tickets_daily (business_id, branch_id, day, status, tickets, total_minor, paid_minor)
    VALUES (OLD.business_id, COALESCE(OLD.branch_id, 0), substr(OLD.created_at, 1, 10), OLD.status, -1,
            -OLD.estimated_cost_minor, -OLD.advance_minor)
    ON CONFLICT (business_id, branch_id, day, status) DO UPDATE SET
        tickets = tickets + excluded.tickets, total_minor = total_minor + excluded.total_minor,
        paid_minor = paid_minor + excluded.paid_minor;
    INSERT INTO tickets_daily (business_id, branch_id, day, status, tickets, total_minor, paid_minor)
    VALUES (NEW.business_id, COALESCE(NEW.branch_id, 0), substr(NEW.created_at, 1, 10), NEW.status, 1,
            NEW.estimated_cost_minor, NEW.advance_minor)
    ON CONFLICT (business_id, branch_id, day, status) DO UPDATE SET
        tickets = tickets + excluded.tickets, total_minor = total_minor + excluded.total_minor,
        paid_minor = paid_minor + excluded.paid_minor;
END;
CREATE TRIGGER tickets_daily_removed AFTER DELETE ON repair_tickets BEGIN
    INSERT INTO tickets_daily (business_id, branch_id, day, status, tickets, total_minor, paid_minor)
    VALUES (OLD.business_id, COALESCE(OLD.branch_id, 0), substr(OLD.created_at, 1, 10), OLD.status, -1,
            -OLD.estimated_cost_minor, -OLD.advance_minor)
    ON CONFLICT (business_id, branch_id, day, status) DO UPDATE SET
        tickets = tickets + excluded.tickets, total_minor = total_minor + excluded.total_minor,
        paid_minor = paid_minor + excluded.paid_minor;
END;

CREATE TRIGGER customers_daily_added AFTER INSERT ON customers BEGIN
    INSERT INTO customers_daily (business_id, branch_id, day, customers)
    VALUES (NEW.business_id, COALESCE(NEW.branch_id, 0), substr(NEW.created_at, 1, 10), 1)
    ON CONFLICT (business_id, branch_id, day) DO UPDATE SET customers = customers + excluded.customers;
END;
CREATE TRIGGER customers_daily_changed AFTER UPDATE ON customers
    WHEN OLD.business_id IS NOT NEW.business_id OR OLD.branch_id IS NOT NEW.branch_id OR OLD.created_at IS NOT NEW.created_at
BEGIN
    INSERT INTO customers_daily (business_id, branch_id, day, customers)
    VALUES (OLD.business_id, COALESCE(OLD.branch_id, 0), substr(OLD.created_at, 1, 10), -1)
    ON CONFLICT (business_id, branch_id, day) DO UPDATE SET customers = customers + excluded.customers;
    INSERT INTO customers_daily (business_id, branch_id, day, customers)
    VALUES (NEW.business_id, COALESCE(NEW.branch_id, 0), substr(NEW.created_at, 1, 10), 1)
    ON CONFLICT (business_id, branch_id, day) DO UPDATE SET customers = customers + excluded.customers;
END;
CREATE TRIGGER customers_daily_removed AFTER DELETE ON customers BEGIN
    INSERT INTO customers_daily (business_id, branch_id, day, customers)
    VALUES (OLD.business_id, COALESCE(OLD.branch_id, 0), substr(OLD.created_at, 1, 10), -1)
    ON CONFLICT (business_id, branch_id, day) DO UPDATE SET customers = customers + excluded.customers;
END;
{{end}}
