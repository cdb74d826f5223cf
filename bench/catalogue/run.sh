#!/usr/bin/env bash
# Builds and runs the catalogue benchmark: SQLite always, PostgreSQL as well
# when TALVORA_TEST_PG_URL is set (run it inside scripts/with-postgres). Extra
# arguments go to bench-catalogue (--seconds, --products, --businesses, ...).
set -euo pipefail
. "$(dirname "$0")/../common/run.sh"
bench_run bench-catalogue --wrk -- "$@"
