-- The real-estate desk: the property option lists, properties and their
-- units, leases (at most one active lease a unit, enforced by a partial
-- unique index), rent invoices (one per lease and period start, so any
-- number of generation runs write each period once), signature requests
-- (the signing token stored only as its digest) and the printed rent
-- invoice's template. Reference numbers come from re_counters. Money in
-- minor units.

CREATE TABLE re_counters (
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    kind TEXT NOT NULL,
    last_number BIGINT NOT NULL,
    PRIMARY KEY (business_id, kind)
);

CREATE TABLE re_property_options (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    list_type TEXT NOT NULL CHECK (list_type IN ('property_type', 'purpose', 'furnishing')),
    name TEXT NOT NULL,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE UNIQUE INDEX re_property_options_name ON re_property_options (business_id, list_type, lower(name));

CREATE TABLE re_properties (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    reference_number TEXT NOT NULL,
    title TEXT NOT NULL,
    property_type TEXT,
    is_multi_unit INTEGER NOT NULL DEFAULT 0 CHECK (is_multi_unit IN (0, 1)),
    address_line1 TEXT NOT NULL,
    address_line2 TEXT,
    city TEXT NOT NULL,
    state TEXT,
    country TEXT NOT NULL,
    postal_code TEXT,
    description TEXT,
    amenities TEXT NOT NULL DEFAULT '[]',
    year_built BIGINT,
    owner_id BIGINT REFERENCES customers (id) ON DELETE SET NULL,
    status TEXT NOT NULL DEFAULT 'Active' CHECK (status IN ('Active', 'Archived')),
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}},
    UNIQUE (business_id, reference_number)
);
CREATE INDEX re_properties_business ON re_properties (business_id, id);

CREATE TABLE re_units (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    property_id BIGINT NOT NULL REFERENCES re_properties (id) ON DELETE CASCADE,
    unit_number TEXT,
    purpose TEXT,
    list_price_minor BIGINT NOT NULL DEFAULT 0 CHECK (list_price_minor >= 0),
    currency TEXT,
    bedrooms BIGINT NOT NULL DEFAULT 0,
    -- Bathrooms in halves, area in hundredths of a square foot.
    bathrooms_halves BIGINT NOT NULL DEFAULT 0,
    area_hundredths BIGINT NOT NULL DEFAULT 0,
    furnishing TEXT,
    status TEXT NOT NULL DEFAULT 'Available' CHECK (status IN ('Available', 'Leased', 'Reserved', 'Sold')),
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX re_units_property ON re_units (property_id);
CREATE INDEX re_units_business ON re_units (business_id);

CREATE TABLE re_leases (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    reference_number TEXT NOT NULL,
    unit_id BIGINT NOT NULL REFERENCES re_units (id) ON DELETE CASCADE,
    tenant_id BIGINT REFERENCES customers (id) ON DELETE SET NULL,
    agent_id BIGINT REFERENCES users (id) ON DELETE SET NULL,
    start_date TEXT NOT NULL,
    end_date TEXT NOT NULL,
    rent_minor BIGINT NOT NULL CHECK (rent_minor > 0),
    currency TEXT NOT NULL,
    billing_cycle TEXT NOT NULL CHECK (billing_cycle IN ('Monthly', 'Quarterly', 'Annually')),
    due_day BIGINT NOT NULL CHECK (due_day BETWEEN 1 AND 28),
    deposit_minor BIGINT,
    notes TEXT,
    status TEXT NOT NULL DEFAULT 'Active' CHECK (status IN ('Active', 'Expired', 'Terminated', 'Renewed')),
    renewal_of_lease_id BIGINT REFERENCES re_leases (id) ON DELETE SET NULL,
    -- Rent stops after this day: the end date, or the day of termination.
    billed_until TEXT NOT NULL,
    termination_reason TEXT,
    terminated_at TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}},
    UNIQUE (business_id, reference_number)
);
CREATE UNIQUE INDEX re_leases_one_active ON re_leases (unit_id) WHERE status = 'Active';
CREATE INDEX re_leases_business ON re_leases (business_id, status);

CREATE TABLE re_rent_invoices (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    invoice_number TEXT NOT NULL,
    lease_id BIGINT NOT NULL REFERENCES re_leases (id) ON DELETE CASCADE,
    period_start TEXT NOT NULL,
    period_end TEXT NOT NULL,
    due_date TEXT NOT NULL,
    amount_minor BIGINT NOT NULL CHECK (amount_minor > 0),
    paid_minor BIGINT NOT NULL DEFAULT 0 CHECK (paid_minor >= 0 AND paid_minor <= amount_minor),
    currency TEXT,
    status TEXT NOT NULL DEFAULT 'Pending' CHECK (status IN ('Pending', 'Paid', 'Overdue', 'Cancelled')),
    paid_at TEXT,
    payment_method TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}},
    UNIQUE (lease_id, period_start),
    UNIQUE (business_id, invoice_number)
);
CREATE INDEX re_rent_invoices_business ON re_rent_invoices (business_id, due_date);

CREATE TABLE re_signature_requests (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    lease_id BIGINT NOT NULL REFERENCES re_leases (id) ON DELETE CASCADE,
    signer_name TEXT NOT NULL,
    signer_email TEXT,
    signer_role TEXT NOT NULL CHECK (signer_role IN ('tenant', 'landlord', 'agent')),
    channel TEXT NOT NULL CHECK (channel IN ('remote', 'in_person')),
    token_digest TEXT UNIQUE,
    expires_at TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'Pending' CHECK (status IN ('Pending', 'Signed')),
    typed_name TEXT,
    signature_image TEXT,
    signed_at TEXT,
    signer_address TEXT,
    -- SHA-256 (hex) of the lease text as it was signed.
    lease_digest TEXT,
    created_by BIGINT REFERENCES users (id) ON DELETE SET NULL,
    created_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX re_signature_requests_lease ON re_signature_requests (lease_id);

CREATE TABLE re_rent_invoice_templates (
    business_id BIGINT PRIMARY KEY REFERENCES businesses (id) ON DELETE CASCADE,
    config TEXT NOT NULL,
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
