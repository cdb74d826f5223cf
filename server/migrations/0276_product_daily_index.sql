-- One product's days, for its sales report.
CREATE INDEX product_daily_product ON product_daily (business_id, product_id, day);
