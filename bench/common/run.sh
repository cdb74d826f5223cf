# Sourced by bench/<name>/run.sh after `set -euo pipefail`:
#   . "$(dirname "$0")/../common/run.sh"
#   bench_run <target> [--wrk] -- <arguments of the benchmark>
# From the repository's root: PostgreSQL is measured with its default
# durability (a test server of scripts/with-postgres, fsync off, is replaced
# by a durable one of this run's own), the build folder (TALVORA_BUILD_DIR,
# default build) is configured when new, <target> and talvora-server are
# built (TALVORA_JOBS jobs, default 4), and the benchmark runs with
# --server <talvora-server> and the arguments. --wrk: the benchmark needs wrk.
bench_run() {
  local target=$1 needs_wrk=0
  shift
  [ "${1:-}" = --wrk ] && { needs_wrk=1; shift; }
  [ "${1:-}" = -- ] && shift
  local name
  name=$(basename "$(dirname "$0")")
  cd "$(dirname "$0")/../.."
  if [ -n "${TALVORA_TEST_PG_URL:-}" ] && [ "${TALVORA_PG_DURABLE:-0}" != 1 ]; then
    exec env TALVORA_PG_DURABLE=1 scripts/with-postgres "bench/$name/run.sh" "$@"
  fi
  local build=${TALVORA_BUILD_DIR:-build}
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVORA_BUILD_BENCH=ON >/dev/null
  fi
  cmake --build "$build" -j "${TALVORA_JOBS:-4}" --target "$target" talvora-server >/dev/null
  if [ "$needs_wrk" = 1 ]; then
    command -v wrk >/dev/null || { echo "run.sh: wrk is missing (Debian package wrk)" >&2; exit 1; }
  fi
  exec "$build/bench/$name/$target" --server "$build/server/talvora-server" "$@"
}
