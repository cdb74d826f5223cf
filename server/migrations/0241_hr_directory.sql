-- The HR directory of a business: the document library (files kept as
-- private uploads, served only through the library to the business's
-- members the document is shared with), its categories, internal job
-- postings with one application per staff member, and trainings whose
-- enrolled_count never passes max_seats (NULL or 0: no limit).

CREATE TABLE hr_document_categories (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE UNIQUE INDEX hr_document_categories_name ON hr_document_categories (business_id, lower(name));

CREATE TABLE hr_documents (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    description TEXT,
    category TEXT NOT NULL,
    storage_key TEXT NOT NULL UNIQUE,
    file_name TEXT NOT NULL,
    content_type TEXT NOT NULL,
    shared_with_id BIGINT REFERENCES users (id) ON DELETE CASCADE,
    uploaded_by_id BIGINT REFERENCES users (id) ON DELETE SET NULL,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX hr_documents_business ON hr_documents (business_id, created_at);

CREATE TABLE hr_internal_jobs (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    description TEXT NOT NULL,
    department TEXT,
    requirements TEXT,
    deadline TEXT,
    status TEXT NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'closed')),
    posted_by_id BIGINT REFERENCES users (id) ON DELETE SET NULL,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX hr_internal_jobs_business ON hr_internal_jobs (business_id, created_at);

CREATE TABLE hr_job_applications (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    job_id BIGINT NOT NULL REFERENCES hr_internal_jobs (id) ON DELETE CASCADE,
    applicant_id BIGINT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    cover_letter TEXT,
    status TEXT NOT NULL DEFAULT 'applied' CHECK (status IN ('applied', 'reviewed', 'accepted', 'rejected')),
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}},
    UNIQUE (job_id, applicant_id)
);

CREATE TABLE hr_trainings (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    description TEXT,
    trainer_name TEXT,
    scheduled_date TEXT,
    location TEXT,
    max_seats BIGINT CHECK (max_seats IS NULL OR max_seats >= 0),
    enrolled_count BIGINT NOT NULL DEFAULT 0 CHECK (enrolled_count >= 0),
    status TEXT NOT NULL DEFAULT 'upcoming' CHECK (status IN ('upcoming', 'ongoing', 'completed', 'cancelled')),
    created_by_id BIGINT REFERENCES users (id) ON DELETE SET NULL,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}},
    CHECK (max_seats IS NULL OR max_seats = 0 OR enrolled_count <= max_seats)
);
CREATE INDEX hr_trainings_business ON hr_trainings (business_id, scheduled_date);

CREATE TABLE hr_training_enrollments (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    training_id BIGINT NOT NULL REFERENCES hr_trainings (id) ON DELETE CASCADE,
    user_id BIGINT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
    created_at TEXT NOT NULL DEFAULT {{now}},
    UNIQUE (training_id, user_id)
);
CREATE INDEX hr_training_enrollments_user ON hr_training_enrollments (user_id);
