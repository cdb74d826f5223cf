-- The core schema: businesses and their branches, users and custom roles,
-- bearer tokens, one-time codes, the activity log and uploads. Written once
-- for SQLite and PostgreSQL; {{id}} and {{now}} are replaced per backend
-- (see server/core/data/migrate.hpp). Flags are INTEGER 0/1; permission-code
-- lists are JSON texts; time stamps are UTC ISO-8601 texts with milliseconds.

CREATE TABLE businesses (
    id {{id}},
    name TEXT NOT NULL,
    email TEXT,
    phone TEXT,
    address TEXT,
    country TEXT,
    currency TEXT NOT NULL DEFAULT 'USD',
    business_type TEXT,
    business_category TEXT,
    primary_dashboard TEXT NOT NULL DEFAULT 'pos',
    -- The codes the business as a whole has enabled; '[]' means every feature.
    permission_codes TEXT NOT NULL DEFAULT '[]',
    logo TEXT,
    status TEXT NOT NULL DEFAULT 'Active',
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);

CREATE TABLE branches (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    address TEXT,
    country TEXT,
    phone TEXT,
    email TEXT,
    is_main INTEGER NOT NULL DEFAULT 0 CHECK (is_main IN (0, 1)),
    status TEXT NOT NULL DEFAULT 'Active',
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX branches_business ON branches (business_id);
-- At most one main branch per business; the code that creates a business
-- creates its main branch in the same transaction.
CREATE UNIQUE INDEX branches_one_main ON branches (business_id) WHERE is_main = 1;

CREATE TABLE custom_roles (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    permission_codes TEXT NOT NULL DEFAULT '[]',
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}},
    UNIQUE (business_id, name)
);

CREATE TABLE users (
    id {{id}},
    -- None for platform operators.
    business_id BIGINT REFERENCES businesses (id) ON DELETE CASCADE,
    branch_id BIGINT REFERENCES branches (id) ON DELETE SET NULL,
    name TEXT NOT NULL,
    email TEXT NOT NULL UNIQUE CHECK (email = lower(email)),
    phone TEXT,
    password_hash TEXT,
    role TEXT NOT NULL,
    permission_codes TEXT NOT NULL DEFAULT '[]',
    custom_role_id BIGINT REFERENCES custom_roles (id) ON DELETE SET NULL,
    is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
    -- Set once the sign-up code has been confirmed.
    is_verified INTEGER NOT NULL DEFAULT 0 CHECK (is_verified IN (0, 1)),
    require_otp_on_login INTEGER NOT NULL DEFAULT 0 CHECK (require_otp_on_login IN (0, 1)),
    avatar TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX users_business ON users (business_id);

-- Bearer tokens, stored as the SHA-256 digest of the token. A token with an
-- impersonator_id is an operator acting as user_id.
CREATE TABLE auth_tokens (
    id {{id}},
    user_id BIGINT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    token_hash TEXT NOT NULL UNIQUE,
    impersonator_id BIGINT REFERENCES users (id) ON DELETE CASCADE,
    created_at TEXT NOT NULL DEFAULT {{now}},
    expires_at TEXT NOT NULL,
    revoked_at TEXT
);
CREATE INDEX auth_tokens_user ON auth_tokens (user_id);

-- Mailed one-time codes (sign-up, sign-in, password reset), stored hashed.
CREATE TABLE one_time_codes (
    id {{id}},
    user_id BIGINT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    flow TEXT NOT NULL,
    code_hash TEXT NOT NULL,
    attempts INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT {{now}},
    expires_at TEXT NOT NULL,
    used_at TEXT
);
CREATE INDEX one_time_codes_user_flow ON one_time_codes (user_id, flow);

-- The audit trail. No foreign keys: entries outlive the users and records
-- they name.
CREATE TABLE activity_log (
    id {{id}},
    business_id BIGINT,
    branch_id BIGINT,
    user_id BIGINT,
    impersonator_id BIGINT,
    action TEXT NOT NULL,
    entity_type TEXT NOT NULL,
    entity_id BIGINT,
    changes TEXT NOT NULL DEFAULT '{}',
    description TEXT,
    ip TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX activity_log_business_created ON activity_log (business_id, created_at);
CREATE INDEX activity_log_business_id ON activity_log (business_id, id);

CREATE TABLE uploads (
    id {{id}},
    business_id BIGINT REFERENCES businesses (id) ON DELETE CASCADE,
    user_id BIGINT REFERENCES users (id) ON DELETE SET NULL,
    storage_key TEXT NOT NULL UNIQUE,
    original_name TEXT,
    content_type TEXT NOT NULL,
    size BIGINT NOT NULL,
    created_at TEXT NOT NULL DEFAULT {{now}}
);
