#!/usr/bin/env bash
# The desktop install as a user gets it, checked: the desktop entry and the AppStream metainfo
# pass their validators, `cmake --install` puts every file in its place, and the program of the
# Debian package (unpacked, not installed) says its version and plays a short headless match;
# lintian passes the package, its manual page lists the options, its changelog is CHANGELOG.md's,
# and the page's manifest carries the same application id.
# Usage: scripts/check-desktop.sh [PRESET]     (after `make deb`; default preset release)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
preset="${1:-release}"
build="$root/build/$preset"
id=org.tiltyard.Tiltyard
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check-desktop: $*" >&2; exit 1; }

desktop-file-validate "$root/resources/desktop/$id.desktop"
appstreamcli validate --no-net --pedantic "$build/desktop/$id.metainfo.xml" >/dev/null
grep -q "\"id\": \"$id\"" "$root/src/app/web/page/manifest.webmanifest" || fail "the page's manifest does not carry the id $id"
bash "$root/scripts/check-screenshots.sh" "$build/desktop/$id.metainfo.xml"

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
for file in games/tiltyard share/man/man6/tiltyard.6.gz share/doc/tiltyard/changelog.gz share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
            share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/48x48/apps/$id.png \
            share/icons/hicolor/256x256/apps/$id.png; do
  [ -s "$scratch/prefix/$file" ] || fail "cmake --install left out $file"
done

deb="$root/build/deb/tiltyard_${version}_$(dpkg --print-architecture).deb"
[ -s "$deb" ] || fail "no package $deb (make deb builds it)"
dpkg-deb -x "$deb" "$scratch/deb"
copyright="$scratch/deb/usr/share/doc/tiltyard/copyright"
[ -s "$copyright" ] || fail "the package has no /usr/share/doc/tiltyard/copyright"
/usr/bin/python3 "$root/scripts/check-copyright.py" "$copyright"
lintian --fail-on error,warning "$deb" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || fail "lintian fails the package (lintian $deb says why)"
zcat "$scratch/deb/usr/share/man/man6/tiltyard.6.gz" > "$scratch/tiltyard.6"
grep -q 'fB.-.-headless' "$scratch/tiltyard.6" || fail "the manual page lists no options"
zcat "$scratch/deb/usr/share/doc/tiltyard/changelog.gz" > "$scratch/changelog"
head -n 1 "$scratch/changelog" | grep -q "^tiltyard ($version) " || fail "the package's changelog does not start with release $version"
program="$scratch/deb/usr/games/tiltyard"
said="$("$program" --version)"
[ "$said" = "tiltyard $version" ] || fail "the packaged program says '$said', not 'tiltyard $version'"
"$program" --headless --scene 2 --seconds 5 --bots-only --data-dir "$scratch/data" --report "$scratch/report.json" >/dev/null
grep -q '"name": "Arena"' "$scratch/report.json" && grep -q '"frame": 300,' "$scratch/report.json" \
  || fail "the packaged program did not play five seconds of the arena"
# The balance lab's scripts are installed and packaged beside the program, and the packaged
# program re-summarises and re-plots a study folder, its tuning read from a pipe.
for file in share/tiltyard/balance_plots.py share/tiltyard/dask_study.py; do
  [ -s "$scratch/prefix/$file" ] || fail "cmake --install left out $file"
  [ -s "$scratch/deb/usr/$file" ] || fail "the package left out $file"
done
"$program" simulate --matches 2 --jobs 2 --tuning <(echo '{"timer": 3}') --no-plots --out "$scratch/study" >/dev/null 2>&1 \
  || fail "the packaged program did not play a short study"
"$program" simulate --merge "$scratch/study" --out "$scratch/study" >/dev/null 2>&1 && [ -s "$scratch/study/win_share.png" ] \
  || fail "the packaged program did not re-summarise and plot its study"
/usr/bin/python3 "$scratch/deb/usr/share/tiltyard/balance_plots.py" "$scratch/study" \
  || fail "the packaged plotting script did not draw the study"
# The board's server is in the package with its systemd unit and runs from there.
[ -s "$scratch/deb/usr/lib/systemd/system/tiltyard-board.service" ] || fail "the package left out the board's systemd unit"
board="$scratch/deb/usr/sbin/tiltyard-board"
"$board" --help | grep -q "POST /api/daily/DATE/entries" || fail "the packaged tiltyard-board did not answer --help"
echo "check-desktop: entry, metainfo, install and package $(basename "$deb") are fine"
