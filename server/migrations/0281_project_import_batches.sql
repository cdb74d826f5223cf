-- Bulk imports of a project's entry tables are import batches too: a batch
-- names the project it fed and keeps the rows it refused (their count and
-- the first of their messages, as JSON); the entries it created carry its id,
-- so deleting the batch removes exactly those.
ALTER TABLE import_batches ADD COLUMN project_id BIGINT REFERENCES projects (id) ON DELETE CASCADE;
ALTER TABLE import_batches ADD COLUMN error_count BIGINT NOT NULL DEFAULT 0;
ALTER TABLE import_batches ADD COLUMN errors TEXT;
CREATE INDEX import_batches_project ON import_batches (project_id, module, id) WHERE project_id IS NOT NULL;

ALTER TABLE project_incomes ADD COLUMN import_batch_id BIGINT REFERENCES import_batches (id) ON DELETE SET NULL;
ALTER TABLE project_call_center_entries ADD COLUMN import_batch_id BIGINT REFERENCES import_batches (id) ON DELETE SET NULL;
ALTER TABLE project_category_entries ADD COLUMN import_batch_id BIGINT REFERENCES import_batches (id) ON DELETE SET NULL;
CREATE INDEX project_incomes_import_batch ON project_incomes (import_batch_id) WHERE import_batch_id IS NOT NULL;
CREATE INDEX project_call_center_import_batch ON project_call_center_entries (import_batch_id) WHERE import_batch_id IS NOT NULL;
CREATE INDEX project_category_import_batch ON project_category_entries (import_batch_id) WHERE import_batch_id IS NOT NULL;
