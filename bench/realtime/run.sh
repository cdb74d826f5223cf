#!/usr/bin/env bash
# Builds and runs the realtime fan-out benchmark: SQLite always, PostgreSQL as
# well when TALVORA_TEST_PG_URL is set (run it inside scripts/with-postgres).
# Extra arguments go to bench-realtime (--rounds, --fanout, --payload, ...).
set -euo pipefail
. "$(dirname "$0")/../common/run.sh"
bench_run bench-realtime -- "$@"
