-- The number of activity-log entries per business (0 for entries without a
-- business), kept by the audit hook in the writing transaction, so an
-- unfiltered list counts its rows without scanning them. Indexes for the
-- action and entity filters, newest first.

CREATE TABLE activity_log_totals (
    business_id BIGINT PRIMARY KEY,
    total BIGINT NOT NULL DEFAULT 0
);
INSERT INTO activity_log_totals (business_id, total)
    SELECT COALESCE(business_id, 0), COUNT(*) FROM activity_log GROUP BY COALESCE(business_id, 0);

CREATE INDEX activity_log_business_action ON activity_log (business_id, action, id);
CREATE INDEX activity_log_business_entity ON activity_log (business_id, entity_type, id);
