-- Sign-up, sign-in and the user's own profile: the business types and
-- categories offered at sign-up (seeded with the standard list), the extra
-- types a business chose, referral codes, profile and employee fields of
-- users, push tokens, and the failed sign-ins that the rate limit counts.
-- Markers as in server/core/data/migrate.hpp.

CREATE TABLE business_categories (
    id {{id}},
    name TEXT NOT NULL UNIQUE,
    sort_order INTEGER NOT NULL DEFAULT 0,
    is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);

CREATE TABLE business_types (
    id {{id}},
    name TEXT NOT NULL UNIQUE,
    -- The module the business opens on: "pos", "restaurant", "medical", ...
    primary_dashboard TEXT NOT NULL,
    category_id BIGINT REFERENCES business_categories (id) ON DELETE SET NULL,
    sort_order INTEGER NOT NULL DEFAULT 0,
    is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);

INSERT INTO business_categories (name, sort_order) VALUES ('Retail & Trade', 1);
INSERT INTO business_categories (name, sort_order) VALUES ('Food & Hospitality', 2);
INSERT INTO business_categories (name, sort_order) VALUES ('Healthcare', 3);
INSERT INTO business_categories (name, sort_order) VALUES ('Entertainment', 4);
INSERT INTO business_categories (name, sort_order) VALUES ('Property', 5);
INSERT INTO business_categories (name, sort_order) VALUES ('Professional Services', 6);

INSERT INTO business_types (name, primary_dashboard, category_id, sort_order)
    SELECT 'Retail Shop', 'pos', id, 1 FROM business_categories WHERE name = 'Retail & Trade';
INSERT INTO business_types (name, primary_dashboard, category_id, sort_order)
    SELECT 'Restaurant', 'restaurant', id, 2 FROM business_categories WHERE name = 'Food & Hospitality';
INSERT INTO business_types (name, primary_dashboard, category_id, sort_order)
    SELECT 'Mobile Repair', 'pos', id, 3 FROM business_categories WHERE name = 'Retail & Trade';
INSERT INTO business_types (name, primary_dashboard, category_id, sort_order)
    SELECT 'Pharmacy', 'pharmacy', id, 4 FROM business_categories WHERE name = 'Healthcare';
INSERT INTO business_types (name, primary_dashboard, category_id, sort_order)
    SELECT 'Medicine Factory', 'factory', id, 5 FROM business_categories WHERE name = 'Healthcare';
INSERT INTO business_types (name, primary_dashboard, category_id, sort_order)
    SELECT 'Medical Clinic', 'medical', id, 6 FROM business_categories WHERE name = 'Healthcare';
INSERT INTO business_types (name, primary_dashboard, category_id, sort_order)
    SELECT 'Snooker Club', 'snooker', id, 7 FROM business_categories WHERE name = 'Entertainment';
INSERT INTO business_types (name, primary_dashboard, category_id, sort_order)
    SELECT 'Gaming Arcade', 'arcade', id, 8 FROM business_categories WHERE name = 'Entertainment';
INSERT INTO business_types (name, primary_dashboard, category_id, sort_order)
    SELECT 'Real Estate', 'real_estate', id, 9 FROM business_categories WHERE name = 'Property';
INSERT INTO business_types (name, primary_dashboard, category_id, sort_order)
    SELECT 'Wholesale Vendor', 'vendor', id, 10 FROM business_categories WHERE name = 'Retail & Trade';
INSERT INTO business_types (name, primary_dashboard, category_id, sort_order)
    SELECT 'Service Company', 'finance', id, 11 FROM business_categories WHERE name = 'Professional Services';
INSERT INTO business_types (name, primary_dashboard, category_id, sort_order)
    SELECT 'HR & Payroll', 'hrms', id, 12 FROM business_categories WHERE name = 'Professional Services';
INSERT INTO business_types (name, primary_dashboard, category_id, sort_order)
    SELECT 'Lead Management', 'leads', id, 13 FROM business_categories WHERE name = 'Professional Services';

-- The add-on types a business picked at sign-up beside its primary one.
CREATE TABLE business_type_links (
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    business_type_id BIGINT NOT NULL REFERENCES business_types (id) ON DELETE CASCADE,
    position INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (business_id, business_type_id)
);

-- Referrals: each business's own code (made on first use) and the business
-- whose code it signed up with.
ALTER TABLE businesses ADD COLUMN referral_code TEXT;
ALTER TABLE businesses ADD COLUMN referred_by_business_id BIGINT REFERENCES businesses (id) ON DELETE SET NULL;
CREATE UNIQUE INDEX businesses_referral_code ON businesses (referral_code);
CREATE INDEX businesses_referred_by ON businesses (referred_by_business_id);

-- Profile fields; the employee fields stay empty for owners and operators.
-- users.avatar holds the storage key of the profile photo.
ALTER TABLE users ADD COLUMN address TEXT;
ALTER TABLE users ADD COLUMN bio TEXT;
ALTER TABLE users ADD COLUMN emergency_contact TEXT;
ALTER TABLE users ADD COLUMN designation TEXT;
ALTER TABLE users ADD COLUMN department_name TEXT;
ALTER TABLE users ADD COLUMN employee_code TEXT;
ALTER TABLE users ADD COLUMN reports_to_id BIGINT REFERENCES users (id) ON DELETE SET NULL;
ALTER TABLE users ADD COLUMN shift_start_time TEXT;
ALTER TABLE users ADD COLUMN shift_end_time TEXT;

CREATE INDEX one_time_codes_user_flow_created ON one_time_codes (user_id, flow, created_at);

-- Push tokens of the user's devices; a token belongs to one user at a time.
CREATE TABLE push_tokens (
    id {{id}},
    user_id BIGINT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    token TEXT NOT NULL UNIQUE,
    created_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX push_tokens_user ON push_tokens (user_id);

-- Failed sign-ins, counted per e-mail and per remote address over a window,
-- so the limit holds across every worker on the database.
CREATE TABLE login_failures (
    id {{id}},
    email TEXT NOT NULL,
    remote_address TEXT NOT NULL,
    created_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX login_failures_email ON login_failures (email, created_at);
CREATE INDEX login_failures_address ON login_failures (remote_address, created_at);
CREATE INDEX login_failures_created ON login_failures (created_at);
