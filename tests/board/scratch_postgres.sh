#!/usr/bin/env bash
# Runs a command against a PostgreSQL of its own: initdb in a scratch folder, the server on a
# Unix socket there (no TCP port), as an unprivileged user when started as root (PostgreSQL
# refuses root). The command gets the connection string in TILTYARD_BOARD_DATABASE.
#   tests/board/scratch_postgres.sh COMMAND [ARG]...
# Exits 77 (a skip for ctest) when PostgreSQL is not installed.
set -euo pipefail
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "scratch_postgres: no PostgreSQL installed (scripts/install-deps.sh installs it)" >&2
  exit 77
fi
scratch=$(mktemp -d /tmp/tiltyard-pg.XXXXXX)
as_owner=()
owner=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  owner=nobody
  chown nobody "$scratch"
  as_owner=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi
stop() {
  "${as_owner[@]}" "$bin/pg_ctl" -D "$scratch/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap stop EXIT
cd "$scratch"
"${as_owner[@]}" "$bin/initdb" -D "$scratch/data" -U "$owner" --auth=trust -E UTF8 --locale=C >"$scratch/initdb.log" 2>&1 ||
  { cat "$scratch/initdb.log" >&2; exit 1; }
"${as_owner[@]}" "$bin/pg_ctl" -D "$scratch/data" -l "$scratch/server.log" -w -t 60 \
  -o "-c listen_addresses='' -c unix_socket_directories=$scratch -c fsync=on -c max_connections=200" start >/dev/null ||
  { cat "$scratch/server.log" >&2; exit 1; }
"${as_owner[@]}" "$bin/createdb" -h "$scratch" -U "$owner" board
cd - >/dev/null
export TILTYARD_BOARD_DATABASE="host=$scratch dbname=board user=$owner"
"$@"
