-- The reference lists of the catalogue, kept per business (shared by all its
-- branches): the category tree, suppliers, manufacturers and their device
-- models, taxes, miscellaneous charges, device conditions and the payment
-- accounts shown to customers. Money is in minor units (cents), percentages
-- in hundredths of a percent (7.5 % = 750), both BIGINT. Markers as in
-- server/core/data/migrate.hpp.

-- A tree of any depth: parent_id is null for a root. Deleting a category
-- leaves its children as roots. Sibling names are kept distinct by the
-- service (case-insensitive), not by an index, so unparenting never fails.
CREATE TABLE categories (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    parent_id BIGINT REFERENCES categories (id) ON DELETE SET NULL,
    name TEXT NOT NULL,
    description TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX categories_business_parent ON categories (business_id, parent_id);
CREATE INDEX categories_business_name ON categories (business_id, lower(name));

CREATE TABLE suppliers (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    email TEXT,
    phone TEXT,
    address TEXT,
    notes TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE UNIQUE INDEX suppliers_business_name ON suppliers (business_id, lower(name));

CREATE TABLE manufacturers (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    phone TEXT,
    email TEXT,
    address TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE UNIQUE INDEX manufacturers_business_name ON manufacturers (business_id, lower(name));

-- Device models of a manufacturer; they go with it.
CREATE TABLE manufacturer_devices (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    manufacturer_id BIGINT NOT NULL REFERENCES manufacturers (id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    model TEXT,
    device_type TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX manufacturer_devices_manufacturer ON manufacturer_devices (manufacturer_id, lower(name));
CREATE INDEX manufacturer_devices_business ON manufacturer_devices (business_id);

CREATE TABLE taxes (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    -- Hundredths of a percent, 0..10000.
    percentage_bp BIGINT NOT NULL CHECK (percentage_bp BETWEEN 0 AND 10000),
    is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX taxes_business ON taxes (business_id, id);

CREATE TABLE misc_charges (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    type TEXT NOT NULL DEFAULT 'fixed' CHECK (type IN ('fixed', 'percentage')),
    -- The amount × 100: cents for a fixed charge, hundredths of a percent
    -- (0..10000) for a percentage charge.
    amount_minor BIGINT NOT NULL DEFAULT 0 CHECK (amount_minor >= 0),
    is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
    description TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX misc_charges_business ON misc_charges (business_id, is_active, id);

CREATE TABLE device_conditions (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    description TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE UNIQUE INDEX device_conditions_business_name ON device_conditions (business_id, lower(name));

CREATE TABLE payment_accounts (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    type TEXT NOT NULL CHECK (type IN ('bank', 'wallet')),
    bank_name TEXT NOT NULL,
    account_title TEXT NOT NULL,
    account_number TEXT NOT NULL,
    iban TEXT,
    is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX payment_accounts_business ON payment_accounts (business_id, id);
