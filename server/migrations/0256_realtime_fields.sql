-- The field values of realtime documents, so a query filtered by a value
-- reads the matching documents instead of its whole collection: one row per
-- top-level field holding a plain value (and per plain element of a
-- top-level array), kept in the transaction that writes the document.
-- fields_indexed tells the documents whose rows are in place; a collection
-- with any document not yet indexed is read whole.
CREATE TABLE realtime_fields (
    collection TEXT NOT NULL,
    field TEXT NOT NULL,
    value_key TEXT NOT NULL,
    doc_id TEXT NOT NULL,
    PRIMARY KEY (collection, field, value_key, doc_id)
);
CREATE INDEX realtime_fields_document ON realtime_fields (collection, doc_id);
ALTER TABLE realtime_documents ADD COLUMN fields_indexed INTEGER NOT NULL DEFAULT 0;
CREATE INDEX realtime_documents_unindexed ON realtime_documents (collection) WHERE fields_indexed = 0;
