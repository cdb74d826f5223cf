-- Branch names are unique within a business, whatever their case. Markers
-- as in server/core/data/migrate.hpp.

CREATE UNIQUE INDEX branches_business_name ON branches (business_id, lower(name));
