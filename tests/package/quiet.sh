#!/usr/bin/env bash
# Runs a validator and fails when it fails or says anything at all, so that
# its warnings and hints count as much as its errors: quiet.sh COMMAND...
set -uo pipefail
out=$("$@" 2>&1)
status=$?
[ -n "$out" ] && printf '%s\n' "$out"
[ "$status" -eq 0 ] && [ -z "$out" ]
