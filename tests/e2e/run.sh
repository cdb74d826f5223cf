#!/usr/bin/env bash
# Runs the end-to-end journeys in headless Chromium against a fresh
# talvora-server: once on SQLite and, when TALVORA_TEST_PG_URL is set, once on
# a fresh PostgreSQL database. Each database first gets the demo businesses
# (--seed-demo), every demo account with the password TALVORA_E2E_DEMO_PASSWORD
# (a test value by default). Builds nothing: it expects scripts/build to have
# produced build/server/talvora-server. Screenshots of failures go to
# test-results/e2e-<database>/. Extra arguments go to Playwright.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

server_bin=${TALVORA_SERVER:-$root/build/server/talvora-server}
clock_bin=${TALVORA_CLOCK_SIMULATOR:-$root/build/server/people/attendance/talvora-clock-simulator}
google_bin=${TALVORA_FAKE_GOOGLE:-$root/build/server/talvora-fake-google}
store_bin=${TALVORA_STORE_FAKE:-$root/build/server/catalog/ecommerce/tests/talvora-store-fake}
playwright=$root/node_modules/.bin/playwright
[ -x "$server_bin" ] || { echo "e2e: $server_bin not found (run scripts/build)" >&2; exit 1; }
[ -x "$clock_bin" ] || { echo "e2e: $clock_bin not found (run scripts/build)" >&2; exit 1; }
[ -x "$google_bin" ] || { echo "e2e: $google_bin not found (run scripts/build)" >&2; exit 1; }
[ -x "$store_bin" ] || { echo "e2e: $store_bin not found (run scripts/build)" >&2; exit 1; }
[ -x "$playwright" ] || { echo "e2e: Playwright is not installed (run npm ci)" >&2; exit 1; }
if [ -z "${TALVORA_CHROMIUM:-}" ]; then
  TALVORA_CHROMIUM=$(command -v chromium || true)
  [ -n "$TALVORA_CHROMIUM" ] || { echo "e2e: chromium not found (apt-get install chromium, or set TALVORA_CHROMIUM)" >&2; exit 1; }
fi
export TALVORA_CHROMIUM
export TALVORA_E2E_DEMO_PASSWORD=${TALVORA_E2E_DEMO_PASSWORD:-Journey7Harbour}

server_pid=
clock_pid=
google_pid=
store_pid=
data_dir=
pg_name=
cleanup() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=
  fi
  if [ -n "$clock_pid" ]; then
    kill "$clock_pid" 2>/dev/null || true
    wait "$clock_pid" 2>/dev/null || true
    clock_pid=
  fi
  if [ -n "$google_pid" ]; then
    kill "$google_pid" 2>/dev/null || true
    wait "$google_pid" 2>/dev/null || true
    google_pid=
  fi
  if [ -n "$store_pid" ]; then
    kill "$store_pid" 2>/dev/null || true
    wait "$store_pid" 2>/dev/null || true
    store_pid=
  fi
  if [ -n "$pg_name" ]; then
    dropdb --maintenance-db="$TALVORA_TEST_PG_URL" --if-exists --force "$pg_name" >/dev/null 2>&1 || true
    pg_name=
  fi
  if [ -n "$data_dir" ]; then
    rm -rf "$data_dir"
    data_dir=
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Creates the demo businesses and accounts in a fresh database.
seed_demo() {
  local database=$1
  TALVORA_DEMO_PASSWORD=$TALVORA_E2E_DEMO_PASSWORD "$server_bin" --seed-demo --data-dir "$data_dir" \
    --database "$database" --log-level warn >"$data_dir/seed.out" 2>"$data_dir/seed.err" || {
    echo "e2e: --seed-demo failed" >&2
    cat "$data_dir/seed.err" >&2
    return 1
  }
}

# started <pid> <output file> <prefix>: waits (up to a minute) for the first
# line of the output to begin with the prefix while the process runs, and
# prints the rest of that line.
started() {
  local pid=$1 out=$2 prefix=$3 rest
  for _ in $(seq 1 600); do
    rest=$(sed -n "1s/^$prefix//p" "$out")
    [ -n "$rest" ] && { echo "$rest"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Starts the local Google stand-in (sign-in, Drive list, Sheets API) on a
# free port; sets google_pid and google_url.
start_google() {
  "$google_bin" >"$data_dir/google.out" 2>"$data_dir/google.err" &
  google_pid=$!
  google_url=$(started "$google_pid" "$data_dir/google.out" 'talvora-fake-google listening on ') && return 0
  echo "e2e: the Google stand-in did not start" >&2
  cat "$data_dir/google.err" >&2
  return 1
}

# Starts the stand-in online store (its state is set by the journeys through
# its control endpoints); sets store_pid and store_url.
start_store() {
  "$store_bin" >"$data_dir/store.out" 2>"$data_dir/store.err" &
  store_pid=$!
  local port
  port=$(started "$store_pid" "$data_dir/store.out" 'talvora-store-fake listening on port ') || {
    echo "e2e: the store fake did not start" >&2
    cat "$data_dir/store.err" >&2
    return 1
  }
  store_url=http://127.0.0.1:$port
}

# Starts the service on a free loopback port; sets server_pid and base_url.
# Every journey signs up from the same loopback address, so the per-address
# sign-up limit is lifted. WooCommerce stores are reached at the stand-in,
# and the Google Sheets connector talks to the Google stand-in.
start_server() {
  local database=$1
  TALVORA_WOOCOMMERCE_API_BASE=$store_url "$server_bin" --address 127.0.0.1 --port 0 --data-dir "$data_dir" --database "$database" \
    --threads 4 --log-level warn --signup-limit 100000 \
    --sheets-client-id fake-client-id --sheets-client-secret fake-client-secret \
    --sheets-auth-url "$google_url/o/oauth2/v2/auth" --sheets-token-url "$google_url/token" \
    --sheets-api-url "$google_url" --sheets-drive-url "$google_url" \
    >"$data_dir/server.out" 2>"$data_dir/server.err" &
  server_pid=$!
  base_url=$(started "$server_pid" "$data_dir/server.out" 'talvora-server listening on ') && return 0
  echo "e2e: talvora-server did not start" >&2
  cat "$data_dir/server.err" >&2
  return 1
}

# Starts the time-clock simulator on a free port with two enrolled users and
# three punches of two days ago; sets clock_pid and clock_port.
start_clock() {
  local day
  day=$(date -d '2 days ago' +%F)
  cat >"$data_dir/clock.json" <<EOF
{"serial": "SIM-E2E-01",
 "users": [{"userId": "52", "name": "CASEY"}, {"userId": "53", "name": "VISITOR"}],
 "punches": [{"userId": "52", "time": "${day}T08:55:00"}, {"userId": "52", "time": "${day}T17:10:00"},
             {"userId": "53", "time": "${day}T09:00:00"}]}
EOF
  "$clock_bin" --data "$data_dir/clock.json" --password 4321 >"$data_dir/clock.out" 2>"$data_dir/clock.err" &
  clock_pid=$!
  clock_port=$(started "$clock_pid" "$data_dir/clock.out" 'talvora-clock-simulator listening on port ') && return 0
  echo "e2e: the clock simulator did not start" >&2
  cat "$data_dir/clock.err" >&2
  return 1
}

# One run of the suite: run_suite <label> <database or empty for SQLite> [playwright args...]
run_suite() {
  local label=$1 database=$2
  shift 2
  data_dir=$(mktemp -d /tmp/talvora-e2e.XXXXXX)
  [ -n "$database" ] || database=$data_dir/talvora.db
  seed_demo "$database" || { cleanup; return 1; }
  start_google || { cleanup; return 1; }
  start_store || { cleanup; return 1; }
  start_server "$database" || { cleanup; return 1; }
  start_clock || { cleanup; return 1; }
  echo "== end-to-end journeys on $label ($base_url)"
  local status=0
  TALVORA_E2E_BASE_URL=$base_url TALVORA_E2E_DATA_DIR=$data_dir TALVORA_E2E_DATABASE=$database \
    TALVORA_E2E_CLOCK_PORT=$clock_port TALVORA_E2E_GOOGLE_URL=$google_url TALVORA_E2E_STORE_URL=$store_url \
    TALVORA_E2E_SERVER=$server_bin TALVORA_E2E_OUTPUT=$root/test-results/e2e-$label \
    "$playwright" test -c "$root/tests/e2e/playwright.config.ts" "$@" || status=$?
  if [ "$status" -ne 0 ] && [ -s "$data_dir/server.err" ]; then
    echo "-- talvora-server log ($label)" >&2
    tail -n 50 "$data_dir/server.err" >&2
  fi
  cleanup
  return "$status"
}

failed=0
run_suite sqlite "" "$@" || failed=1

if [ -n "${TALVORA_TEST_PG_URL:-}" ]; then
  pg_name="talvora_e2e_$$_$RANDOM"
  createdb --maintenance-db="$TALVORA_TEST_PG_URL" "$pg_name"
  # The same server address with the fresh database's name in place of the path.
  pg_path=${TALVORA_TEST_PG_URL%%\?*}
  pg_query=${TALVORA_TEST_PG_URL#"$pg_path"}
  pg_url="${pg_path%/*}/$pg_name$pg_query"
  run_suite postgres "$pg_url" "$@" || failed=1
fi

exit "$failed"
