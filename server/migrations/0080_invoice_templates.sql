-- The document appearance of a business: one JSON object per business,
-- validated by the service before it is stored.

CREATE TABLE invoice_templates (
    id {{id}},
    business_id BIGINT NOT NULL UNIQUE REFERENCES businesses (id) ON DELETE CASCADE,
    config TEXT NOT NULL DEFAULT '{}',
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
