-- Trade in medicines between businesses: the connections a pharmacy and a
-- factory agree on, the factory's medicines with their production batches,
-- and the supply orders a pharmacy places with a connected factory (their
-- lines keep the name and price the medicine had when ordered). Money in
-- cents, quantities in whole units. Orders are numbered per factory without
-- gaps from supply_order_counters.

CREATE TABLE business_connections (
    id {{id}},
    pharmacy_business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    factory_business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    requested_by_business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    status TEXT NOT NULL DEFAULT 'PENDING' CHECK (status IN ('PENDING', 'APPROVED', 'REJECTED')),
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}},
    CHECK (pharmacy_business_id <> factory_business_id),
    UNIQUE (pharmacy_business_id, factory_business_id)
);
CREATE INDEX business_connections_factory ON business_connections (factory_business_id, status);

CREATE TABLE factory_medicines (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    composition TEXT,
    manufacturer TEXT,
    price_minor BIGINT NOT NULL CHECK (price_minor >= 0),
    stock BIGINT NOT NULL DEFAULT 0 CHECK (stock >= 0),
    low_stock_threshold BIGINT CHECK (low_stock_threshold IS NULL OR low_stock_threshold >= 0),
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX factory_medicines_business ON factory_medicines (business_id, name);

CREATE TABLE medicine_batches (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    medicine_id BIGINT NOT NULL REFERENCES factory_medicines (id) ON DELETE CASCADE,
    batch_number TEXT NOT NULL,
    manufacturing_date TEXT NOT NULL,
    expiry_date TEXT NOT NULL,
    quantity BIGINT NOT NULL CHECK (quantity > 0),
    remaining_qty BIGINT NOT NULL CHECK (remaining_qty >= 0),
    created_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX medicine_batches_medicine ON medicine_batches (medicine_id, expiry_date);

CREATE TABLE supply_orders (
    id {{id}},
    pharmacy_business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    factory_business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    order_seq BIGINT NOT NULL,
    order_number TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'PENDING'
        CHECK (status IN ('PENDING', 'APPROVED', 'REJECTED', 'DISPATCHED', 'DELIVERED')),
    notes TEXT,
    total_minor BIGINT NOT NULL,
    created_by BIGINT REFERENCES users (id) ON DELETE SET NULL,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}},
    UNIQUE (factory_business_id, order_seq)
);
CREATE INDEX supply_orders_factory ON supply_orders (factory_business_id, status, id);
CREATE INDEX supply_orders_pharmacy ON supply_orders (pharmacy_business_id, status, id);

CREATE TABLE supply_order_lines (
    id {{id}},
    order_id BIGINT NOT NULL REFERENCES supply_orders (id) ON DELETE CASCADE,
    position BIGINT NOT NULL,
    medicine_id BIGINT REFERENCES factory_medicines (id) ON DELETE SET NULL,
    medicine_name TEXT NOT NULL,
    quantity BIGINT NOT NULL CHECK (quantity > 0),
    price_minor BIGINT NOT NULL CHECK (price_minor >= 0),
    subtotal_minor BIGINT NOT NULL
);
CREATE INDEX supply_order_lines_order ON supply_order_lines (order_id, position);

CREATE TABLE supply_order_counters (
    factory_business_id BIGINT PRIMARY KEY REFERENCES businesses (id) ON DELETE CASCADE,
    last_number BIGINT NOT NULL
);
