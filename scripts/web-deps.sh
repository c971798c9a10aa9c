#!/usr/bin/env bash
# Fetches what the browser build compiles from source: Debian's source packages of Bullet and
# Dear ImGui, through a private apt configuration inside the build folder (the machine's own
# source lists and package state are left as they are). Links the header-only libraries from
# their -dev packages one folder each, never the whole system include folder.
# Usage: scripts/web-deps.sh BUILD_DIR     (idempotent: a no-op once the sources are there)
set -euo pipefail
build="${1:?usage: web-deps.sh BUILD_DIR}"
deps="$build/deps"
mkdir -p "$deps"
deps="$(cd "$deps" && pwd)"

# Header-only libraries: one link per library folder.
mkdir -p "$deps/include"
for lib in nlohmann glm; do
  [ -d "/usr/include/$lib" ] || { echo "web-deps: /usr/include/$lib is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
  ln -sfn "/usr/include/$lib" "$deps/include/$lib"
done
[ -d /usr/include/stb ] || { echo "web-deps: /usr/include/stb is missing (libstb-dev)" >&2; exit 1; }
ln -sfn /usr/include/stb "$deps/include/stb"

source_dir() { find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" 2>/dev/null | sort | tail -n 1; }
if [ -n "$(source_dir bullet)" ] && [ -n "$(source_dir imgui)" ]; then
  ln -sfn "$(source_dir bullet)" "$deps/bullet"
  ln -sfn "$(source_dir imgui)" "$deps/imgui"
  exit 0
fi

# The private apt: source entries derived from the machine's configured binary entries.
apt_dir="$deps/apt"
rm -rf "$apt_dir"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/archives/partial"
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list > "$apt_dir/sources.list"
else
  : > "$apt_dir/sources.list"
fi
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  # deb822 stanzas: every stanza that lists binary packages also gets their sources.
  sed -E 's/^Types:.*\bdeb\b.*$/Types: deb-src/' "$f" > "$apt_dir/sources.list.d/$(basename "$f")"
done
for f in /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" > "$apt_dir/sources.list.d/$(basename "$f")"
done
cat > "$apt_dir/apt.conf" <<CONF
Dir::Etc::SourceList "$apt_dir/sources.list";
Dir::Etc::SourceParts "$apt_dir/sources.list.d";
Dir::State::Lists "$apt_dir/lists";
Dir::Cache "$apt_dir/cache";
Dir::Cache::Archives "$apt_dir/archives";
Dir::State::status "$apt_dir/status";
APT::Sandbox::User "root";
CONF
: > "$apt_dir/status"
mkdir -p "$apt_dir/cache"
export APT_CONFIG="$apt_dir/apt.conf"

echo "web-deps: fetching the bullet and imgui source packages"
apt-get update -qq
mkdir -p "$deps/src"
(cd "$deps/src" && apt-get source -qq bullet imgui)
[ -n "$(source_dir bullet)" ] && [ -n "$(source_dir imgui)" ] || {
  echo "web-deps: apt-get source did not unpack bullet and imgui" >&2
  exit 1
}
ln -sfn "$(source_dir bullet)" "$deps/bullet"
ln -sfn "$(source_dir imgui)" "$deps/imgui"
