#!/usr/bin/env bash
# Installs the browser test's npm packages (playwright-core, pinned by tests/web/package-lock.json)
# into build/web-node and links them into tests/web, so the source tree holds no third-party code.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
dest="$here/build/web-node"
mkdir -p "$dest"
cp "$here/tests/web/package.json" "$here/tests/web/package-lock.json" "$dest/"
(cd "$dest" && npm ci --silent)
link="$here/tests/web/node_modules"
# A folder left by an earlier `npm ci` in tests/web gives way to the link.
if [ -e "$link" ] && [ ! -L "$link" ]; then rm -rf "$link"; fi
ln -sfn ../../build/web-node/node_modules "$link"
