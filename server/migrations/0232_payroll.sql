-- Payroll: bulk monthly runs, one payslip per staff member and period (all
-- figures in minor units), salary advances with what each slip recovered,
-- fines, and the payslip template of each business.

CREATE TABLE payroll_runs (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    month INTEGER NOT NULL,
    year INTEGER NOT NULL,
    status TEXT NOT NULL DEFAULT 'Processed',
    processed_by BIGINT REFERENCES users (id) ON DELETE SET NULL,
    created_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE UNIQUE INDEX payroll_runs_period ON payroll_runs (business_id, year, month);

CREATE TABLE payslips (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    run_id BIGINT REFERENCES payroll_runs (id) ON DELETE CASCADE,
    user_id BIGINT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    period_type TEXT NOT NULL,
    period_start TEXT NOT NULL,
    period_end TEXT NOT NULL,
    month INTEGER NOT NULL,
    year INTEGER NOT NULL,
    working_days INTEGER NOT NULL DEFAULT 0,
    base_salary_minor BIGINT NOT NULL DEFAULT 0,
    claims_minor BIGINT NOT NULL DEFAULT 0,
    commission_minor BIGINT NOT NULL DEFAULT 0,
    kpi_actual_minor BIGINT NOT NULL DEFAULT 0,
    kpi_actual_count INTEGER NOT NULL DEFAULT 0,
    kpi_achieved INTEGER NOT NULL DEFAULT 0,
    kpi_commission_minor BIGINT NOT NULL DEFAULT 0,
    kpi_incentive_minor BIGINT NOT NULL DEFAULT 0,
    incentive_minor BIGINT NOT NULL DEFAULT 0,
    incentive_attributed_minor BIGINT NOT NULL DEFAULT 0,
    incentive_spillover_minor BIGINT NOT NULL DEFAULT 0,
    late_minor BIGINT NOT NULL DEFAULT 0,
    half_day_minor BIGINT NOT NULL DEFAULT 0,
    break_minor BIGINT NOT NULL DEFAULT 0,
    fine_minor BIGINT NOT NULL DEFAULT 0,
    advance_minor BIGINT NOT NULL DEFAULT 0,
    transport_minor BIGINT NOT NULL DEFAULT 0,
    deductions_minor BIGINT NOT NULL DEFAULT 0,
    advance_pending_minor BIGINT NOT NULL DEFAULT 0,
    net_minor BIGINT NOT NULL DEFAULT 0,
    status TEXT NOT NULL DEFAULT 'Pending',
    salary_date TEXT,
    clearance_date TEXT,
    notes TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE UNIQUE INDEX payslips_period ON payslips (business_id, user_id, period_type, period_start, period_end);
CREATE INDEX payslips_run ON payslips (run_id);

CREATE TABLE salary_advances (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    user_id BIGINT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    amount_minor BIGINT NOT NULL,
    advance_date TEXT NOT NULL,
    repayment_mode TEXT NOT NULL,
    installment_minor BIGINT,
    pending_minor BIGINT NOT NULL,
    status TEXT NOT NULL DEFAULT 'Active',
    notes TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX salary_advances_user ON salary_advances (business_id, user_id);

-- What one payslip recovered of one advance: at most once per pair.
CREATE TABLE advance_recoveries (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    advance_id BIGINT NOT NULL REFERENCES salary_advances (id) ON DELETE CASCADE,
    payslip_id BIGINT NOT NULL REFERENCES payslips (id) ON DELETE CASCADE,
    amount_minor BIGINT NOT NULL
);
CREATE UNIQUE INDEX advance_recoveries_pair ON advance_recoveries (advance_id, payslip_id);

CREATE TABLE fines (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    user_id BIGINT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    amount_minor BIGINT NOT NULL,
    fine_date TEXT NOT NULL,
    reason TEXT NOT NULL,
    deduction_method TEXT NOT NULL,
    status TEXT NOT NULL,
    payslip_id BIGINT REFERENCES payslips (id) ON DELETE SET NULL,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX fines_user ON fines (business_id, user_id);

CREATE TABLE payslip_templates (
    business_id BIGINT PRIMARY KEY REFERENCES businesses (id) ON DELETE CASCADE,
    config TEXT NOT NULL DEFAULT '{}',
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
