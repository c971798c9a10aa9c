#!/usr/bin/env bash
# scripts/check-fma.sh passes a build without fused multiply-adds and fails one with a planted one,
# x86-64 and (where binaryen's assembler is at hand) WebAssembly.
set -euo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-fma.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo 'double f(double a, double b, double c) { return a * b + c; }' > "$work/f.c"
gcc -O2 -c "$work/f.c" -o "$work/plain.o"
gcc -O2 -mfma -ffp-contract=fast -c "$work/f.c" -o "$work/fused.o"
bash "$check" "$work/plain.o"
if bash "$check" "$work/fused.o" 2>"$work/err"; then echo "a fused x86-64 instruction passed" >&2; exit 1; fi
grep -q "fused.o holds 1 fused" "$work/err"
if command -v wasm-as >/dev/null; then
  for op in f32x4.add f32x4.relaxed_fma; do
    printf '(module (func (export "f") (param v128 v128 v128) (result v128) (%s (local.get 0) (local.get 1)%s)))' \
      "$op" "$([ "$op" = f32x4.add ] || echo ' (local.get 2)')" > "$work/$op.wat"
    wasm-as --all-features "$work/$op.wat" -o "$work/$op.wasm"
  done
  bash "$check" "$work/f32x4.add.wasm"
  if bash "$check" "$work/f32x4.relaxed_fma.wasm" 2>/dev/null; then echo "a fused WebAssembly instruction passed" >&2; exit 1; fi
fi
echo "check-fma: passes the plain build, fails the fused one"
