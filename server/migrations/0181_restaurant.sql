-- The restaurant desk of a business: its dining tables, its menu, and the
-- table orders the kitchen follows (their lines keep the name and price the
-- menu had when the order was taken). Money in cents, tax in hundredths of
-- a percent. Orders are numbered per business without gaps from
-- restaurant_order_counters.

CREATE TABLE restaurant_tables (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    table_number BIGINT NOT NULL CHECK (table_number > 0),
    capacity BIGINT NOT NULL CHECK (capacity > 0),
    status TEXT NOT NULL DEFAULT 'available' CHECK (status IN ('available', 'occupied', 'reserved')),
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}},
    UNIQUE (business_id, table_number)
);

CREATE TABLE restaurant_menu_items (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    description TEXT,
    category TEXT CHECK (category IS NULL OR category IN ('Appetizer', 'Main Course', 'Dessert', 'Beverage')),
    price_minor BIGINT NOT NULL CHECK (price_minor >= 0),
    is_available INTEGER NOT NULL DEFAULT 1 CHECK (is_available IN (0, 1)),
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE UNIQUE INDEX restaurant_menu_items_name ON restaurant_menu_items (business_id, lower(name));
CREATE INDEX restaurant_menu_items_category ON restaurant_menu_items (business_id, category);

CREATE TABLE restaurant_orders (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    order_seq BIGINT NOT NULL,
    order_number TEXT NOT NULL,
    table_id BIGINT REFERENCES restaurant_tables (id) ON DELETE SET NULL,
    notes TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL DEFAULT 'Pending'
        CHECK (status IN ('Pending', 'Preparing', 'Ready', 'Served', 'Cancelled')),
    subtotal_minor BIGINT NOT NULL,
    tax_basis BIGINT NOT NULL DEFAULT 0,
    tax_minor BIGINT NOT NULL DEFAULT 0,
    total_minor BIGINT NOT NULL,
    created_by BIGINT REFERENCES users (id) ON DELETE SET NULL,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}},
    UNIQUE (business_id, order_seq)
);
CREATE INDEX restaurant_orders_status ON restaurant_orders (business_id, status, id);
CREATE INDEX restaurant_orders_table ON restaurant_orders (table_id);

CREATE TABLE restaurant_order_lines (
    id {{id}},
    order_id BIGINT NOT NULL REFERENCES restaurant_orders (id) ON DELETE CASCADE,
    position BIGINT NOT NULL,
    menu_item_id BIGINT REFERENCES restaurant_menu_items (id) ON DELETE SET NULL,
    name TEXT NOT NULL,
    quantity BIGINT NOT NULL CHECK (quantity > 0),
    price_minor BIGINT NOT NULL CHECK (price_minor >= 0),
    line_total_minor BIGINT NOT NULL
);
CREATE INDEX restaurant_order_lines_order ON restaurant_order_lines (order_id, position);

-- The last order number given out per business.
CREATE TABLE restaurant_order_counters (
    business_id BIGINT PRIMARY KEY REFERENCES businesses (id) ON DELETE CASCADE,
    last_number BIGINT NOT NULL
);
