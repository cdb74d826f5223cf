-- Support chat beside the realtime documents: visitor sessions (one live
-- session per anonymous visitor identity; its id names the visitor's
-- conversation document) and the support tickets opened from a chat.
-- Markers as in server/core/data/migrate.hpp.

CREATE TABLE support_guest_sessions (
    id {{id}},
    session_id TEXT NOT NULL UNIQUE,
    guest_uid TEXT NOT NULL,
    name TEXT NOT NULL,
    email TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'ended')),
    created_at TEXT NOT NULL DEFAULT {{now}},
    ended_at TEXT
);
-- At most one live session per visitor.
CREATE UNIQUE INDEX support_guest_sessions_live ON support_guest_sessions (guest_uid) WHERE status = 'active';

CREATE TABLE support_tickets (
    id {{id}},
    ticket_ref TEXT UNIQUE,
    title TEXT NOT NULL,
    description TEXT,
    status TEXT NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'in_progress', 'resolved', 'closed')),
    priority TEXT NOT NULL DEFAULT 'medium' CHECK (priority IN ('low', 'medium', 'high')),
    image_url TEXT,
    conversation_id TEXT,
    conversation_type TEXT CHECK (conversation_type IN ('admin', 'guest')),
    assigned_to_id BIGINT REFERENCES users (id) ON DELETE SET NULL,
    assigned_to_name TEXT,
    customer_id TEXT,
    customer_email TEXT,
    customer_name TEXT,
    created_by BIGINT REFERENCES users (id) ON DELETE SET NULL,
    created_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX support_tickets_conversation ON support_tickets (conversation_id);
