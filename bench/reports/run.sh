#!/usr/bin/env bash
# Builds and runs the reports benchmark: SQLite always, PostgreSQL as well
# when TALVORA_TEST_PG_URL is set (run it inside scripts/with-postgres). Extra
# arguments go to bench-reports (--seconds, --orders, --businesses, ...).
set -euo pipefail
cd "$(dirname "$0")/../.."
# PostgreSQL is measured with its default durability: a test server (fsync
# off) is replaced by a durable one of this run's own.
if [ -n "${TALVORA_TEST_PG_URL:-}" ] && [ "${TALVORA_PG_DURABLE:-0}" != 1 ]; then
  exec env TALVORA_PG_DURABLE=1 scripts/with-postgres "bench/$(basename "$(dirname "$0")")/run.sh" "$@"
fi
build=${TALVORA_BUILD_DIR:-build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVORA_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build" -j "${TALVORA_JOBS:-4}" --target bench-reports talvora-server >/dev/null
command -v wrk >/dev/null || { echo "run.sh: wrk is missing (Debian package wrk)" >&2; exit 1; }
exec "$build/bench/reports/bench-reports" --server "$build/server/talvora-server" "$@"
