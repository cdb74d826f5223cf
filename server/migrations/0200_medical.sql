-- The medical desk: patients with their scanned files, doctors with their
-- weekly hours and optional portal login, appointment types, appointments,
-- prescriptions, medical invoices with installments, reminders, visits and
-- insurance policies. Money in cents, tax rates in hundredths of a percent.
-- Dates are YYYY-MM-DD texts, times HH:MM.

CREATE TABLE medical_patients (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    date_of_birth TEXT,
    gender TEXT,
    blood_type TEXT,
    phone TEXT,
    email TEXT,
    medical_history TEXT,
    allergies TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX medical_patients_business ON medical_patients (business_id, id);

-- A patient's scans: stored uploads linked to the patient. A linked upload
-- is served only through the desk, to its business.
CREATE TABLE medical_patient_files (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    patient_id BIGINT NOT NULL REFERENCES medical_patients (id) ON DELETE CASCADE,
    kind TEXT NOT NULL CHECK (kind IN ('document', 'image')),
    storage_key TEXT NOT NULL,
    name TEXT,
    position BIGINT NOT NULL,
    created_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX medical_patient_files_patient ON medical_patient_files (patient_id, kind, position);
CREATE INDEX medical_patient_files_key ON medical_patient_files (storage_key);

ALTER TABLE uploads ADD COLUMN is_private INTEGER NOT NULL DEFAULT 0;

CREATE TABLE medical_doctors (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    specialization TEXT,
    phone TEXT,
    email TEXT,
    license_number TEXT,
    is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
    working_days TEXT NOT NULL DEFAULT '[]',
    work_start_time TEXT,
    work_end_time TEXT,
    user_id BIGINT REFERENCES users (id) ON DELETE SET NULL,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX medical_doctors_business ON medical_doctors (business_id, id);
CREATE UNIQUE INDEX medical_doctors_user ON medical_doctors (user_id);

CREATE TABLE medical_appointment_types (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    duration BIGINT NOT NULL CHECK (duration >= 0),
    color TEXT NOT NULL,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX medical_appointment_types_business ON medical_appointment_types (business_id, id);

CREATE TABLE medical_appointments (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    patient_id BIGINT NOT NULL REFERENCES medical_patients (id) ON DELETE CASCADE,
    doctor_id BIGINT REFERENCES medical_doctors (id) ON DELETE SET NULL,
    appointment_date TEXT NOT NULL,
    appointment_time TEXT,
    duration BIGINT NOT NULL DEFAULT 30,
    reason TEXT,
    type_id BIGINT REFERENCES medical_appointment_types (id) ON DELETE SET NULL,
    notes TEXT,
    status TEXT NOT NULL DEFAULT 'Scheduled'
        CHECK (status IN ('Scheduled', 'Confirmed', 'Completed', 'Cancelled', 'No-Show')),
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX medical_appointments_business ON medical_appointments (business_id, appointment_date, id);
CREATE INDEX medical_appointments_doctor ON medical_appointments (doctor_id, appointment_date);

CREATE TABLE medical_prescriptions (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    patient_id BIGINT NOT NULL REFERENCES medical_patients (id) ON DELETE CASCADE,
    doctor_id BIGINT REFERENCES medical_doctors (id) ON DELETE SET NULL,
    diagnosis TEXT NOT NULL,
    medications TEXT NOT NULL DEFAULT '[]',
    notes TEXT,
    prescribed_date TEXT,
    next_visit_date TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX medical_prescriptions_patient ON medical_prescriptions (business_id, patient_id, id);

CREATE TABLE medical_invoices (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    patient_id BIGINT NOT NULL REFERENCES medical_patients (id) ON DELETE CASCADE,
    line_items TEXT NOT NULL DEFAULT '[]',
    subtotal_minor BIGINT NOT NULL CHECK (subtotal_minor >= 0),
    tax_rate BIGINT NOT NULL DEFAULT 0 CHECK (tax_rate >= 0 AND tax_rate <= 10000),
    tax_minor BIGINT NOT NULL CHECK (tax_minor >= 0),
    total_minor BIGINT NOT NULL CHECK (total_minor >= 0),
    status TEXT NOT NULL DEFAULT 'Draft' CHECK (status IN ('Draft', 'Paid', 'Partially Paid')),
    installments_enabled INTEGER NOT NULL DEFAULT 0 CHECK (installments_enabled IN (0, 1)),
    notes TEXT,
    currency TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX medical_invoices_patient ON medical_invoices (business_id, patient_id, id);

CREATE TABLE medical_installments (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    invoice_id BIGINT NOT NULL REFERENCES medical_invoices (id) ON DELETE CASCADE,
    installment_number BIGINT NOT NULL,
    amount_minor BIGINT NOT NULL CHECK (amount_minor >= 0),
    due_date TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'Pending' CHECK (status IN ('Pending', 'Paid')),
    paid_at TEXT,
    UNIQUE (invoice_id, installment_number)
);

CREATE TABLE medical_reminders (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    patient_id BIGINT REFERENCES medical_patients (id) ON DELETE SET NULL,
    title TEXT NOT NULL,
    type TEXT NOT NULL CHECK (type IN ('appointment', 'follow-up', 'medication', 'other')),
    reminder_date TEXT NOT NULL,
    message TEXT,
    status TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'sent', 'dismissed')),
    -- Set once the business was notified that the reminder is due.
    notified_at TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX medical_reminders_business ON medical_reminders (business_id, reminder_date, id);
CREATE INDEX medical_reminders_due ON medical_reminders (status, notified_at, reminder_date);

CREATE TABLE medical_visits (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    patient_id BIGINT NOT NULL REFERENCES medical_patients (id) ON DELETE CASCADE,
    doctor_id BIGINT REFERENCES medical_doctors (id) ON DELETE SET NULL,
    visit_date TEXT NOT NULL,
    weight TEXT,
    blood_pressure TEXT,
    temperature TEXT,
    diagnosis TEXT,
    treatment TEXT,
    prescription TEXT,
    notes TEXT,
    next_visit_date TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX medical_visits_patient ON medical_visits (business_id, patient_id, visit_date);

CREATE TABLE medical_insurance (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    patient_id BIGINT NOT NULL REFERENCES medical_patients (id) ON DELETE CASCADE,
    provider_name TEXT NOT NULL,
    policy_number TEXT NOT NULL,
    policy_holder_name TEXT NOT NULL,
    group_number TEXT,
    relationship TEXT NOT NULL DEFAULT 'self'
        CHECK (relationship IN ('self', 'spouse', 'parent', 'child', 'other')),
    coverage_type TEXT CHECK (coverage_type IN ('individual', 'family')),
    effective_date TEXT,
    expiration_date TEXT,
    copay_minor BIGINT,
    deductible_minor BIGINT,
    notes TEXT,
    is_active INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX medical_insurance_business ON medical_insurance (business_id, patient_id, id);
