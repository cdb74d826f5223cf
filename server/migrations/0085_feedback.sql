-- What the portal frame reads and writes besides the session: the users'
-- ratings of the product (the feedback prompt) and the app download links
-- of the platform (the sidebar's download entry). Markers as in
-- server/core/data/migrate.hpp.

CREATE TABLE user_feedback (
    id {{id}},
    user_id BIGINT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    rating INTEGER NOT NULL CHECK (rating BETWEEN 1 AND 5),
    comment TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX user_feedback_user_created ON user_feedback (user_id, created_at);
CREATE INDEX user_feedback_business ON user_feedback (business_id, created_at);

-- One download address per app platform ("android"), set by the platform's
-- operators.
CREATE TABLE app_downloads (
    platform TEXT PRIMARY KEY,
    url TEXT NOT NULL,
    version TEXT,
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
