#!/usr/bin/env bash
# scripts/install-deps.sh waits while another install holds the package manager's lock, then
# installs; it still fails at once on any other error. The package tools are stand-ins on PATH.
set -euo pipefail
script="$(cd "$(dirname "$0")/../.." && pwd)/scripts/install-deps.sh"
stubs="$(mktemp -d)"
trap 'rm -rf "$stubs"' EXIT

cat >"$stubs/dpkg-query" <<'S'
#!/bin/sh
exit 1
S
# apt-get fails on the lock as many times as $stubs/locked says, then does what $stubs/then says.
cat >"$stubs/apt-get" <<S
#!/bin/sh
echo "\$*" >>"$stubs/calls"
n=\$(cat "$stubs/locked")
if [ "\$n" -gt 0 ]; then
  echo \$((n - 1)) >"$stubs/locked"
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
exec sh -c "\$(cat "$stubs/then")"
S
cat >"$stubs/sleep" <<'S'
#!/bin/sh
exit 0
S
printf '#!/bin/sh\nexec "$@"\n' >"$stubs/sudo"
chmod +x "$stubs"/*

run() { PATH="$stubs:$PATH" bash "$script" >"$stubs/out" 2>&1; }
passed=0 failed=0
check() { if eval "$2"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $1" >&2; cat "$stubs/out" >&2; fi; }

echo 3 >"$stubs/locked"; echo "exit 0" >"$stubs/then"; : >"$stubs/calls"
if run; then code=0; else code=$?; fi
check "waits out a held lock and installs" '[ $code -eq 0 ] && grep -q " install " "$stubs/calls"'
check "says once that it waits" '[ "$(grep -c "holds the lock" "$stubs/out")" -eq 1 ]'
check "passes apt a lock timeout" 'grep -q "DPkg::Lock::Timeout" "$stubs/calls"'

echo 0 >"$stubs/locked"; echo "echo 'E: Unable to locate package nothing' >&2; exit 100" >"$stubs/then"; : >"$stubs/calls"
if run; then code=0; else code=$?; fi
check "another error fails at once" '[ $code -ne 0 ] && [ "$(wc -l <"$stubs/calls")" -eq 1 ] && grep -q "Unable to locate" "$stubs/out"'

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
