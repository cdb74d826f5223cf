-- Accounts payable: bills from suppliers or for running costs, per branch,
-- and the payments made against them. Money in cents.

CREATE TABLE supplier_bills (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    branch_id BIGINT REFERENCES branches (id) ON DELETE CASCADE,
    bill_number TEXT NOT NULL,
    title TEXT NOT NULL,
    amount_minor BIGINT NOT NULL CHECK (amount_minor > 0),
    amount_due_minor BIGINT NOT NULL CHECK (amount_due_minor >= 0),
    issue_date TEXT NOT NULL,
    due_date TEXT NOT NULL,
    supplier_id BIGINT,
    notes TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}},
    UNIQUE (business_id, bill_number)
);
CREATE INDEX supplier_bills_branch_issue ON supplier_bills (business_id, branch_id, issue_date);

CREATE TABLE supplier_bill_payments (
    id {{id}},
    bill_id BIGINT NOT NULL REFERENCES supplier_bills (id) ON DELETE CASCADE,
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    user_id BIGINT REFERENCES users (id) ON DELETE SET NULL,
    amount_minor BIGINT NOT NULL CHECK (amount_minor > 0),
    payment_date TEXT NOT NULL,
    payment_method TEXT NOT NULL,
    notes TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX supplier_bill_payments_bill ON supplier_bill_payments (bill_id);

-- The last bill number given out per business.
CREATE TABLE supplier_bill_counters (
    business_id BIGINT PRIMARY KEY REFERENCES businesses (id) ON DELETE CASCADE,
    last_number BIGINT NOT NULL
);
