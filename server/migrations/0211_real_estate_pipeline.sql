-- The real-estate pipeline: leads with their stages and the e-mails sent to
-- them, the deals board (columns and deals; a won lease deal points at the
-- one lease made from it, and its agent's commission is logged once),
-- viewings of units and maintenance requests. Money in minor units.

CREATE TABLE re_leads (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    reference_number TEXT NOT NULL,
    name TEXT NOT NULL,
    phone TEXT,
    email TEXT,
    source TEXT NOT NULL DEFAULT 'Walk-in',
    interest_type TEXT CHECK (interest_type IN ('buy', 'rent')),
    budget_min_minor BIGINT,
    budget_max_minor BIGINT,
    assigned_agent_id BIGINT REFERENCES users (id) ON DELETE SET NULL,
    notes TEXT,
    stage TEXT NOT NULL DEFAULT 'New',
    customer_id BIGINT REFERENCES customers (id) ON DELETE SET NULL,
    last_contacted_at TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}},
    UNIQUE (business_id, reference_number)
);
CREATE INDEX re_leads_business ON re_leads (business_id, stage);
CREATE INDEX re_leads_email ON re_leads (business_id, lower(email));
CREATE INDEX re_leads_phone ON re_leads (business_id, phone);

CREATE TABLE re_lead_emails (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    lead_id BIGINT NOT NULL REFERENCES re_leads (id) ON DELETE CASCADE,
    subject TEXT NOT NULL,
    sent_by BIGINT REFERENCES users (id) ON DELETE SET NULL,
    sent_at TEXT NOT NULL
);
CREATE INDEX re_lead_emails_business ON re_lead_emails (business_id, sent_at);

CREATE TABLE re_deal_columns (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    position BIGINT NOT NULL,
    is_won_stage INTEGER NOT NULL DEFAULT 0 CHECK (is_won_stage IN (0, 1)),
    is_lost_stage INTEGER NOT NULL DEFAULT 0 CHECK (is_lost_stage IN (0, 1)),
    created_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX re_deal_columns_business ON re_deal_columns (business_id, position);

CREATE TABLE re_deals (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    reference_number TEXT NOT NULL,
    deal_type TEXT NOT NULL CHECK (deal_type IN ('sale', 'lease')),
    unit_id BIGINT NOT NULL REFERENCES re_units (id) ON DELETE CASCADE,
    customer_id BIGINT REFERENCES customers (id) ON DELETE SET NULL,
    agent_id BIGINT REFERENCES users (id) ON DELETE SET NULL,
    value_minor BIGINT NOT NULL CHECK (value_minor >= 0),
    currency TEXT NOT NULL,
    expected_close_date TEXT,
    notes TEXT,
    column_id BIGINT NOT NULL REFERENCES re_deal_columns (id),
    position BIGINT NOT NULL DEFAULT 0,
    status TEXT NOT NULL DEFAULT 'Open' CHECK (status IN ('Open', 'Won', 'Lost')),
    lost_reason TEXT,
    won_at TEXT,
    lease_id BIGINT REFERENCES re_leases (id) ON DELETE SET NULL,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}},
    UNIQUE (business_id, reference_number)
);
CREATE INDEX re_deals_business ON re_deals (business_id, column_id, position);

CREATE TABLE re_deal_commissions (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    deal_id BIGINT NOT NULL UNIQUE REFERENCES re_deals (id) ON DELETE CASCADE,
    agent_id BIGINT REFERENCES users (id) ON DELETE SET NULL,
    -- Hundredths of a percent of the deal value.
    rate_basis BIGINT NOT NULL,
    amount_minor BIGINT NOT NULL,
    currency TEXT NOT NULL,
    created_at TEXT NOT NULL DEFAULT {{now}}
);

CREATE TABLE re_viewings (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    unit_id BIGINT REFERENCES re_units (id) ON DELETE SET NULL,
    lead_id BIGINT REFERENCES re_leads (id) ON DELETE SET NULL,
    customer_id BIGINT REFERENCES customers (id) ON DELETE SET NULL,
    agent_id BIGINT REFERENCES users (id) ON DELETE SET NULL,
    scheduled_date TEXT NOT NULL,
    scheduled_time TEXT,
    duration_minutes BIGINT NOT NULL DEFAULT 30,
    notes TEXT,
    status TEXT NOT NULL DEFAULT 'Scheduled' CHECK (status IN ('Scheduled', 'Completed', 'Cancelled', 'No-Show')),
    feedback TEXT,
    reminded_at TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX re_viewings_business ON re_viewings (business_id, scheduled_date);

CREATE TABLE re_maintenance_requests (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    reference_number TEXT NOT NULL,
    unit_id BIGINT REFERENCES re_units (id) ON DELETE SET NULL,
    tenant_id BIGINT REFERENCES customers (id) ON DELETE SET NULL,
    title TEXT NOT NULL,
    description TEXT,
    category TEXT NOT NULL DEFAULT 'Other',
    priority TEXT NOT NULL DEFAULT 'Medium' CHECK (priority IN ('Low', 'Medium', 'High', 'Urgent')),
    assigned_to_id BIGINT REFERENCES users (id) ON DELETE SET NULL,
    status TEXT NOT NULL DEFAULT 'Open' CHECK (status IN ('Open', 'In Progress', 'Resolved', 'Closed')),
    resolution_notes TEXT,
    resolved_at TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}},
    UNIQUE (business_id, reference_number)
);
CREATE INDEX re_maintenance_business ON re_maintenance_requests (business_id, status);
