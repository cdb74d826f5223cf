-- Learning guides written by platform operators: one record per guide key
-- (the client's fixed topic list), its content as a JSON object and the
-- codes a reader must hold for the hub to list it.

CREATE TABLE learn_guides (
    guide_key TEXT PRIMARY KEY,
    content TEXT NOT NULL,
    required_permissions TEXT NOT NULL DEFAULT '[]',
    updated_by_id BIGINT REFERENCES users (id) ON DELETE SET NULL,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
