#!/usr/bin/env bash
# Fails when a build holds a fused multiply-add instruction: a fused product-sum rounds once where
# the separate ones round twice, so a match computed with it ends differently from the same match
# in another build. Scans x86-64 programs and shared libraries with objdump (the FMA3 and FMA4
# forms) and WebAssembly modules with binaryen's wasm-dis (the relaxed-SIMD fused forms).
# Usage: scripts/check-fma.sh FILE...        (a program also has the shared libraries it links
#        scanned that hold the match's physics, Debian's Bullet)
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: check-fma.sh FILE..." >&2; exit 2; }
x86='[[:space:]]vf(n?m(add|sub)|maddsub|msubadd)[0-9]*[ps][sd][[:space:]]'
wasm='\((f32x4|f64x2)\.relaxed_n?(fma|madd|fms|nmadd)'
found=0
scan() {  # file
  local file="$1" hits
  case "$file" in
    *.wasm) hits="$(wasm-dis "$file" | grep -cE "$wasm" || true)" ;;
    *) hits="$(objdump -d --no-show-raw-insn "$file" | grep -cE "$x86" || true)" ;;
  esac
  if [ "$hits" != 0 ]; then
    echo "check-fma: $file holds $hits fused multiply-add instructions" >&2
    found=1
  else
    echo "check-fma: $file: none"
  fi
}
for f in "$@"; do
  [ -f "$f" ] || { echo "check-fma: $f is missing" >&2; exit 2; }
  scan "$f"
  case "$f" in
    *.wasm|*.o|*.so*) ;;
    *) for lib in $(ldd "$f" 2>/dev/null | awk '/libBullet|libLinearMath/ {print $3}'); do scan "$lib"; done ;;
  esac
done
exit "$found"
