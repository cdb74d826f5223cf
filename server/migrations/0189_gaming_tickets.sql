-- Prepaid gaming tickets: the duration presets (rates) a business sells,
-- the tickets with their service-stamped validity, the per-business ticket
-- counter and the printed ticket's template. Money in cents.

CREATE TABLE gaming_ticket_rates (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    label TEXT NOT NULL,
    duration_minutes BIGINT NOT NULL CHECK (duration_minutes >= 1),
    price_minor BIGINT NOT NULL CHECK (price_minor >= 0),
    currency TEXT,
    is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX gaming_ticket_rates_business ON gaming_ticket_rates (business_id);

CREATE TABLE gaming_ticket_counters (
    business_id BIGINT PRIMARY KEY REFERENCES businesses (id) ON DELETE CASCADE,
    last_number BIGINT NOT NULL
);

CREATE TABLE gaming_tickets (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    branch_id BIGINT REFERENCES branches (id) ON DELETE CASCADE,
    ticket_number TEXT NOT NULL,
    ticket_name TEXT NOT NULL,
    customer_id BIGINT REFERENCES customers (id) ON DELETE SET NULL,
    customer_name TEXT,
    number_of_users BIGINT NOT NULL CHECK (number_of_users >= 1),
    rate_id BIGINT REFERENCES gaming_ticket_rates (id) ON DELETE SET NULL,
    duration_minutes BIGINT NOT NULL CHECK (duration_minutes >= 1),
    amount_minor BIGINT NOT NULL CHECK (amount_minor >= 0),
    currency TEXT,
    amount_usd_minor BIGINT,
    start_time TEXT NOT NULL,
    expires_at TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'Active' CHECK (status IN ('Active', 'Ended')),
    ended_at TEXT,
    idempotency_key TEXT,
    created_by BIGINT REFERENCES users (id) ON DELETE SET NULL,
    created_at TEXT NOT NULL DEFAULT {{now}},
    UNIQUE (business_id, ticket_number),
    UNIQUE (business_id, idempotency_key)
);
CREATE INDEX gaming_tickets_status ON gaming_tickets (business_id, status, expires_at);

CREATE TABLE gaming_ticket_templates (
    business_id BIGINT PRIMARY KEY REFERENCES businesses (id) ON DELETE CASCADE,
    config TEXT NOT NULL,
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
