-- HR records of a business: expense claims and their categories,
-- announcements to all staff, tasks assigned to staff members and annual
-- performance reviews. Money in cents; a rating in halves of a star (2 to
-- 10). An approved claim is paid once: payroll sets paid_payslip_id when a
-- payslip takes it.

CREATE TABLE hr_claim_categories (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    description TEXT,
    amount_minor BIGINT NOT NULL DEFAULT 0 CHECK (amount_minor >= 0),
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE UNIQUE INDEX hr_claim_categories_name ON hr_claim_categories (business_id, lower(name));

CREATE TABLE hr_claims (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    user_id BIGINT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    category_id BIGINT REFERENCES hr_claim_categories (id) ON DELETE SET NULL,
    title TEXT NOT NULL,
    description TEXT,
    amount_minor BIGINT NOT NULL CHECK (amount_minor > 0),
    receipt_url TEXT,
    status TEXT NOT NULL DEFAULT 'Pending' CHECK (status IN ('Pending', 'Approved', 'Rejected')),
    admin_notes TEXT,
    reviewed_by_id BIGINT REFERENCES users (id) ON DELETE SET NULL,
    reviewed_at TEXT,
    paid_payslip_id BIGINT,
    paid_at TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX hr_claims_business ON hr_claims (business_id, status, created_at);
CREATE INDEX hr_claims_user ON hr_claims (user_id, status);

CREATE TABLE hr_announcements (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    content TEXT NOT NULL,
    posted_by_id BIGINT REFERENCES users (id) ON DELETE SET NULL,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX hr_announcements_business ON hr_announcements (business_id, created_at);

CREATE TABLE hr_tasks (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    description TEXT,
    priority TEXT NOT NULL DEFAULT 'medium' CHECK (priority IN ('low', 'medium', 'high')),
    due_date TEXT,
    status TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'in_progress', 'completed')),
    assigned_to_id BIGINT REFERENCES users (id) ON DELETE SET NULL,
    created_by_id BIGINT REFERENCES users (id) ON DELETE SET NULL,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX hr_tasks_business ON hr_tasks (business_id, created_at);
CREATE INDEX hr_tasks_assignee ON hr_tasks (assigned_to_id);

CREATE TABLE hr_reviews (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    employee_id BIGINT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    review_year BIGINT NOT NULL CHECK (review_year BETWEEN 1900 AND 9999),
    rating_halves BIGINT CHECK (rating_halves IS NULL OR rating_halves BETWEEN 2 AND 10),
    comments TEXT,
    goals TEXT,
    status TEXT NOT NULL DEFAULT 'submitted' CHECK (status IN ('draft', 'submitted', 'acknowledged')),
    reviewed_by_id BIGINT REFERENCES users (id) ON DELETE SET NULL,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}},
    UNIQUE (business_id, employee_id, review_year)
);
CREATE INDEX hr_reviews_employee ON hr_reviews (employee_id);
