-- The wholesale marketplace: a seller's vendor profile (live when active),
-- its listings with base price, minimum order quantity and bulk tiers, and
-- the wholesale orders a buyer places with one vendor each, delivered by a
-- rider of the vendor. Money in cents, tier discounts in hundredths of a
-- percent (price_tiers is a JSON list of {minQty, discountBasis}),
-- quantities in whole units. Orders are numbered per vendor without gaps.
-- A listing's stock leaves when an order is placed and comes back once when
-- it is cancelled (stock_returned).

CREATE TABLE vendor_profiles (
    business_id BIGINT PRIMARY KEY REFERENCES businesses (id) ON DELETE CASCADE,
    business_description TEXT,
    vendor_category TEXT,
    website TEXT,
    phone TEXT,
    address TEXT,
    registration_number TEXT NOT NULL,
    tax_id TEXT NOT NULL,
    owner_national_id TEXT NOT NULL,
    meta TEXT NOT NULL DEFAULT '{}',
    status TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'suspended')),
    suspension_reason TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);

CREATE TABLE vendor_listings (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    product_name TEXT NOT NULL,
    description TEXT,
    image_url TEXT,
    category TEXT,
    base_price_minor BIGINT NOT NULL CHECK (base_price_minor > 0),
    unit TEXT NOT NULL DEFAULT 'piece',
    moq BIGINT NOT NULL DEFAULT 1 CHECK (moq >= 1),
    price_tiers TEXT NOT NULL DEFAULT '[]',
    meta TEXT NOT NULL DEFAULT '{}',
    is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
    stock BIGINT NOT NULL DEFAULT 0 CHECK (stock >= 0),
    delivery_charge_minor BIGINT CHECK (delivery_charge_minor IS NULL OR delivery_charge_minor >= 0),
    delivery_payment_methods TEXT CHECK (delivery_payment_methods IS NULL OR delivery_payment_methods IN ('cod', 'bank', 'both')),
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX vendor_listings_business ON vendor_listings (business_id, id);
CREATE INDEX vendor_listings_active ON vendor_listings (is_active, business_id);

CREATE TABLE wholesale_orders (
    id {{id}},
    buyer_business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    vendor_business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    order_seq BIGINT NOT NULL,
    order_number TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'pending'
        CHECK (status IN ('pending', 'confirmed', 'shipped', 'out_for_delivery', 'delivered', 'cancelled')),
    subtotal_minor BIGINT NOT NULL,
    delivery_charge_minor BIGINT NOT NULL DEFAULT 0,
    total_minor BIGINT NOT NULL,
    notes TEXT,
    contact_name TEXT,
    contact_phone TEXT,
    delivery_address TEXT,
    assigned_user_id BIGINT REFERENCES users (id) ON DELETE SET NULL,
    proof_image_key TEXT,
    payment_proof_key TEXT,
    payment_method TEXT CHECK (payment_method IS NULL OR payment_method IN ('cod', 'bank_transfer')),
    payment_note TEXT,
    checkout_key TEXT,
    stock_returned INTEGER NOT NULL DEFAULT 0 CHECK (stock_returned IN (0, 1)),
    created_by BIGINT REFERENCES users (id) ON DELETE SET NULL,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}},
    UNIQUE (vendor_business_id, order_seq)
);
CREATE INDEX wholesale_orders_vendor ON wholesale_orders (vendor_business_id, status, id);
CREATE INDEX wholesale_orders_buyer ON wholesale_orders (buyer_business_id, status, id);
CREATE INDEX wholesale_orders_rider ON wholesale_orders (assigned_user_id, status);
CREATE UNIQUE INDEX wholesale_orders_checkout ON wholesale_orders (buyer_business_id, checkout_key, vendor_business_id);

CREATE TABLE wholesale_order_lines (
    id {{id}},
    order_id BIGINT NOT NULL REFERENCES wholesale_orders (id) ON DELETE CASCADE,
    position BIGINT NOT NULL,
    listing_id BIGINT REFERENCES vendor_listings (id) ON DELETE SET NULL,
    product_name TEXT NOT NULL,
    unit TEXT NOT NULL,
    qty BIGINT NOT NULL CHECK (qty > 0),
    unit_price_minor BIGINT NOT NULL,
    discount_basis BIGINT NOT NULL DEFAULT 0,
    subtotal_minor BIGINT NOT NULL
);
CREATE INDEX wholesale_order_lines_order ON wholesale_order_lines (order_id, position);

CREATE TABLE wholesale_order_counters (
    vendor_business_id BIGINT PRIMARY KEY REFERENCES businesses (id) ON DELETE CASCADE,
    last_number BIGINT NOT NULL
);
