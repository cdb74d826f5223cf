-- How the service reaches a time clock: it dials the clock over "tcp" or
-- "udp" on its port, or the clock pushes its log ("push"). Clocks added
-- before the service could dial were set up to push.
ALTER TABLE fingerprint_devices ADD COLUMN connection TEXT NOT NULL DEFAULT 'tcp';
UPDATE fingerprint_devices SET connection = 'push';
