-- Portal logins of project clients (a user with role 'project-client') and
-- the mailed invitations that let them set their own password: single use,
-- expiring, kept as the SHA-256 digest of the token.
ALTER TABLE project_clients ADD COLUMN portal_user_id BIGINT REFERENCES users (id) ON DELETE SET NULL;

CREATE TABLE client_portal_invitations (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    user_id BIGINT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    token_hash TEXT NOT NULL UNIQUE,
    created_at TEXT NOT NULL DEFAULT {{now}},
    expires_at TEXT NOT NULL,
    used_at TEXT
);
CREATE INDEX client_portal_invitations_user ON client_portal_invitations (user_id);

ALTER TABLE client_invoices ADD COLUMN payment_proof_key TEXT;
