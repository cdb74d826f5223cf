-- Spreadsheet links of a business: at most one per module ("customers",
-- "products"), and per owner record for modules that link one sheet per
-- record ("projects"). The column mapping is a JSON object of field key ->
-- column letter. Reading the sheets is the work of a configured connector;
-- without one the links are only stored.
CREATE TABLE sheet_connections (
    id {{id}},
    business_id BIGINT NOT NULL REFERENCES businesses (id) ON DELETE CASCADE,
    module TEXT NOT NULL,
    owner_id BIGINT NOT NULL DEFAULT 0,
    spreadsheet_id TEXT NOT NULL,
    spreadsheet_name TEXT,
    sheet_name TEXT NOT NULL DEFAULT '',
    column_mapping TEXT NOT NULL DEFAULT '{}',
    last_sync_at TEXT,
    created_by BIGINT REFERENCES users (id) ON DELETE SET NULL,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}}
);
CREATE UNIQUE INDEX sheet_connections_business_module ON sheet_connections (business_id, module, owner_id);
