#!/usr/bin/env bash
# Builds and runs the checkout benchmark: SQLite always, PostgreSQL as well
# when TALVORA_TEST_PG_URL is set (run it inside scripts/with-postgres).
# Extra arguments go to bench-checkout (--seconds, --clients, ...).
set -euo pipefail
. "$(dirname "$0")/../common/run.sh"
bench_run bench-checkout -- "$@"
