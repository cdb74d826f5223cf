-- Invoices a business sends its project clients: numbered without gaps per
-- business, lines and totals in minor units of the invoice's currency (an
-- empty currency is the business currency), and optional installments that
-- always sum to the total.

CREATE TABLE client_invoice_counters (
    business_id BIGINT PRIMARY KEY REFERENCES businesses (id) ON DELETE CASCADE,
    last_number BIGINT NOT NULL
);

CREATE TABLE client_invoices (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    project_client_id BIGINT NOT NULL REFERENCES project_clients (id) ON DELETE CASCADE,
    invoice_number BIGINT NOT NULL,
    status TEXT NOT NULL DEFAULT 'Draft',
    line_items TEXT NOT NULL DEFAULT '[]',
    notes TEXT,
    tax_basis BIGINT NOT NULL DEFAULT 0,
    subtotal_minor BIGINT NOT NULL,
    tax_minor BIGINT NOT NULL,
    total_minor BIGINT NOT NULL,
    currency TEXT NOT NULL DEFAULT '',
    third_party_enabled INTEGER NOT NULL DEFAULT 0,
    third_party_basis BIGINT NOT NULL DEFAULT 0,
    third_party_minor BIGINT NOT NULL DEFAULT 0,
    show_third_party INTEGER NOT NULL DEFAULT 0,
    installments_enabled INTEGER NOT NULL DEFAULT 0,
    amount_paid_minor BIGINT NOT NULL DEFAULT 0,
    sent_to_client_at TEXT,
    payment_proof_url TEXT,
    payment_submitted_at TEXT,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}},
    CHECK (amount_paid_minor >= 0 AND amount_paid_minor <= total_minor)
);
CREATE UNIQUE INDEX client_invoices_number ON client_invoices (business_id, invoice_number);
CREATE INDEX client_invoices_client ON client_invoices (project_client_id, id);

CREATE TABLE client_installments (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    invoice_id BIGINT NOT NULL REFERENCES client_invoices (id) ON DELETE CASCADE,
    installment_number BIGINT NOT NULL,
    amount_minor BIGINT NOT NULL,
    due_date TEXT,
    status TEXT NOT NULL DEFAULT 'Pending',
    paid_at TEXT,
    UNIQUE (invoice_id, installment_number)
);

-- Every payment taken on an invoice, whole or for one installment.
CREATE TABLE client_invoice_payments (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    invoice_id BIGINT NOT NULL REFERENCES client_invoices (id) ON DELETE CASCADE,
    installment_id BIGINT REFERENCES client_installments (id) ON DELETE SET NULL,
    amount_minor BIGINT NOT NULL,
    note TEXT,
    recorded_by BIGINT REFERENCES users (id) ON DELETE SET NULL,
    created_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE INDEX client_invoice_payments_invoice ON client_invoice_payments (invoice_id, id);
