-- Per-day summaries of the taxed entries of the sales report (sales not
-- cancelled and repair tickets, each with tax above zero), kept by triggers
-- in the same transaction as every write to the orders and the tickets, as
-- the other report summaries are. kind is 'sale' or 'ticket'; branch_id 0
-- stands for no branch. paid and owed follow the sales report: a refunded
-- sale owes nothing, a ticket owes its estimate less its advance.
CREATE TABLE taxed_daily (
    business_id BIGINT NOT NULL,
    branch_id BIGINT NOT NULL,
    day TEXT NOT NULL,
    kind TEXT NOT NULL,
    entries BIGINT NOT NULL DEFAULT 0,
    total_minor BIGINT NOT NULL DEFAULT 0,
    paid_minor BIGINT NOT NULL DEFAULT 0,
    owed_minor BIGINT NOT NULL DEFAULT 0,
    tax_minor BIGINT NOT NULL DEFAULT 0,
    PRIMARY KEY (business_id, branch_id, day, kind)
);

INSERT INTO taxed_daily (business_id, branch_id, day, kind, entries, total_minor, paid_minor, owed_minor, tax_minor)
SELECT business_id, COALESCE(branch_id, 0), substr(placed_at, 1, 10), 'sale', COUNT(*), SUM(total_minor), SUM(amount_paid_minor),
       SUM(CASE WHEN status = 'Refunded' OR balance_due_minor < 0 THEN 0 ELSE balance_due_minor END),
       SUM(tax_minor + included_tax_minor)
FROM orders WHERE status <> 'Cancelled' AND tax_minor + included_tax_minor > 0
GROUP BY business_id, COALESCE(branch_id, 0), substr(placed_at, 1, 10);

INSERT INTO taxed_daily (business_id, branch_id, day, kind, entries, total_minor, paid_minor, owed_minor, tax_minor)
SELECT business_id, COALESCE(branch_id, 0), substr(created_at, 1, 10), 'ticket', COUNT(*), SUM(estimated_cost_minor),
       SUM(advance_minor), SUM(estimated_cost_minor - advance_minor), SUM(tax_minor)
FROM repair_tickets WHERE tax_minor > 0
GROUP BY business_id, COALESCE(branch_id, 0), substr(created_at, 1, 10);

{{postgres}}
-- New orders are added per statement; changes and deletions, and every
-- ticket write, per row when the transaction commits (deferred), so the
-- summary rows are locked last.
CREATE FUNCTION taxed_daily_orders_added() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO taxed_daily AS d (business_id, branch_id, day, kind, entries, total_minor, paid_minor, owed_minor, tax_minor)
    SELECT business_id, COALESCE(branch_id, 0), substr(placed_at, 1, 10), 'sale', COUNT(*), SUM(total_minor),
           SUM(amount_paid_minor), SUM(CASE WHEN status = 'Refunded' OR balance_due_minor < 0 THEN 0 ELSE balance_due_minor END),
           SUM(tax_minor + included_tax_minor)
    FROM new_rows WHERE status <> 'Cancelled' AND tax_minor + included_tax_minor > 0
    GROUP BY 1, 2, 3 ORDER BY 1, 2, 3
    ON CONFLICT (business_id, branch_id, day, kind) DO UPDATE SET
        entries = d.entries + EXCLUDED.entries, total_minor = d.total_minor + EXCLUDED.total_minor,
        paid_minor = d.paid_minor + EXCLUDED.paid_minor, owed_minor = d.owed_minor + EXCLUDED.owed_minor,
        tax_minor = d.tax_minor + EXCLUDED.tax_minor;
    RETURN NULL;
END
$$;
CREATE TRIGGER taxed_daily_orders_added AFTER INSERT ON orders REFERENCING NEW TABLE AS new_rows
    FOR EACH STATEMENT EXECUTE FUNCTION taxed_daily_orders_added();

-- Adds one entry's figures times `sign` when it is taxed.
CREATE FUNCTION taxed_daily_add(business bigint, branch bigint, at text, entry_kind text, taxed boolean, sign integer, total bigint,
                                paid bigint, owed bigint, tax bigint) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    IF NOT taxed THEN RETURN; END IF;
    INSERT INTO taxed_daily AS d (business_id, branch_id, day, kind, entries, total_minor, paid_minor, owed_minor, tax_minor)
    VALUES (business, COALESCE(branch, 0), substr(at, 1, 10), entry_kind, sign, sign * total, sign * paid, sign * owed, sign * tax)
    ON CONFLICT (business_id, branch_id, day, kind) DO UPDATE SET
        entries = d.entries + EXCLUDED.entries, total_minor = d.total_minor + EXCLUDED.total_minor,
        paid_minor = d.paid_minor + EXCLUDED.paid_minor, owed_minor = d.owed_minor + EXCLUDED.owed_minor,
        tax_minor = d.tax_minor + EXCLUDED.tax_minor;
END
$$;
CREATE FUNCTION taxed_daily_order_add(o orders, sign integer) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    PERFORM taxed_daily_add(o.business_id, o.branch_id, o.placed_at, 'sale',
                            o.status <> 'Cancelled' AND o.tax_minor + o.included_tax_minor > 0, sign, o.total_minor,
                            o.amount_paid_minor,
                            CASE WHEN o.status = 'Refunded' OR o.balance_due_minor < 0 THEN 0 ELSE o.balance_due_minor END,
                            o.tax_minor + o.included_tax_minor);
END
$$;
CREATE FUNCTION taxed_daily_orders_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN PERFORM taxed_daily_order_add(OLD, -1); END IF;
    IF TG_OP = 'UPDATE' THEN PERFORM taxed_daily_order_add(NEW, 1); END IF;
    RETURN NULL;
END
$$;
CREATE CONSTRAINT TRIGGER taxed_daily_orders_changed AFTER UPDATE ON orders DEFERRABLE INITIALLY DEFERRED FOR EACH ROW
    WHEN (OLD.business_id IS DISTINCT FROM NEW.business_id OR OLD.branch_id IS DISTINCT FROM NEW.branch_id
          OR OLD.placed_at IS DISTINCT FROM NEW.placed_at OR OLD.status IS DISTINCT FROM NEW.status
          OR OLD.total_minor IS DISTINCT FROM NEW.total_minor OR OLD.amount_paid_minor IS DISTINCT FROM NEW.amount_paid_minor
          OR OLD.balance_due_minor IS DISTINCT FROM NEW.balance_due_minor OR OLD.tax_minor IS DISTINCT FROM NEW.tax_minor
          OR OLD.included_tax_minor IS DISTINCT FROM NEW.included_tax_minor)
    EXECUTE FUNCTION taxed_daily_orders_changed();
CREATE CONSTRAINT TRIGGER taxed_daily_orders_removed AFTER DELETE ON orders DEFERRABLE INITIALLY DEFERRED FOR EACH ROW
    EXECUTE FUNCTION taxed_daily_orders_changed();

CREATE FUNCTION taxed_daily_ticket_add(t repair_tickets, sign integer) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    PERFORM taxed_daily_add(t.business_id, t.branch_id, t.created_at, 'ticket', t.tax_minor > 0, sign, t.estimated_cost_minor,
                            t.advance_minor, t.estimated_cost_minor - t.advance_minor, t.tax_minor);
END
$$;
CREATE FUNCTION taxed_daily_tickets_changed() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') THEN PERFORM taxed_daily_ticket_add(OLD, -1); END IF;
    IF TG_OP IN ('UPDATE', 'INSERT') THEN PERFORM taxed_daily_ticket_add(NEW, 1); END IF;
    RETURN NULL;
END
$$;
CREATE CONSTRAINT TRIGGER taxed_daily_tickets_added AFTER INSERT ON repair_tickets DEFERRABLE INITIALLY DEFERRED FOR EACH ROW
    EXECUTE FUNCTION taxed_daily_tickets_changed();
CREATE CONSTRAINT TRIGGER taxed_daily_tickets_changed AFTER UPDATE ON repair_tickets DEFERRABLE INITIALLY DEFERRED FOR EACH ROW
    WHEN (OLD.business_id IS DISTINCT FROM NEW.business_id OR OLD.branch_id IS DISTINCT FROM NEW.branch_id
          OR OLD.created_at IS DISTINCT FROM NEW.created_at OR OLD.estimated_cost_minor IS DISTINCT FROM NEW.estimated_cost_minor
          OR OLD.advance_minor IS DISTINCT FROM NEW.advance_minor OR OLD.tax_minor IS DISTINCT FROM NEW.tax_minor)
    EXECUTE FUNCTION taxed_daily_tickets_changed();
CREATE CONSTRAINT TRIGGER taxed_daily_tickets_removed AFTER DELETE ON repair_tickets DEFERRABLE INITIALLY DEFERRED FOR EACH ROW
    EXECUTE FUNCTION taxed_daily_tickets_changed();
{{end}}

{{sqlite}}
-- Per row, at once (one writer at a time).
CREATE TRIGGER taxed_daily_orders_added AFTER INSERT ON orders BEGIN
    INSERT INTO taxed_daily (business_id, branch_id, day, kind, entries, total_minor, paid_minor, owed_minor, tax_minor)
    SELECT NEW.business_id, COALESCE(NEW.branch_id, 0), substr(NEW.placed_at, 1, 10), 'sale', 1, NEW.total_minor,
           NEW.amount_paid_minor,
           (CASE WHEN NEW.status = 'Refunded' OR NEW.balance_due_minor < 0 THEN 0 ELSE NEW.balance_due_minor END),
           (NEW.tax_minor + NEW.included_tax_minor)
    WHERE NEW.status <> 'Cancelled' AND NEW.tax_minor + NEW.included_tax_minor > 0
    ON CONFLICT (business_id, branch_id, day, kind) DO UPDATE SET
        entries = entries + excluded.entries, total_minor = total_minor + excluded.total_minor,
        paid_minor = paid_minor + excluded.paid_minor, owed_minor = owed_minor + excluded.owed_minor,
        tax_minor = tax_minor + excluded.tax_minor;
END;
CREATE TRIGGER taxed_daily_orders_changed AFTER UPDATE ON orders
    WHEN OLD.business_id IS NOT NEW.business_id OR OLD.branch_id IS NOT NEW.branch_id OR OLD.placed_at IS NOT NEW.placed_at
    OR OLD.status IS NOT NEW.status OR OLD.total_minor IS NOT NEW.total_minor OR OLD.amount_paid_minor IS NOT NEW.amount_paid_minor
    OR OLD.balance_due_minor IS NOT NEW.balance_due_minor OR OLD.tax_minor IS NOT NEW.tax_minor
    OR OLD.included_tax_minor IS NOT NEW.included_tax_minor
BEGIN
    INSERT INTO taxed_daily (business_id, branch_id, day, kind, entries, total_minor, paid_minor, owed_minor, tax_minor)
    SELECT OLD.business_id, COALESCE(OLD.branch_id, 0), substr(OLD.placed_at, 1, 10), 'sale', -1, -OLD.total_minor,
           -OLD.amount_paid_minor,
           -(CASE WHEN OLD.status = 'Refunded' OR OLD.balance_due_minor < 0 THEN 0 ELSE OLD.balance_due_minor END),
           -(OLD.tax_minor + OLD.included_tax_minor)
    WHERE OLD.status <> 'Cancelled' AND OLD.tax_minor + OLD.included_tax_minor > 0
    ON CONFLICT (business_id, branch_id, day, kind) DO UPDATE SET
        entries = entries + excluded.entries, total_minor = total_minor + excluded.total_minor,
        paid_minor = paid_minor + excluded.paid_minor, owed_minor = owed_minor + excluded.owed_minor,
        tax_minor = tax_minor + excluded.tax_minor;
    INSERT INTO taxed_daily (business_id, branch_id, day, kind, entries, total_minor, paid_minor, owed_minor, tax_minor)
    SELECT NEW.business_id, COALESCE(NEW.branch_id, 0), substr(NEW.placed_at, 1, 10), 'sale', 1, NEW.total_minor,
           NEW.amount_paid_minor,
           (CASE WHEN NEW.status = 'Refunded' OR NEW.balance_due_minor < 0 THEN 0 ELSE NEW.balance_due_minor END),
           (NEW.tax_minor + NEW.included_tax_minor)
    WHERE NEW.status <> 'Cancelled' AND NEW.tax_minor + NEW.included_tax_minor > 0
    ON CONFLICT (business_id, branch_id, day, kind) DO UPDATE SET
        entries = entries + excluded.entries, total_minor = total_minor + excluded.total_minor,
        paid_minor = paid_minor + excluded.paid_minor, owed_minor = owed_minor + excluded.owed_minor,
        tax_minor = tax_minor + excluded.tax_minor;
END;
CREATE TRIGGER taxed_daily_orders_removed AFTER DELETE ON orders BEGIN
    INSERT INTO taxed_daily (business_id, branch_id, day, kind, entries, total_minor, paid_minor, owed_minor, tax_minor)
    SELECT OLD.business_id, COALESCE(OLD.branch_id, 0), substr(OLD.placed_at, 1, 10), 'sale', -1, -OLD.total_minor,
           -OLD.amount_paid_minor,
           -(CASE WHEN OLD.status = 'Refunded' OR OLD.balance_due_minor < 0 THEN 0 ELSE OLD.balance_due_minor END),
           -(OLD.tax_minor + OLD.included_tax_minor)
    WHERE OLD.status <> 'Cancelled' AND OLD.tax_minor + OLD.included_tax_minor > 0
    ON CONFLICT (business_id, branch_id, day, kind) DO UPDATE SET
        entries = entries + excluded.entries, total_minor = total_minor + excluded.total_minor,
        paid_minor = paid_minor + excluded.paid_minor, owed_minor = owed_minor + excluded.owed_minor,
        tax_minor = tax_minor + excluded.tax_minor;
END;
CREATE TRIGGER taxed_daily_tickets_added AFTER INSERT ON repair_tickets BEGIN
    INSERT INTO taxed_daily (business_id, branch_id, day, kind, entries, total_minor, paid_minor, owed_minor, tax_minor)
    SELECT NEW.business_id, COALESCE(NEW.branch_id, 0), substr(NEW.created_at, 1, 10), 'ticket', 1,
           NEW.estimated_cost_minor, NEW.advance_minor, (NEW.estimated_cost_minor - NEW.advance_minor), NEW.tax_minor
    WHERE NEW.tax_minor > 0
    ON CONFLICT (business_id, branch_id, day, kind) DO UPDATE SET
        entries = entries + excluded.entries, total_minor = total_minor + excluded.total_minor,
        paid_minor = paid_minor + excluded.paid_minor, owed_minor = owed_minor + excluded.owed_minor,
        tax_minor = tax_minor + excluded.tax_minor;
END;
CREATE TRIGGER taxed_daily_tickets_changed AFTER UPDATE ON repair_tickets
    WHEN OLD.business_id IS NOT NEW.business_id OR OLD.branch_id IS NOT NEW.branch_id OR OLD.created_at IS NOT NEW.created_at
    OR OLD.estimated_cost_minor IS NOT NEW.estimated_cost_minor OR OLD.advance_minor IS NOT NEW.advance_minor
    OR OLD.tax_minor IS NOT NEW.tax_minor
BEGIN
    INSERT INTO taxed_daily (business_id, branch_id, day, kind, entries, total_minor, paid_minor, owed_minor, tax_minor)
    SELECT OLD.business_id, COALESCE(OLD.branch_id, 0), substr(OLD.created_at, 1, 10), 'ticket', -1,
           -OLD.estimated_cost_minor, -OLD.advance_minor, -(OLD.estimated_cost_minor - OLD.advance_minor), -OLD.tax_minor
    WHERE OLD.tax_minor > 0
    ON CONFLICT (business_id, branch_id, day, kind) DO UPDATE SET
        entries = entries + excluded.entries, total_minor = total_minor + excluded.total_minor,
        paid_minor = paid_minor + excluded.paid_minor, owed_minor = owed_minor + excluded.owed_minor,
        tax_minor = tax_minor + excluded.tax_minor;
    INSERT INTO taxed_daily (business_id, branch_id, day, kind, entries, total_minor, paid_minor, owed_minor, tax_minor)
    SELECT NEW.business_id, COALESCE(NEW.branch_id, 0), substr(NEW.created_at, 1, 10), 'ticket', 1,
           NEW.estimated_cost_minor, NEW.advance_minor, (NEW.estimated_cost_minor - NEW.advance_minor), NEW.tax_minor
    WHERE NEW.tax_minor > 0
    ON CONFLICT (business_id, branch_id, day, kind) DO UPDATE SET
        entries = entries + excluded.entries, total_minor = total_minor + excluded.total_minor,
        paid_minor = paid_minor + excluded.paid_minor, owed_minor = owed_minor + excluded.owed_minor,
        tax_minor = tax_minor + excluded.tax_minor;
END;
CREATE TRIGGER taxed_daily_tickets_removed AFTER DELETE ON repair_tickets BEGIN
    INSERT INTO taxed_daily (business_id, branch_id, day, kind, entries, total_minor, paid_minor, owed_minor, tax_minor)
    SELECT OLD.business_id, COALESCE(OLD.branch_id, 0), substr(OLD.created_at, 1, 10), 'ticket', -1,
           -OLD.estimated_cost_minor, -OLD.advance_minor, -(OLD.estimated_cost_minor - OLD.advance_minor), -OLD.tax_minor
    WHERE OLD.tax_minor > 0
    ON CONFLICT (business_id, branch_id, day, kind) DO UPDATE SET
        entries = entries + excluded.entries, total_minor = total_minor + excluded.total_minor,
        paid_minor = paid_minor + excluded.paid_minor, owed_minor = owed_minor + excluded.owed_minor,
        tax_minor = tax_minor + excluded.tax_minor;
END;
{{end}}
