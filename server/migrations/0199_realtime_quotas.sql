-- Anonymous visitors' realtime documents are bounded: each document keeps
-- the visitor who created it and its size, and realtime_usage holds every
-- visitor's count and bytes, changed in the writing transaction.
ALTER TABLE realtime_documents ADD COLUMN owner TEXT;
ALTER TABLE realtime_documents ADD COLUMN bytes BIGINT NOT NULL DEFAULT 0;
CREATE TABLE realtime_usage (
    owner TEXT PRIMARY KEY,
    documents BIGINT NOT NULL DEFAULT 0,
    bytes BIGINT NOT NULL DEFAULT 0
);
