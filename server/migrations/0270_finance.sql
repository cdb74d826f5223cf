-- Expenses, their categories and budgets. Amounts in minor units of the
-- record's own currency, with the US-dollar cents the service computed when
-- the record was written, the rate it used (units per dollar, as text) and
-- the rate's date.

CREATE TABLE expense_categories (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    description TEXT,
    color TEXT NOT NULL DEFAULT '#6366f1',
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE UNIQUE INDEX expense_categories_business_name ON expense_categories (business_id, lower(name));

CREATE TABLE budgets (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    period TEXT NOT NULL CHECK (period IN ('monthly', 'yearly', 'custom')),
    start_date TEXT NOT NULL,
    end_date TEXT NOT NULL,
    amount_minor BIGINT NOT NULL CHECK (amount_minor >= 0),
    currency TEXT NOT NULL,
    amount_usd_minor BIGINT NOT NULL,
    usd_rate TEXT NOT NULL,
    usd_rate_date TEXT NOT NULL,
    notes TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}},
    CHECK (start_date <= end_date)
);
CREATE INDEX budgets_business_dates ON budgets (business_id, start_date, end_date);

CREATE TABLE expenses (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    amount_minor BIGINT NOT NULL CHECK (amount_minor >= 0),
    currency TEXT NOT NULL,
    amount_usd_minor BIGINT NOT NULL,
    usd_rate TEXT NOT NULL,
    usd_rate_date TEXT NOT NULL,
    expense_date TEXT NOT NULL,
    category_id BIGINT REFERENCES expense_categories (id) ON DELETE SET NULL,
    budget_id BIGINT REFERENCES budgets (id) ON DELETE SET NULL,
    status TEXT NOT NULL CHECK (status IN ('Approved', 'Pending', 'Rejected')),
    receipt_url TEXT,
    notes TEXT,
    admin_notes TEXT,
    created_by BIGINT REFERENCES users (id) ON DELETE SET NULL,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX expenses_business_date ON expenses (business_id, expense_date, id);
CREATE INDEX expenses_budget_status ON expenses (budget_id, status) WHERE budget_id IS NOT NULL;
CREATE INDEX expenses_category ON expenses (category_id) WHERE category_id IS NOT NULL;
