#!/usr/bin/env bash
# Offline-sale benchmark: a sale completed offline, from "Complete Sale" to
# the receipt bytes (totals, receipt, outbox write, ESC/POS), and the sync of
# 1,000 waiting sales against talvora-server on SQLite. Prints the figures
# beside their targets; exits 1 when one is missed.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${TALVORA_BUILD_DIR:-build}
cmake --build "$build" -j "${TALVORA_JOBS:-$(nproc)}" --target talvora-server >/dev/null
dir=$(mktemp -d /tmp/talvora-bench-offline.XXXXXX)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
export TALVORA_BENCH_PASSWORD=${TALVORA_BENCH_PASSWORD:-Bench-Offline-2027}
TALVORA_DEMO_PASSWORD=$TALVORA_BENCH_PASSWORD "$build/server/talvora-server" --seed-demo --data-dir "$dir" \
  --database "$dir/talvora.db" --log-level warn >/dev/null
"$build/server/talvora-server" --address 127.0.0.1 --port 0 --data-dir "$dir" --database "$dir/talvora.db" \
  --threads 4 --log-level warn >"$dir/server.out" 2>"$dir/server.err" &
server_pid=$!
for _ in $(seq 1 300); do
  url=$(sed -n '1s/^talvora-server listening on //p' "$dir/server.out")
  [ -n "$url" ] && break
  sleep 0.1
done
[ -n "${url:-}" ] || { cat "$dir/server.err" >&2; exit 1; }
TALVORA_BENCH_URL=$url npx vitest run --config bench/offline/vitest.config.ts
