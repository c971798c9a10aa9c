# Compile time of the test programs. Their sources are many and small, and each one parses the
# standard library, the JSON library and GoogleTest: precompiled once per program, a new test
# file gets them without being named. The list holds only headers from outside the game, so no
# layer sees another through it; TILTYARD_PCH=OFF builds without, which shows a missing include.
# The game's own sources are left as they are: most include little, and loading the precompiled
# headers costs them more than it saves.
option(TILTYARD_PCH "Compile the tests with precompiled headers" ON)

set(TILTYARD_PCH_HEADERS
  <algorithm> <array> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <filesystem> <fstream> <functional> <map> <memory> <optional> <span> <sstream> <string>
  <string_view> <unordered_map> <utility> <vector> <nlohmann/json.hpp> <gtest/gtest.h>)

# tiltyard_test_compile(<target>): the test code itself is optimised lightly (the game's
# libraries it links keep the preset's optimisation, so what a test measures runs as shipped).
function(tiltyard_test_compile target)
  target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O1>)
  # GCC 12's bounds warnings misfire on std::string concatenation once inlined (their result
  # depends on the length of a path compiled in), which would stop a build in another folder.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-restrict)
  endif()
  if(TILTYARD_PCH)
    target_precompile_headers(${target} PRIVATE ${TILTYARD_PCH_HEADERS})
  endif()
endfunction()
