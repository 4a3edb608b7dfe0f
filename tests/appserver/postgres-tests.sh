#!/usr/bin/env bash
# The procedure tests once more, and two servers on one database, on PostgreSQL: on the server
# that VRN_TEST_DATABASE names (its password in PGPASSWORD), or else on a private cluster
# (scripts/pg-cluster.sh) started for the run and stopped after it.
#
#   postgres-tests.sh TESTS_DIR     (the folder of the built test programs)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 1 ] || { echo "usage: $0 TESTS_DIR" >&2; exit 2; }
tests=$(cd "$1" && pwd)

if [ -z "${VRN_TEST_DATABASE:-}" ]; then
  exec bash "$here/../../scripts/pg-cluster.sh" run -- bash "$here/postgres-tests.sh" "$tests"
fi

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# Each test makes databases of its own, so they run side by side.
procedure_tests=(tst_procedures tst_menuprocedures tst_moduleprocedures tst_gridinfoprocedures tst_bigsaleprocedures
  tst_bookmarkprocedures tst_noticeprogramprocedures
  tst_sessionstore tst_servermethods tst_database)
pids=()
for t in "${procedure_tests[@]}"; do
  "$tests/$t" -silent >"$logs/$t.log" 2>&1 &
  pids+=($!)
done
failed=()
for i in "${!procedure_tests[@]}"; do
  wait "${pids[$i]}" || failed+=("${procedure_tests[$i]}")
done
"$tests/tst_twoservers" -silent >"$logs/tst_twoservers.log" 2>&1 || failed+=(tst_twoservers)

for t in "${procedure_tests[@]}" tst_twoservers; do
  echo "== $t"
  cat "$logs/$t.log"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed on PostgreSQL: ${failed[*]}" >&2
  exit 1
fi
