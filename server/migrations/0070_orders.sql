-- Sales orders of the POS terminal: the order with its stored totals, its
-- lines, the payments taken for it, its refund, the per-business invoice
-- counter and the idempotency keys of checkouts. Money in minor units
-- (BIGINT cents), quantities in thousandths, tax rates in hundredths of a
-- percent.

CREATE TABLE orders (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    branch_id BIGINT REFERENCES branches (id) ON DELETE SET NULL,
    invoice_seq BIGINT NOT NULL,
    order_number TEXT NOT NULL,
    customer_id BIGINT REFERENCES customers (id) ON DELETE SET NULL,
    created_by BIGINT REFERENCES users (id) ON DELETE SET NULL,
    status TEXT NOT NULL CHECK (status IN ('Completed', 'Paid', 'Partially Paid', 'Pending', 'Refunded', 'Cancelled')),
    payment_method TEXT NOT NULL,
    currency TEXT,
    subtotal_minor BIGINT NOT NULL,
    -- Excluded (added) tax; included tax is informational.
    tax_minor BIGINT NOT NULL,
    included_tax_minor BIGINT NOT NULL DEFAULT 0,
    charges_minor BIGINT NOT NULL DEFAULT 0,
    -- A total set by the cashier minus the computed one (0 without override).
    adjustment_minor BIGINT NOT NULL DEFAULT 0,
    total_minor BIGINT NOT NULL,
    amount_paid_minor BIGINT NOT NULL,
    balance_due_minor BIGINT NOT NULL,
    amount_received_minor BIGINT,
    change_minor BIGINT NOT NULL DEFAULT 0,
    refunded_minor BIGINT NOT NULL DEFAULT 0,
    taxes_json TEXT NOT NULL DEFAULT '[]',
    misc_charges_json TEXT NOT NULL DEFAULT '[]',
    placed_at TEXT NOT NULL,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}},
    UNIQUE (business_id, invoice_seq)
);
CREATE INDEX orders_business_branch_placed ON orders (business_id, branch_id, placed_at);
CREATE INDEX orders_business_status ON orders (business_id, status);
CREATE INDEX orders_customer ON orders (customer_id) WHERE customer_id IS NOT NULL;

CREATE TABLE order_items (
    id {{id}},
    order_id BIGINT NOT NULL REFERENCES orders (id) ON DELETE CASCADE,
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    product_id BIGINT REFERENCES products (id) ON DELETE SET NULL,
    product_name TEXT NOT NULL,
    sku TEXT,
    barcode TEXT,
    quantity_milli BIGINT NOT NULL,
    unit_price_minor BIGINT NOT NULL,
    line_total_minor BIGINT NOT NULL,
    tax_name TEXT,
    tax_basis BIGINT,
    tax_excluded INTEGER NOT NULL DEFAULT 0 CHECK (tax_excluded IN (0, 1)),
    warranty_days BIGINT,
    position BIGINT NOT NULL
);
CREATE INDEX order_items_order ON order_items (order_id, position);
CREATE INDEX order_items_product ON order_items (product_id);

-- kind 'sale': taken at checkout; 'collection': a later balance payment.
CREATE TABLE order_payments (
    id {{id}},
    order_id BIGINT NOT NULL REFERENCES orders (id) ON DELETE CASCADE,
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    branch_id BIGINT REFERENCES branches (id) ON DELETE SET NULL,
    kind TEXT NOT NULL CHECK (kind IN ('sale', 'collection')),
    method TEXT NOT NULL,
    amount_minor BIGINT NOT NULL,
    received_by BIGINT REFERENCES users (id) ON DELETE SET NULL,
    paid_at TEXT NOT NULL
);
CREATE INDEX order_payments_order ON order_payments (order_id);
CREATE INDEX order_payments_business_kind ON order_payments (business_id, kind, paid_at);

-- At most one refund per order.
CREATE TABLE order_refunds (
    id {{id}},
    order_id BIGINT NOT NULL UNIQUE REFERENCES orders (id) ON DELETE CASCADE,
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    branch_id BIGINT REFERENCES branches (id) ON DELETE SET NULL,
    refund_number TEXT NOT NULL,
    amount_minor BIGINT NOT NULL,
    restore_stock INTEGER NOT NULL CHECK (restore_stock IN (0, 1)),
    reason TEXT,
    created_by BIGINT REFERENCES users (id) ON DELETE SET NULL,
    created_at TEXT NOT NULL
);
CREATE INDEX order_refunds_business ON order_refunds (business_id, created_at);

-- The last invoice number of each business, bumped in the checkout's own
-- transaction so numbers are consecutive and never repeat.
CREATE TABLE order_counters (
    business_id BIGINT PRIMARY KEY REFERENCES businesses (id) ON DELETE CASCADE,
    last_number BIGINT NOT NULL DEFAULT 0
);

-- A checkout's idempotency key and the order it created.
CREATE TABLE order_idempotency_keys (
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    idempotency_key TEXT NOT NULL,
    order_id BIGINT REFERENCES orders (id) ON DELETE CASCADE,
    created_at TEXT NOT NULL DEFAULT {{now}},
    PRIMARY KEY (business_id, idempotency_key)
);
