#!/usr/bin/env bash
# Renders the key states of every scene, held upright and sideways, into docs/screens/ (the
# README's gallery): the start scene, the tutorial's first two steps, the arena in play and at
# its end, the sea game's aim and two outcomes, and the playground; the player's results panel
# after a short match, and the looks a levelled player chose, on the start scene and in the arena;
# and the README's two store pictures of a player winning.
#
#   scripts/render-screens.sh [--binary PATH] [--out DIR] [--only STATE] [--sizes "WxH WxH"]
#   scripts/render-screens.sh --check-stale
#
# Each picture rendered is noted in rendered.txt beside it with the commit it was rendered on.
# --check-stale renders nothing: it fails, naming them, when a picture of docs/screens/ is
# missing or unnoted, or when the files that build its scene changed in a commit after the one
# it was rendered on (so the picture may no longer show the scene as it is). A render that
# comes out the same as before still counts: the note says when it was looked at.
#
# Each state starts from an empty data folder (a first launch). Without a display the game runs
# under xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."

binary=build/release/src/app/tiltyard
out=docs/screens
only=""
sizes="360x780 780x360"
check_stale=0
while [ $# -gt 0 ]; do
  case "$1" in
    --check-stale) check_stale=1; shift ;;
    --binary) binary="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --only) only="$2"; shift 2 ;;
    --sizes) sizes="$2"; shift 2 ;;
    *) echo "render-screens: unknown option $1" >&2; exit 2 ;;
  esac
done

# The files that build each scene (a change to one of them may change its pictures).
scene_sources() {
  case "$1" in
    0) echo src/content/StartScene.cpp src/content/SoundToggles.cpp src/hud/StartSceneControll.cpp ;;
    1) echo src/content/TutorialContent.cpp src/arena/Tutorial.cpp ;;
    2) echo src/content/ArenaScene.cpp src/content/ArenaHud.cpp src/content/ArenaProps.cpp ;;
    SeaShot) echo src/content/SeaShotScene.cpp ;;
    Playground) echo src/content/PlaygroundScene.cpp ;;
    *) echo "render-screens: no sources listed for scene $1" >&2; return 1 ;;
  esac
}

run_game() {
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1400x1400x24" "$binary" "$@"
  else
    "$binary" "$@"
  fi
}

# name scene seconds input: "ride" holds a finger low in the middle and drags it up (the rider
# rides forward), "press" puts a finger down and moves it a little, "strike" rides forward and
# lifts the finger to charge (with the run's fixed seed it knocks a bot off: the upgrade wheel),
# "tap" taps the middle once, "tapsoon" a little earlier, "-" is no input. The arena's riders
# are the same whatever the screen, so the knock-out and the player's fall (16 s) happen in both
# orientations. A state named *colour-blind* starts with the colour-blind-safe palette chosen.
# "lancetab" opens the Lance tab, "dailytap" presses the Daily button (a newcomer's shows the
# rules card). A seed of "-" is none. "win" is the store pictures' player: a returning rider who rides in a new direction every two
# seconds and strikes whatever the aim line holds, in a 30-second match of quick riders and
# short-sighted bots (a tuning of its own); with seed 15 the player wins clearly, in both
# orientations. "bot" is a bots-only match: the run is recorded headless with --bots-only and the recording
# replayed in the window (its outcome checked); with seed 40 the rider of slot 0 wins it late. A fifth column picks the seed, a sixth the one size of that state.
# A state ending in -en, -es or -de is played in that language (the locale says it, as a
# player's system would), on a phone held upright: the start scene and the results in each.
# This list is every picture the README and the metainfo show.
states="
store-win 2 32 win 15 1280x720
store-play 2 24 win 15 390x844
start 0 2 -
tutorial-start 1 1.5 -
tutorial-smash 1 5 ride
arena 2 3 press
arena-upgrade 2 3.3 strike
arena-revive 2 16 -
arena-win 2 122 -
arena-colour-blind 2 3 press
sea-aim SeaShot 0.8 -
sea-shore SeaShot 10 tap
sea-shark SeaShot 10 tapsoon
playground Playground 4 -
arena-results 2 9.3 strike
start-looks 0 1 -
start-records 0 1 speedtab
start-lance 0 1 lancetab
arena-looks 2 3 press
start-en 0 2 - 1 360x640
start-es 0 2 - 1 360x640
start-de 0 2 - 1 360x640
arena-results-en 2 9.3 strike 1 360x640
arena-results-es 2 9.3 strike 1 360x640
arena-results-de 2 9.3 strike 1 360x640
arena-levelup 2 9.3 strike 1 360x640
arena-levelup 2 9.3 strike 1 640x360
rules-card 0 1 dailytap - 360x640
rules-card 0 1 dailytap - 640x360
"

# The language a state is played in, from its name; English for the rest.
state_language() {
  case "$1" in *-es) echo es ;; *-de) echo de ;; *) echo en ;; esac
}
state_locale() {
  case "$1" in *-es) echo es_ES.UTF-8 ;; *-de) echo de_DE.UTF-8 ;; *) echo C.UTF-8 ;; esac
}

if [ "$check_stale" -eq 1 ]; then
  git rev-parse --git-dir >/dev/null 2>&1 || { echo "render-screens: not a git checkout; nothing to compare" >&2; exit 77; }
  stale=0 checked=0
  while read -r name scene seconds input seed state_size; do
    [ -n "$name" ] || continue
    for size in ${state_size:-$sizes}; do
      shape=portrait
      [ "${size%x*}" -gt "${size#*x}" ] && shape=landscape
      picture="$out/$name-$shape.png"
      checked=$((checked + 1))
      rendered_in=$(sed -n "s/^$name-$shape.png \([0-9a-f]*\)\$/\1/p" "$out/rendered.txt" 2>/dev/null | tail -1)
      if [ ! -s "$picture" ] || [ -z "$rendered_in" ] || ! git cat-file -e "$rendered_in^{commit}" 2>/dev/null; then
        echo "render-screens: $picture is missing or not noted in $out/rendered.txt with a commit of this repository" >&2
        stale=$((stale + 1))
        continue
      fi
      # shellcheck disable=SC2046
      texts=""
      case "$name" in *-en|*-es|*-de) texts="resources/texts/$(state_language "$name").json" ;; esac
      changed=$(git rev-list -1 "$rendered_in..HEAD" -- $(scene_sources "$scene") $texts)
      if [ -n "$changed" ]; then
        echo "render-screens: $picture is older than its scene (changed in $(git log -1 --format='%h %s' "$changed"))" >&2
        stale=$((stale + 1))
      fi
    done
  done <<<"$states"
  if [ "$stale" -gt 0 ]; then
    echo "render-screens: $stale of $checked pictures to render again: scripts/render-screens.sh, then commit docs/screens/" >&2
    exit 1
  fi
  echo "render-screens: all $checked pictures show their scenes as they are"
  exit 0
fi

[ -x "$binary" ] || { echo "render-screens: no game at $binary (run make build)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

rendered=0
while read -r name scene seconds input seed state_size; do
  [ -n "$name" ] || continue
  [ -z "$only" ] || [ "$only" = "$name" ] || continue
  state_sizes="$sizes"
  [ -z "${state_size:-}" ] || state_sizes="$state_size"
  for size in $state_sizes; do
    w=${size%x*}
    h=${size#*x}
    script="$work/$name-$size.json"
    case "$input" in
      ride) printf '[{"t":0.5,"pointer":"down","x":%d,"y":%d},{"t":0.6,"pointer":"move","x":%d,"y":%d}]' \
              $((w / 2)) $((h / 4)) $((w / 2)) $((h / 4 + h / 8)) >"$script" ;;
      press) printf '[{"t":1.0,"pointer":"down","x":%d,"y":%d},{"t":1.1,"pointer":"move","x":%d,"y":%d}]' \
               $((w / 2)) $((h / 4)) $((w / 2 + 15)) $((h / 4 + 30)) >"$script" ;;
      strike) short=$((w < h ? w : h))
              printf '[{"t":0.5,"pointer":"down","x":%d,"y":%d},{"t":0.6,"pointer":"move","x":%d,"y":%d},{"t":2.0,"pointer":"up","x":%d,"y":%d}]' \
                $((w / 2)) $((h * 31 / 100)) $((w / 2)) $((h * 31 / 100 + short * 10 / 72)) $((w / 2)) $((h * 31 / 100 + short * 10 / 72)) >"$script" ;;
      tap) printf '[{"t":1.0,"pointer":"down","x":%d,"y":%d},{"t":1.1,"pointer":"up","x":%d,"y":%d}]' \
             $((w / 2)) $((h / 2)) $((w / 2)) $((h / 2)) >"$script" ;;
      tapsoon) printf '[{"t":0.3,"pointer":"down","x":%d,"y":%d},{"t":0.4,"pointer":"up","x":%d,"y":%d}]' \
                 $((w / 2)) $((h / 2)) $((w / 2)) $((h / 2)) >"$script" ;;
      speedtab) printf '[{"t":0.3,"click":"SpeedTab"}]' >"$script" ;;
      lancetab) printf '[{"t":0.3,"click":"SpearTab"}]' >"$script" ;;
      dailytap) printf '[{"t":0.3,"click":"DailyButton"}]' >"$script" ;;
      win) /usr/bin/python3 - "$w" "$h" >"$script" <<'PY'
import json, math, sys
w, h = int(sys.argv[1]), int(sys.argv[2])
r, events, t, i = min(w, h) // 8, [], 0.5, 0
while t < 40:
    a = i * 1.3
    x, y = int(w // 2 + r * math.cos(a)), int(h // 2 + r * math.sin(a))
    events += [{"t": round(t, 2), "pointer": "down", "x": w // 2, "y": h // 2},
               {"t": round(t + 0.1, 2), "pointer": "move", "x": x, "y": y},
               {"t": round(t + 1.6, 2), "pointer": "up", "x": x, "y": y}]
    t, i = t + 2.0, i + 1
print(json.dumps(events))
PY
           ;;
      *) script="" ;;
    esac
    shape=portrait
    [ "$w" -gt "$h" ] && shape=landscape
    data="$work/data-$name-$size"
    mkdir -p "$data"
    # The colour-blind-safe rider palette, as the start scene's colour button stores it.
    case "$name" in *colour-blind*) printf '{"Palette": 1}\n' >"$data/settings.json" ;; esac
    # A returning player: a few matches played, level 5, a speckled coat, a gold lance and a
    # blue and white pennant; the results come after an 8-second match that beats the best.
    case "$name" in
      *-looks|*-records|start-lance|arena-results|arena-results-*|store-*)
        printf '{"PlayerName": "Sir Wobbleton", "tutorial": 3}\n' >"$data/settings.json"
        printf '{"matches": 12, "wins": 2, "topThree": 5, "bestScore": 0, "bestRank": 2, "knockOuts": 23, "bestStreak": 0, "playTime": 1440, "xp": 820, "coat": 3, "lance": 3, "pennant": 2}\n' >"$data/records.json" ;;
    esac
    extra=()
    if [ "$input" = win ]; then
      printf '{"timer": 30, "playerSpeed": 14, "playerDistanceTargeting": 20, "botDistanceTargeting": 2, "botSpeed": 5}\n' >"$data/tuning.json"
      extra=(--tuning "$data/tuning.json")
    fi
    # Ten experience short of level 6: the short match's results show the level reached.
    if [ "$name" = arena-levelup ]; then
      printf '{"PlayerName": "Sir Wobbleton", "tutorial": 3}\n' >"$data/settings.json"
      printf '{"matches": 14, "wins": 2, "topThree": 5, "bestScore": 40, "bestRank": 2, "xp": 1240, "coat": 3, "lance": 3, "pennant": 2}\n' >"$data/records.json"
      printf '{"timer": 8}\n' >"$data/tuning.json"
      extra=(--tuning "$data/tuning.json")
    fi
    if [ "${name%-[a-z][a-z]}" = arena-results ] || [ "$name" = arena-results ]; then
      printf '{"timer": 8}\n' >"$data/tuning.json"
      extra=(--tuning "$data/tuning.json" --seed 1)
    fi
    args=(--scene "$scene" --screen "$size" --seconds "$seconds" --data-dir "$data" --screenshot "$out/$name-$shape.png")
    [ -n "$script" ] && args+=(--input "$script")
    args+=("${extra[@]}")
    [ -n "${seed:-}" ] && [ "$seed" != - ] && args+=(--seed "$seed")
    if [ "$input" = bot ]; then
      replay="$work/$name-$size.replay.json"
      if ! "$binary" --headless --bots-only --scene "$scene" --screen "$size" --seconds "$seconds" \
             ${seed:+--seed "$seed"} --data-dir "$data" --record "$replay" >"$work/log" 2>&1; then
        echo "render-screens: recording $name at $size failed:" >&2
        cat "$work/log" >&2
        exit 1
      fi
      mkdir -p "$data-window"
      args=(--replay "$replay" --data-dir "$data-window" --screenshot "$out/$name-$shape.png")
    fi
    if ! LC_ALL= LC_MESSAGES= LANG="$(state_locale "$name")" run_game "${args[@]}" >"$work/log" 2>&1; then
      echo "render-screens: $name at $size failed:" >&2
      cat "$work/log" >&2
      exit 1
    fi
    echo "$out/$name-$shape.png"
    # The note of what was rendered on which commit (one line a picture, the latest kept).
    commit=$(git rev-parse HEAD 2>/dev/null || echo unknown)
    { grep -v "^$name-$shape.png " "$out/rendered.txt" 2>/dev/null || true; echo "$name-$shape.png $commit"; } \
      | sort >"$work/rendered.txt"
    mv "$work/rendered.txt" "$out/rendered.txt"
    rendered=$((rendered + 1))
  done
done <<<"$states"

if [ "$rendered" -eq 0 ]; then
  echo "render-screens: no state named $only" >&2
  exit 2
fi
