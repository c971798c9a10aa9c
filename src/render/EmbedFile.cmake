# cmake -DINPUT=<file> -DOUTPUT=<cpp> -DSYMBOL=<function> -P EmbedFile.cmake
# Writes a source defining `std::span<const unsigned char> tiltyard::render::<SYMBOL>()`.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexlength)
math(EXPR size "${hexlength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}.tmp"
  "// generated from ${INPUT}; do not edit\n#include <span>\nnamespace {\n"
  "alignas(4) const unsigned char data[] = {${bytes}};\n}\n"
  "namespace tiltyard::render {\nstd::span<const unsigned char> ${SYMBOL}() { return {data, ${size}}; }\n}\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
