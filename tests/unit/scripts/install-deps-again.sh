#!/usr/bin/env bash
# On a machine scripts/install-deps.sh has set up, running it again calls no package tool: every
# name it lists is a package installed under that very name. The package tools are stand-ins
# here that only note the call.
set -euo pipefail
script="$1"
tools=$(mktemp -d)
trap 'rm -rf "$tools"' EXIT
for tool in apt-get apt sudo; do
  printf '#!/bin/sh\necho "%s $*" >> "%s/called"\n' "$tool" "$tools" > "$tools/$tool"
  chmod +x "$tools/$tool"
done
PATH="$tools:$PATH" bash "$script"
if [[ -s "$tools/called" ]]; then
  echo "install-deps.sh called a package tool on a set-up machine:"
  cat "$tools/called"
  exit 1
fi
echo "no package tool called"
