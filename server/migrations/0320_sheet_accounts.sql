-- The Google account a business links for its sheet links (one per
-- business): the tokens are sealed by the service and never leave it.
CREATE TABLE sheet_accounts (
    business_id BIGINT PRIMARY KEY REFERENCES businesses (id) ON DELETE CASCADE,
    email TEXT,
    access_token TEXT NOT NULL,
    refresh_token TEXT NOT NULL,
    expires_at BIGINT NOT NULL DEFAULT 0,
    connected_by BIGINT REFERENCES users (id) ON DELETE SET NULL,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);

-- Sign-ins under way: the hash of the state sent to Google, bound to the
-- user who started it; used once, then deleted.
CREATE TABLE sheet_oauth_states (
    state_hash TEXT PRIMARY KEY,
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    user_id BIGINT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    return_to TEXT NOT NULL,
    origin TEXT NOT NULL DEFAULT '',
    expires_at BIGINT NOT NULL
);
CREATE INDEX sheet_oauth_states_expiry ON sheet_oauth_states (expires_at);

-- A link may read several tabs with one mapping (projects); the outcome of
-- the last sync is kept for the chip and the scheduled runs.
ALTER TABLE sheet_connections ADD COLUMN sheet_names TEXT NOT NULL DEFAULT '[]';
ALTER TABLE sheet_connections ADD COLUMN last_sync_error TEXT;
ALTER TABLE sheet_connections ADD COLUMN last_attempt_at TEXT;
ALTER TABLE sheet_connections ADD COLUMN last_sync_count BIGINT NOT NULL DEFAULT 0;
ALTER TABLE sheet_connections ADD COLUMN branch_id BIGINT REFERENCES branches (id) ON DELETE SET NULL;

-- Sheet rows already written by a link, by a key of the row (its SKU, or a
-- digest of its mapped cells), so that each sync adds only new rows. Rows of
-- a deleted import batch may come again.
CREATE TABLE sheet_sync_rows (
    connection_id BIGINT NOT NULL REFERENCES sheet_connections (id) ON DELETE CASCADE,
    row_key TEXT NOT NULL,
    import_batch_id BIGINT REFERENCES import_batches (id) ON DELETE CASCADE,
    created_at TEXT NOT NULL DEFAULT {{now}},
    PRIMARY KEY (connection_id, row_key)
);
CREATE INDEX sheet_sync_rows_batch ON sheet_sync_rows (import_batch_id);
