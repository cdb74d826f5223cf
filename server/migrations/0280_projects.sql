-- Client projects: the clients they are run for, the sales channels, the
-- projects with their entry tables (sale lines, call-center days, generic
-- entries), expenses and milestones, and a task board per project. Amounts
-- are minor units of the record's own currency beside the US-dollar cents
-- the service computed when it was written, the rate (units per dollar, as
-- text) and the rate's date.

CREATE TABLE project_clients (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    company TEXT,
    contact_person TEXT,
    phone TEXT,
    email TEXT,
    notes TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX project_clients_business ON project_clients (business_id, name);

CREATE TABLE project_marketplaces (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    description TEXT,
    color TEXT NOT NULL DEFAULT '#3b82f6',
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE UNIQUE INDEX project_marketplaces_business_name ON project_marketplaces (business_id, lower(name));

CREATE TABLE projects (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    description TEXT,
    status TEXT NOT NULL,
    category TEXT NOT NULL,
    income_mode TEXT,
    is_milestone INTEGER NOT NULL DEFAULT 0,
    start_date TEXT,
    end_date TEXT,
    estimated_budget_minor BIGINT NOT NULL DEFAULT 0,
    project_client_id BIGINT REFERENCES project_clients (id) ON DELETE SET NULL,
    marketplace TEXT,
    account_code TEXT,
    monthly_revenue_plan_minor BIGINT NOT NULL DEFAULT 0,
    monthly_profit_plan_minor BIGINT NOT NULL DEFAULT 0,
    service_charge_basis BIGINT NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX projects_business ON projects (business_id, id);

CREATE TABLE project_assignees (
    project_id BIGINT NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
    user_id BIGINT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    PRIMARY KEY (project_id, user_id)
);

CREATE TABLE project_incomes (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    project_id BIGINT NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    amount_minor BIGINT NOT NULL,
    received_minor BIGINT,
    status TEXT NOT NULL,
    currency TEXT NOT NULL,
    amount_usd_minor BIGINT NOT NULL,
    received_usd_minor BIGINT NOT NULL,
    cost_usd_minor BIGINT NOT NULL,
    usd_rate TEXT NOT NULL,
    usd_rate_date TEXT NOT NULL,
    income_date TEXT NOT NULL,
    payment_method TEXT,
    customer_name TEXT,
    customer_order_number TEXT,
    order_number TEXT,
    tracking_number TEXT,
    delivery_date TEXT,
    quantity BIGINT NOT NULL DEFAULT 1,
    item_cost_minor BIGINT NOT NULL DEFAULT 0,
    item_cost_type TEXT NOT NULL DEFAULT 'per_unit',
    tax_minor BIGINT NOT NULL DEFAULT 0,
    tax_type TEXT NOT NULL DEFAULT 'per_unit',
    card_used TEXT,
    notes TEXT,
    employee_id BIGINT REFERENCES users (id) ON DELETE SET NULL,
    employee_name TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX project_incomes_project ON project_incomes (project_id, income_date, id);
CREATE INDEX project_incomes_order ON project_incomes (project_id, order_number);
CREATE INDEX project_incomes_tracking ON project_incomes (project_id, tracking_number);

CREATE TABLE project_call_center_entries (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    project_id BIGINT NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
    entry_date TEXT NOT NULL,
    calls BIGINT NOT NULL DEFAULT 0,
    sale BIGINT NOT NULL DEFAULT 0,
    time_minutes BIGINT NOT NULL DEFAULT 0,
    pause_minutes BIGINT NOT NULL DEFAULT 0,
    talk_minutes BIGINT NOT NULL DEFAULT 0,
    dispo_minutes BIGINT NOT NULL DEFAULT 0,
    dead_minutes BIGINT NOT NULL DEFAULT 0,
    amount_minor BIGINT,
    currency TEXT NOT NULL,
    amount_usd_minor BIGINT,
    usd_rate TEXT,
    usd_rate_date TEXT,
    notes TEXT,
    employee_id BIGINT REFERENCES users (id) ON DELETE SET NULL,
    employee_name TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX project_call_center_project ON project_call_center_entries (project_id, entry_date, id);

CREATE TABLE project_category_entries (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    project_id BIGINT NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    amount_minor BIGINT NOT NULL,
    currency TEXT NOT NULL,
    amount_usd_minor BIGINT NOT NULL,
    usd_rate TEXT NOT NULL,
    usd_rate_date TEXT NOT NULL,
    entry_date TEXT NOT NULL,
    status TEXT NOT NULL,
    notes TEXT,
    extra_fields TEXT NOT NULL DEFAULT '{}',
    employee_id BIGINT REFERENCES users (id) ON DELETE SET NULL,
    employee_name TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX project_category_entries_project ON project_category_entries (project_id, entry_date, id);

CREATE TABLE project_expenses (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    project_id BIGINT NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    amount_minor BIGINT NOT NULL,
    currency TEXT NOT NULL,
    amount_usd_minor BIGINT NOT NULL,
    usd_rate TEXT NOT NULL,
    usd_rate_date TEXT NOT NULL,
    expense_date TEXT NOT NULL,
    category_id BIGINT REFERENCES expense_categories (id) ON DELETE SET NULL,
    notes TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX project_expenses_project ON project_expenses (project_id, expense_date, id);

CREATE TABLE project_milestones (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    project_id BIGINT NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    description TEXT,
    due_date TEXT,
    status TEXT NOT NULL,
    amount_minor BIGINT,
    currency TEXT NOT NULL,
    amount_usd_minor BIGINT,
    usd_rate TEXT,
    usd_rate_date TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX project_milestones_project ON project_milestones (project_id, id);

-- Task boards: columns and cards ordered by position within their parent.
CREATE TABLE kanban_columns (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    project_id BIGINT NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    position BIGINT NOT NULL,
    created_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX kanban_columns_project ON kanban_columns (project_id, position);

CREATE TABLE kanban_tasks (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    project_id BIGINT NOT NULL REFERENCES projects (id) ON DELETE CASCADE,
    column_id BIGINT NOT NULL REFERENCES kanban_columns (id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    description TEXT,
    priority TEXT NOT NULL DEFAULT 'medium',
    due_date TEXT,
    assigned_to BIGINT REFERENCES users (id) ON DELETE SET NULL,
    position BIGINT NOT NULL,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX kanban_tasks_column ON kanban_tasks (column_id, position);
