#!/usr/bin/env bash
# Fails when a C++ file of ours is not laid out as .clang-format says, and names the files to fix.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 -P "$(nproc)" -n 25 clang-format --dry-run --Werror 2>/tmp/format-check.$$; then
  echo "Not formatted (run clang-format -i on these files):"
  grep -o '^[^:]*\.\(cpp\|h\):' /tmp/format-check.$$ | sort -u | tr -d ':' | sed 's/^/  /'
  rm -f /tmp/format-check.$$
  exit 1
fi
rm -f /tmp/format-check.$$
echo "Formatting: every C++ file follows .clang-format."
