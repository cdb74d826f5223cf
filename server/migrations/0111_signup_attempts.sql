-- Sign-up attempts, counted per e-mail and per remote address for the
-- sign-up limit. Markers as in server/core/data/migrate.hpp.

CREATE TABLE signup_attempts (
    id {{id}},
    email TEXT NOT NULL,
    remote_address TEXT NOT NULL,
    created_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX signup_attempts_email ON signup_attempts (email, created_at);
CREATE INDEX signup_attempts_address ON signup_attempts (remote_address, created_at);
CREATE INDEX signup_attempts_created ON signup_attempts (created_at);
