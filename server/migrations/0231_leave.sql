-- Leave: the business's leave types with their yearly entitlement, and the
-- requests against them. Days are kept in hundredths (a half day is 50),
-- hours in hundredths of an hour.

CREATE TABLE leave_quotas (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    total_days INTEGER NOT NULL CHECK (total_days >= 1),
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE UNIQUE INDEX leave_quotas_title ON leave_quotas (business_id, lower(title));

CREATE TABLE leave_requests (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    user_id BIGINT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    quota_id BIGINT REFERENCES leave_quotas (id) ON DELETE SET NULL,
    leave_type TEXT NOT NULL DEFAULT '',
    start_date TEXT NOT NULL,
    end_date TEXT NOT NULL,
    duration_type TEXT NOT NULL,
    hours_hundredths INTEGER,
    days_hundredths INTEGER NOT NULL DEFAULT 0,
    reason TEXT,
    status TEXT NOT NULL DEFAULT 'Pending',
    admin_notes TEXT,
    decided_by BIGINT REFERENCES users (id) ON DELETE SET NULL,
    decided_at TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX leave_requests_user ON leave_requests (business_id, user_id, start_date);
CREATE INDEX leave_requests_status ON leave_requests (business_id, status);
