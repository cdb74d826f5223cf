-- Attendance: the business's attendance policy (with its default shift),
-- one record per staff member and calendar day with its breaks, and the
-- fingerprint time clocks with their user mappings, enrolled users and the
-- punches they pushed. Markers as in server/core/data/migrate.hpp.

CREATE TABLE attendance_policies (
    business_id BIGINT PRIMARY KEY REFERENCES businesses (id) ON DELETE CASCADE,
    late_grace_minutes INTEGER NOT NULL DEFAULT 30,
    -- the multiplier in hundredths (1.5 = 150)
    late_multiplier_hundredths INTEGER NOT NULL DEFAULT 100,
    half_day_cutoff_time TEXT NOT NULL DEFAULT '11:00',
    short_leave_cutoff_time TEXT NOT NULL DEFAULT '11:00',
    sandwich_leave_enabled INTEGER NOT NULL DEFAULT 0 CHECK (sandwich_leave_enabled IN (0, 1)),
    daily_break_minutes_allowed INTEGER NOT NULL DEFAULT 60,
    weekly_off_days TEXT NOT NULL DEFAULT '["Sunday"]',
    default_shift_start TEXT NOT NULL DEFAULT '09:00',
    default_shift_end TEXT NOT NULL DEFAULT '17:00',
    updated_at TEXT NOT NULL DEFAULT {{now}}
);

-- work_date is the staff member's calendar day (YYYY-MM-DD); the punches are
-- UTC time stamps stamped by the service.
CREATE TABLE attendance_records (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    user_id BIGINT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    work_date TEXT NOT NULL,
    clock_in TEXT,
    clock_out TEXT,
    status_override TEXT,
    notes TEXT,
    source TEXT NOT NULL DEFAULT 'self',
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE UNIQUE INDEX attendance_records_day ON attendance_records (business_id, user_id, work_date);
CREATE INDEX attendance_records_date ON attendance_records (business_id, work_date);

CREATE TABLE attendance_breaks (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    record_id BIGINT NOT NULL REFERENCES attendance_records (id) ON DELETE CASCADE,
    break_start TEXT NOT NULL,
    break_end TEXT
);
CREATE INDEX attendance_breaks_record ON attendance_breaks (record_id);

-- A time clock. The clock (or a bridge beside it) pushes its users and
-- punches with the device secret, of which only the SHA-256 digest is kept.
-- The machine's communication password is kept sealed with the service key.
CREATE TABLE fingerprint_devices (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    ip TEXT NOT NULL,
    port INTEGER NOT NULL DEFAULT 4370,
    device_model TEXT,
    serial_number TEXT,
    password_sealed TEXT,
    secret_digest TEXT NOT NULL,
    is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
    last_sync_at TEXT,
    last_push_at TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX fingerprint_devices_business ON fingerprint_devices (business_id);
CREATE UNIQUE INDEX fingerprint_devices_secret ON fingerprint_devices (secret_digest);

CREATE TABLE fingerprint_mappings (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    device_id BIGINT NOT NULL REFERENCES fingerprint_devices (id) ON DELETE CASCADE,
    machine_user_id TEXT NOT NULL,
    user_id BIGINT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    created_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE UNIQUE INDEX fingerprint_mappings_machine_user ON fingerprint_mappings (device_id, machine_user_id);

CREATE TABLE fingerprint_device_users (
    device_id BIGINT NOT NULL REFERENCES fingerprint_devices (id) ON DELETE CASCADE,
    machine_user_id TEXT NOT NULL,
    name TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (device_id, machine_user_id)
);

-- One punch per device, machine user and moment; applied once a sync has
-- written it into an attendance record.
CREATE TABLE fingerprint_punches (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    device_id BIGINT NOT NULL REFERENCES fingerprint_devices (id) ON DELETE CASCADE,
    machine_user_id TEXT NOT NULL,
    punched_at TEXT NOT NULL,
    applied INTEGER NOT NULL DEFAULT 0 CHECK (applied IN (0, 1)),
    created_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE UNIQUE INDEX fingerprint_punches_key ON fingerprint_punches (device_id, machine_user_id, punched_at);
CREATE INDEX fingerprint_punches_pending ON fingerprint_punches (device_id, applied);
