#!/usr/bin/env bash
# Renders the key states of every scene, held upright and sideways, into docs/screens/ (the
# README's gallery): the start scene, the tutorial's first two steps, the arena in play and at
# its end, the sea game's aim and two outcomes, and the playground; the player's results panel
# after a short match, and the looks a levelled player chose, on the start scene and in the arena.
#
#   scripts/render-screens.sh [--binary PATH] [--out DIR] [--only STATE] [--sizes "WxH WxH"]
#
# Each state starts from an empty data folder (a first launch). Without a display the game runs
# under xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."

binary=build/release/src/app/tiltyard
out=docs/screens
only=""
sizes="360x780 780x360"
while [ $# -gt 0 ]; do
  case "$1" in
    --binary) binary="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --only) only="$2"; shift 2 ;;
    --sizes) sizes="$2"; shift 2 ;;
    *) echo "render-screens: unknown option $1" >&2; exit 2 ;;
  esac
done
[ -x "$binary" ] || { echo "render-screens: no game at $binary (run make build)" >&2; exit 1; }

run_game() {
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1400x1400x24" "$binary" "$@"
  else
    "$binary" "$@"
  fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# name scene seconds input: "ride" holds a finger low in the middle and drags it up (the rider
# rides forward), "press" puts a finger down and moves it a little, "strike" rides forward and
# lifts the finger to charge (with the run's fixed seed it knocks a bot off: the upgrade wheel),
# "tap" taps the middle once, "tapsoon" a little earlier, "-" is no input. The arena's riders
# are the same whatever the screen, so the knock-out and the player's fall (16 s) happen in both
# orientations. A state named *colour-blind* starts with the colour-blind-safe palette chosen.
states="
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
arena-looks 2 3 press
"

rendered=0
while read -r name scene seconds input; do
  [ -n "$name" ] || continue
  [ -z "$only" ] || [ "$only" = "$name" ] || continue
  for size in $sizes; do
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
      *-looks|*-records|arena-results)
        printf '{"PlayerName": "Sir Wobbleton", "tutorial": 3}\n' >"$data/settings.json"
        printf '{"matches": 12, "wins": 2, "topThree": 5, "bestScore": 0, "bestRank": 2, "knockOuts": 23, "bestStreak": 0, "playTime": 1440, "xp": 820, "coat": 3, "lance": 3, "pennant": 2}\n' >"$data/records.json" ;;
    esac
    extra=()
    if [ "$name" = arena-results ]; then
      printf '{"timer": 8}\n' >"$data/tuning.json"
      extra=(--tuning "$data/tuning.json" --seed 1)
    fi
    args=(--scene "$scene" --screen "$size" --seconds "$seconds" --data-dir "$data" --screenshot "$out/$name-$shape.png")
    [ -n "$script" ] && args+=(--input "$script")
    args+=("${extra[@]}")
    if ! run_game "${args[@]}" >"$work/log" 2>&1; then
      echo "render-screens: $name at $size failed:" >&2
      cat "$work/log" >&2
      exit 1
    fi
    echo "$out/$name-$shape.png"
    rendered=$((rendered + 1))
  done
done <<<"$states"

if [ "$rendered" -eq 0 ]; then
  echo "render-screens: no state named $only" >&2
  exit 2
fi
