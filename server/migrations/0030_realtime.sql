-- Realtime documents: one row per document of the realtime store, keyed by
-- its collection path ("support_conversations" or
-- "support_conversations/<id>/messages") and id. data is the JSON object of
-- its fields; version rises with every write (writes compare and set it);
-- business_id is the business the document belongs to where that applies
-- (team chat), else the writer's business or none. Markers as in
-- server/core/data/migrate.hpp.

CREATE TABLE realtime_documents (
    id {{id}},
    collection TEXT NOT NULL,
    doc_id TEXT NOT NULL,
    data TEXT NOT NULL,
    version BIGINT NOT NULL DEFAULT 1,
    business_id BIGINT REFERENCES businesses (id) ON DELETE CASCADE,
    created_at TEXT NOT NULL DEFAULT {{now}},
    updated_at TEXT NOT NULL DEFAULT {{now}},
    UNIQUE (collection, doc_id)
);
CREATE INDEX realtime_documents_business ON realtime_documents (business_id, collection);
