-- Files sent in team chat: stored in the uploads folder under a generated
-- key, but served only through the team-chat route to the participants of
-- the conversation they were sent in (never through /uploads). Markers as
-- in server/core/data/migrate.hpp.

CREATE TABLE chat_attachments (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    conversation_id TEXT NOT NULL,
    storage_key TEXT NOT NULL UNIQUE,
    original_name TEXT NOT NULL,
    content_type TEXT NOT NULL,
    size BIGINT NOT NULL,
    user_id BIGINT REFERENCES users (id) ON DELETE SET NULL,
    created_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX chat_attachments_conversation ON chat_attachments (business_id, conversation_id);
