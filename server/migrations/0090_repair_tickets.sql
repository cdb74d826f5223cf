-- Repair tickets of a branch, the parts they used, the payments taken
-- against them, and the ticket statuses a business defines. Money in cents,
-- quantities in thousandths, percentages in hundredths of a percent.

CREATE TABLE ticket_statuses (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    color TEXT NOT NULL DEFAULT '#6B7280',
    is_default INTEGER NOT NULL DEFAULT 0 CHECK (is_default IN (0, 1)),
    sort_order BIGINT NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE UNIQUE INDEX ticket_statuses_business_name ON ticket_statuses (business_id, lower(name));

CREATE TABLE repair_tickets (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    branch_id BIGINT REFERENCES branches (id) ON DELETE CASCADE,
    ticket_number TEXT NOT NULL,
    customer_id BIGINT REFERENCES customers (id) ON DELETE SET NULL,
    customer_name TEXT NOT NULL,
    customer_phone TEXT,
    assigned_user_id BIGINT REFERENCES users (id) ON DELETE SET NULL,
    manufacturer_id BIGINT REFERENCES manufacturers (id) ON DELETE SET NULL,
    device_id BIGINT REFERENCES manufacturer_devices (id) ON DELETE SET NULL,
    device_type TEXT,
    brand TEXT,
    model TEXT,
    serial_number TEXT,
    physical_location TEXT,
    lock_type TEXT CHECK (lock_type IS NULL OR lock_type IN ('passcode', 'pattern')),
    lock_code TEXT,
    issue TEXT NOT NULL,
    accessories TEXT,
    priority TEXT NOT NULL DEFAULT 'Normal' CHECK (priority IN ('Low', 'Normal', 'High', 'Urgent')),
    status TEXT NOT NULL,
    parts_total_minor BIGINT NOT NULL DEFAULT 0,
    charges_total_minor BIGINT NOT NULL DEFAULT 0,
    tax_minor BIGINT NOT NULL DEFAULT 0,
    estimated_cost_minor BIGINT NOT NULL DEFAULT 0 CHECK (estimated_cost_minor >= 0),
    advance_minor BIGINT NOT NULL DEFAULT 0 CHECK (advance_minor >= 0 AND advance_minor <= estimated_cost_minor),
    expected_completion TEXT,
    notes TEXT,
    category_id BIGINT,
    tax_id BIGINT,
    is_tax_excluded INTEGER NOT NULL DEFAULT 0 CHECK (is_tax_excluded IN (0, 1)),
    warranty_days BIGINT,
    -- JSON lists: [{"key","value"}] and [{"name","amount","type"}] with the
    -- amount in cents (fixed) or hundredths of a percent (percentage).
    specifications TEXT NOT NULL DEFAULT '[]',
    misc_charges TEXT NOT NULL DEFAULT '[]',
    created_by BIGINT REFERENCES users (id) ON DELETE SET NULL,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}},
    UNIQUE (business_id, ticket_number)
);
CREATE INDEX repair_tickets_branch_created ON repair_tickets (business_id, branch_id, created_at);
CREATE INDEX repair_tickets_assigned ON repair_tickets (assigned_user_id) WHERE assigned_user_id IS NOT NULL;

CREATE TABLE repair_ticket_parts (
    id {{id}},
    ticket_id BIGINT NOT NULL REFERENCES repair_tickets (id) ON DELETE CASCADE,
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    product_id BIGINT REFERENCES products (id) ON DELETE SET NULL,
    product_name TEXT NOT NULL,
    quantity_milli BIGINT NOT NULL CHECK (quantity_milli > 0),
    unit_price_minor BIGINT NOT NULL CHECK (unit_price_minor >= 0)
);
CREATE INDEX repair_ticket_parts_ticket ON repair_ticket_parts (ticket_id);

-- Every rise of a ticket's advance: at booking and each collection.
CREATE TABLE repair_ticket_payments (
    id {{id}},
    ticket_id BIGINT NOT NULL REFERENCES repair_tickets (id) ON DELETE CASCADE,
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    branch_id BIGINT REFERENCES branches (id) ON DELETE CASCADE,
    user_id BIGINT REFERENCES users (id) ON DELETE SET NULL,
    amount_minor BIGINT NOT NULL CHECK (amount_minor > 0),
    paid_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX repair_ticket_payments_ticket ON repair_ticket_payments (ticket_id);

-- The last ticket number given out per business.
CREATE TABLE repair_ticket_counters (
    business_id BIGINT PRIMARY KEY REFERENCES businesses (id) ON DELETE CASCADE,
    last_number BIGINT NOT NULL
);
