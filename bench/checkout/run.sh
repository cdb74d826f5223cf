#!/usr/bin/env bash
# Builds and runs the checkout benchmark: SQLite always, PostgreSQL as well
# when TALVORA_TEST_PG_URL is set (run it inside scripts/with-postgres).
# Extra arguments go to bench-checkout (--seconds, --clients, ...).
set -euo pipefail
cd "$(dirname "$0")/../.."
# PostgreSQL is measured with its default durability: a test server (fsync
# off) is replaced by a durable one of this run's own.
if [ -n "${TALVORA_TEST_PG_URL:-}" ] && [ "${TALVORA_PG_DURABLE:-0}" != 1 ]; then
  exec env TALVORA_PG_DURABLE=1 scripts/with-postgres "bench/$(basename "$(dirname "$0")")/run.sh" "$@"
fi
build=${TALVORA_BUILD_DIR:-build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j "${TALVORA_JOBS:-$(nproc)}" --target bench-checkout talvora-server >/dev/null
exec "$build/bench/checkout/bench-checkout" --server "$build/server/talvora-server" "$@"
