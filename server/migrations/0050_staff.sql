-- Staff accounts and custom roles: role descriptions, the business's
-- departments, the HR profile of each staff member (kept on users) and the
-- working schedule of medical staff. Money is in minor units (cents),
-- percentages in hundredths of a percent, KPI targets in hundredths of
-- their unit. Markers as in server/core/data/migrate.hpp.

ALTER TABLE custom_roles ADD COLUMN description TEXT;

CREATE TABLE departments (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    description TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE UNIQUE INDEX departments_business_name ON departments (business_id, lower(name));

-- users.department_name mirrors the chosen department's name for the profile.
ALTER TABLE users ADD COLUMN department_id BIGINT REFERENCES departments (id) ON DELETE SET NULL;
ALTER TABLE users ADD COLUMN date_of_birth TEXT;
ALTER TABLE users ADD COLUMN joining_date TEXT;
ALTER TABLE users ADD COLUMN base_salary_minor BIGINT;
ALTER TABLE users ADD COLUMN employee_type TEXT;
ALTER TABLE users ADD COLUMN gender TEXT;
ALTER TABLE users ADD COLUMN uses_company_transport INTEGER NOT NULL DEFAULT 0 CHECK (uses_company_transport IN (0, 1));
ALTER TABLE users ADD COLUMN transport_pickup_note TEXT;
ALTER TABLE users ADD COLUMN working_days_per_week INTEGER NOT NULL DEFAULT 6;
ALTER TABLE users ADD COLUMN sales_kpi_target_type TEXT;
ALTER TABLE users ADD COLUMN sales_kpi_target_hundredths BIGINT;
ALTER TABLE users ADD COLUMN sales_kpi_commission_type TEXT;
ALTER TABLE users ADD COLUMN sales_kpi_commission_basis BIGINT;
ALTER TABLE users ADD COLUMN sales_kpi_commission_flat_minor BIGINT;
ALTER TABLE users ADD COLUMN sales_kpi_incentive_minor BIGINT;
ALTER TABLE users ADD COLUMN attendance_incentive_minor BIGINT;
CREATE INDEX users_custom_role ON users (custom_role_id);
CREATE INDEX users_department ON users (department_id);

-- Working days and hours of a staff member of a medical business.
CREATE TABLE staff_schedules (
    user_id BIGINT PRIMARY KEY REFERENCES users (id) ON DELETE CASCADE,
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    working_days TEXT NOT NULL DEFAULT '[]',
    work_start_time TEXT NOT NULL DEFAULT '09:00',
    work_end_time TEXT NOT NULL DEFAULT '18:00',
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX staff_schedules_business ON staff_schedules (business_id);
