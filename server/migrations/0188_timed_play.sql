-- Timed play at a snooker club or an arcade (the desk): the playing places,
-- the billing types, the play sessions and the products consumed in them.
-- Money in cents, quantities in thousandths, played time in thousandths of a
-- minute, percentages in hundredths of a percent.

CREATE TABLE play_places (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    branch_id BIGINT REFERENCES branches (id) ON DELETE CASCADE,
    desk TEXT NOT NULL CHECK (desk IN ('snooker', 'arcade')),
    name TEXT NOT NULL,
    table_number BIGINT,
    status TEXT NOT NULL DEFAULT 'Available' CHECK (status IN ('Available', 'Occupied', 'Maintenance')),
    notes TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX play_places_desk ON play_places (business_id, desk, branch_id);

CREATE TABLE play_session_types (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    desk TEXT NOT NULL CHECK (desk IN ('snooker', 'arcade')),
    name TEXT NOT NULL,
    billing_method TEXT NOT NULL CHECK (billing_method IN ('per_hour', 'per_minute', 'per_game')),
    rate_minor BIGINT NOT NULL CHECK (rate_minor >= 0),
    description TEXT,
    is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX play_session_types_desk ON play_session_types (business_id, desk);

-- A session keeps the names and the rate it started with, so a later change
-- or deletion of its place or type does not change its bill.
CREATE TABLE play_sessions (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    branch_id BIGINT REFERENCES branches (id) ON DELETE CASCADE,
    desk TEXT NOT NULL CHECK (desk IN ('snooker', 'arcade')),
    place_id BIGINT REFERENCES play_places (id) ON DELETE SET NULL,
    place_name TEXT NOT NULL,
    place_number BIGINT,
    session_type_id BIGINT REFERENCES play_session_types (id) ON DELETE SET NULL,
    type_name TEXT,
    billing_method TEXT CHECK (billing_method IS NULL OR billing_method IN ('per_hour', 'per_minute', 'per_game')),
    rate_minor BIGINT NOT NULL DEFAULT 0,
    player1_id BIGINT REFERENCES customers (id) ON DELETE SET NULL,
    player1_name TEXT,
    player2_id BIGINT REFERENCES customers (id) ON DELETE SET NULL,
    player2_name TEXT,
    customer_name TEXT,
    notes TEXT,
    status TEXT NOT NULL DEFAULT 'Active' CHECK (status IN ('Active', 'Completed', 'Paid')),
    start_time TEXT NOT NULL,
    end_time TEXT,
    duration_milli BIGINT NOT NULL DEFAULT 0,
    fee_minor BIGINT NOT NULL DEFAULT 0,
    items_minor BIGINT NOT NULL DEFAULT 0,
    tax_minor BIGINT NOT NULL DEFAULT 0,
    total_minor BIGINT NOT NULL DEFAULT 0,
    winner TEXT CHECK (winner IS NULL OR winner IN ('player1', 'player2')),
    player1_paid INTEGER NOT NULL DEFAULT 0 CHECK (player1_paid IN (0, 1)),
    player2_paid INTEGER NOT NULL DEFAULT 0 CHECK (player2_paid IN (0, 1)),
    payment_method TEXT,
    order_id BIGINT REFERENCES orders (id) ON DELETE SET NULL,
    paid_at TEXT,
    created_by BIGINT REFERENCES users (id) ON DELETE SET NULL,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX play_sessions_desk ON play_sessions (business_id, desk, branch_id, start_time);
-- A place runs one session at a time.
CREATE UNIQUE INDEX play_sessions_one_active ON play_sessions (place_id) WHERE status = 'Active';

-- What each snooker player paid (the arcade's single payment is its order).
CREATE TABLE play_session_payments (
    id {{id}},
    session_id BIGINT NOT NULL REFERENCES play_sessions (id) ON DELETE CASCADE,
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    side TEXT NOT NULL CHECK (side IN ('player1', 'player2')),
    method TEXT NOT NULL,
    amount_minor BIGINT NOT NULL,
    received_by BIGINT REFERENCES users (id) ON DELETE SET NULL,
    paid_at TEXT NOT NULL,
    UNIQUE (session_id, side)
);

CREATE TABLE play_session_items (
    id {{id}},
    session_id BIGINT NOT NULL REFERENCES play_sessions (id) ON DELETE CASCADE,
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    product_id BIGINT REFERENCES products (id) ON DELETE SET NULL,
    product_name TEXT NOT NULL,
    player_side TEXT CHECK (player_side IS NULL OR player_side IN ('player1', 'player2')),
    quantity_milli BIGINT NOT NULL CHECK (quantity_milli > 0),
    unit_price_minor BIGINT NOT NULL CHECK (unit_price_minor >= 0),
    total_minor BIGINT NOT NULL,
    tax_name TEXT,
    tax_basis BIGINT,
    tax_excluded INTEGER NOT NULL DEFAULT 0 CHECK (tax_excluded IN (0, 1)),
    tax_minor BIGINT NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX play_session_items_session ON play_session_items (session_id, id);
