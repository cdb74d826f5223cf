-- The records every sales and catalogue module shares: products (one row
-- per product and branch) and the customer book of a business. Money is
-- stored in minor units (cents, BIGINT), stock in thousandths (BIGINT).
-- Further columns come with the modules that need them.

CREATE TABLE products (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    branch_id BIGINT REFERENCES branches (id) ON DELETE CASCADE,
    product_number TEXT,
    name TEXT NOT NULL,
    sku TEXT,
    barcode TEXT,
    category TEXT,
    category_id BIGINT,
    price_minor BIGINT NOT NULL DEFAULT 0,
    min_selling_price_minor BIGINT NOT NULL DEFAULT 0,
    cost_minor BIGINT NOT NULL DEFAULT 0,
    stock_milli BIGINT NOT NULL DEFAULT 0,
    low_stock_threshold BIGINT NOT NULL DEFAULT 0,
    supplier TEXT,
    supplier_id BIGINT,
    manufacturer TEXT,
    manufacturer_id BIGINT,
    condition TEXT,
    physical_location TEXT,
    description TEXT,
    image_url TEXT,
    tax_id BIGINT,
    is_tax_excluded INTEGER NOT NULL DEFAULT 0 CHECK (is_tax_excluded IN (0, 1)),
    warranty_days BIGINT,
    delivery_charge_minor BIGINT,
    delivery_payment_methods TEXT,
    status TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'pending', 'inactive')),
    -- Industry fields (generic name, expiry date, size...) as a JSON object.
    extra TEXT NOT NULL DEFAULT '{}',
    -- The import batch that created the row, if any.
    import_batch_id BIGINT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX products_business_branch ON products (business_id, branch_id, id);
CREATE INDEX products_business_name ON products (business_id, lower(name));
CREATE INDEX products_business_category ON products (business_id, category_id);
CREATE UNIQUE INDEX products_business_sku ON products (business_id, lower(sku)) WHERE sku IS NOT NULL AND sku <> '';
CREATE UNIQUE INDEX products_business_barcode ON products (business_id, barcode) WHERE barcode IS NOT NULL AND barcode <> '';
CREATE INDEX products_import_batch ON products (import_batch_id) WHERE import_batch_id IS NOT NULL;

CREATE TABLE customers (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    branch_id BIGINT REFERENCES branches (id) ON DELETE SET NULL,
    customer_number TEXT,
    name TEXT NOT NULL,
    phone TEXT,
    email TEXT,
    address TEXT,
    notes TEXT,
    joined_date TEXT,
    last_visit TEXT,
    -- Kept by the service as sales, refunds and tickets are written.
    total_orders BIGINT NOT NULL DEFAULT 0,
    total_spent_minor BIGINT NOT NULL DEFAULT 0,
    total_spent_usd_minor BIGINT NOT NULL DEFAULT 0,
    total_tickets BIGINT NOT NULL DEFAULT 0,
    import_batch_id BIGINT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX customers_business_name ON customers (business_id, lower(name));
CREATE UNIQUE INDEX customers_business_phone ON customers (business_id, phone) WHERE phone IS NOT NULL AND phone <> '';
CREATE UNIQUE INDEX customers_business_email ON customers (business_id, lower(email)) WHERE email IS NOT NULL AND email <> '';
CREATE INDEX customers_import_batch ON customers (import_batch_id) WHERE import_batch_id IS NOT NULL;

-- One row per bulk import (file or sheet sync); the records it created carry
-- its id in import_batch_id, so deleting the batch removes exactly those.
CREATE TABLE import_batches (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    branch_id BIGINT REFERENCES branches (id) ON DELETE SET NULL,
    user_id BIGINT REFERENCES users (id) ON DELETE SET NULL,
    module TEXT NOT NULL,
    filename TEXT,
    row_count BIGINT NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX import_batches_business_module ON import_batches (business_id, module, id);
