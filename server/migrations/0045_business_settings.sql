-- The business settings beside the businesses row: the owner's and legal
-- identifiers, the default tax rate in hundredths of a percent, the time
-- zone, opening hours and the terms printed under every invoice, and the
-- marks that a first invoice or HRMS financial record was written (they lock
-- the currency and stay set). A business without a row has the defaults.

CREATE TABLE business_settings (
    business_id BIGINT PRIMARY KEY REFERENCES businesses (id) ON DELETE CASCADE,
    owner_name TEXT,
    registration_number TEXT,
    tax_id TEXT,
    national_id TEXT,
    tax_rate_basis BIGINT NOT NULL DEFAULT 0 CHECK (tax_rate_basis BETWEEN 0 AND 10000),
    timezone TEXT NOT NULL DEFAULT 'UTC',
    opening_time TEXT,
    closing_time TEXT,
    invoice_terms TEXT,
    invoice_activity INTEGER NOT NULL DEFAULT 0 CHECK (invoice_activity IN (0, 1)),
    hrms_activity INTEGER NOT NULL DEFAULT 0 CHECK (hrms_activity IN (0, 1)),
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
