#!/usr/bin/env bash
# The metainfo's screenshots are where it says: each address ends in docs/screens/NAME, that
# picture is in the repository at its stated size, and, when the network is there, the address
# serves those very bytes. Without a network the fetch is skipped, and the line says so.
# Usage: scripts/check-screenshots.sh METAINFO_XML
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
metainfo="${1:?usage: scripts/check-screenshots.sh METAINFO_XML}"
fail() { echo "check-screenshots: $*" >&2; exit 1; }
entries="$(grep -o '<image type="source" width="[0-9]*" height="[0-9]*">[^<]*</image>' "$metainfo" \
  | sed -E 's|.*width="([0-9]*)" height="([0-9]*)">([^<]*)<.*|\1 \2 \3|')"
[ -n "$entries" ] || fail "$metainfo lists no screenshot"
online=0
first="$(echo "$entries" | head -n 1 | cut -d' ' -f3)"
host="$(echo "$first" | sed -E 's|^https://([^/]*)/.*|\1|')"
if command -v curl >/dev/null && getent hosts "$host" >/dev/null 2>&1 && curl -s -o /dev/null --max-time 10 "https://$host/"; then online=1; fi
count=0
while read -r width height url; do
  name="${url##*/docs/screens/}"
  [ "$name" != "$url" ] || fail "$url is not an address of docs/screens/"
  file="$root/docs/screens/$name"
  [ -s "$file" ] || fail "$url names docs/screens/$name, which is not in the repository"
  size="$(/usr/bin/python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$file")"
  [ "$size" = "$width $height" ] || fail "docs/screens/$name is $size, the metainfo says $width $height"
  if [ "$online" = 1 ]; then
    curl -sf --max-time 30 "$url" | cmp -s - "$file" || fail "$url does not serve docs/screens/$name as it is in the repository"
  fi
  count=$((count + 1))
done <<< "$entries"
if [ "$online" = 1 ]; then
  echo "check-screenshots: $count screenshots are in docs/screens/ and served at their addresses"
else
  echo "check-screenshots: $count screenshots are in docs/screens/; no network to $host, so their addresses were not fetched"
fi
