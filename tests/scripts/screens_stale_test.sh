#!/usr/bin/env bash
# The gallery's staleness check, on a copy of the repository: a commit that changes the start
# scene after its pictures makes the check fail naming both start pictures and no other scene's;
# noted as rendered again afterwards (even when they came out the same), they pass it.
# Usage: screens_stale_test.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1 || { echo "not a git checkout: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone -q --no-hardlinks "$source_dir" "$work/repo"
cd "$work/repo"
git config user.email test@tiltyard.invalid
git config user.name test
# Render nothing: copy the script of the tree under test over the clone's.
cp "$source_dir/scripts/render-screens.sh" scripts/render-screens.sh
echo "// moved a button" >>src/content/StartScene.cpp
git commit -qam "start scene changed"
if bash scripts/render-screens.sh --check-stale 2>"$work/err"; then
  echo "a picture older than its scene passed the check"
  exit 1
fi
for picture in start-portrait start-landscape; do
  grep -q "docs/screens/$picture.png is older than its scene (changed in .* start scene changed)" "$work/err" \
    || { echo "$picture.png is not named as older than its scene:"; cat "$work/err"; exit 1; }
done
if grep -q "sea-aim-portrait.png is older than its scene (changed in .* start scene changed)" "$work/err"; then
  echo "a picture of another scene was blamed on the start scene's change"
  exit 1
fi
# Rendered again on the changed scene (here: only noted so, as a render that comes out the same
# leaves the picture as it was), the start pictures pass.
changed=$(git rev-parse HEAD)
sed -i "s/^\(start-[a-z-]*\.png\) .*/\1 $changed/" docs/screens/rendered.txt
git commit -qam "start pictures rendered again"
bash scripts/render-screens.sh --check-stale 2>"$work/err2" || true
if grep -q "screens/start-.*older than its scene" "$work/err2"; then
  echo "start pictures committed after the change are still called stale:"
  cat "$work/err2"
  exit 1
fi
echo "the staleness check names exactly the pictures of a changed scene"
