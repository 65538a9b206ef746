#!/usr/bin/env bash
# Times the whole test run as CI meets it: a fresh clone of this repository's HEAD, ./test.sh
# pinned to two cores (the smallest machine CI may get). Prints the wall and CPU time of the run,
# of each stage (each build, each ctest), the cases each test stage ran, and the 15 slowest tests.
#   bash scripts/bench-test-run.sh [cores, default 0,1] [folder for the clone, default a new one]
set -euo pipefail
cores=${1:-0,1}
clone=${2:-$(mktemp -d /tmp/quillby-test-run-XXXXXX)}
source_dir=$(cd "$(dirname "$0")/.." && pwd)

git clone --quiet "$source_dir" "$clone/repo"
cd "$clone/repo"
# The stages run in the clone as CI runs them; the shared folder beside the repository is not used.
log=$clone/test-run.log
TIMEFORMAT="whole run: %R s wall, %U s user, %S s system"
set +e
time taskset -c "$cores" ./test.sh >"$log" 2>&1
status=$?
set -e

echo "cores: $cores, exit status: $status, log: $log"
grep -E '^stage |cases: ' "$log" || true
echo "slowest tests (seconds, all three trees):"
cat build*/Testing/Temporary/CTestCostData.txt 2>/dev/null | awk 'NF == 3 { print $3, $1 }' | sort -rn | head -15
exit "$status"
