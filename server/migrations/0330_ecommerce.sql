-- Online store links: one connection per business and platform with its
-- credentials sealed (never sent to a client), where pulled orders go, and
-- the cursors of the last sync; the store orders already booked, one row per
-- (business, platform, store order id), claimed before the booking is
-- written so that concurrent syncs book an order once; the catalogue
-- products pushed to each store with their ids there; and the pending
-- platform sign-ins, kept as a hash of their one-time state.

CREATE TABLE ecommerce_connections (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    platform TEXT NOT NULL,
    store_url TEXT,
    credentials_sealed TEXT NOT NULL,
    sync_target TEXT,
    project_id BIGINT REFERENCES projects (id) ON DELETE SET NULL,
    order_cursor TEXT,
    product_cursor TEXT,
    last_sync_at TEXT,
    last_sync_error TEXT,
    connected_by BIGINT REFERENCES users (id) ON DELETE SET NULL,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE UNIQUE INDEX ecommerce_connections_platform ON ecommerce_connections (business_id, platform);

CREATE TABLE ecommerce_orders (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    platform TEXT NOT NULL,
    store_order_id TEXT NOT NULL,
    store_order_number TEXT,
    order_id BIGINT REFERENCES orders (id) ON DELETE SET NULL,
    project_income_id BIGINT REFERENCES project_incomes (id) ON DELETE SET NULL,
    booked_at TEXT NOT NULL
);
CREATE UNIQUE INDEX ecommerce_orders_store ON ecommerce_orders (business_id, platform, store_order_id);

CREATE TABLE ecommerce_products (
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    platform TEXT NOT NULL,
    product_id BIGINT NOT NULL REFERENCES products (id) ON DELETE CASCADE,
    remote_id TEXT NOT NULL,
    remote_stock_id TEXT,
    pushed_at TEXT NOT NULL,
    PRIMARY KEY (business_id, platform, product_id)
);
CREATE INDEX ecommerce_products_remote ON ecommerce_products (business_id, platform, remote_id);

CREATE TABLE ecommerce_sign_ins (
    state_hash TEXT PRIMARY KEY,
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    user_id BIGINT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    platform TEXT NOT NULL,
    shop TEXT NOT NULL,
    return_to TEXT NOT NULL,
    expires_at TEXT NOT NULL
);
