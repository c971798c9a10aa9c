# Writes OUT with the source's commit and a hash of the game's sources and data (src/, resources/,
# the build files), rewriting it only when either changed, so a build of an unchanged tree
# recompiles nothing. Outside a git checkout the commit reads "unknown". Every copy of one tree
# (the build folder's program, the installed one, a package) names the same build.
execute_process(COMMAND git -C "${SRC}" rev-parse --short=12 HEAD
  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
if(failed OR commit STREQUAL "")
  set(commit "unknown")
else()
  execute_process(COMMAND git -C "${SRC}" status --porcelain --untracked-files=no
    OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT changes STREQUAL "")
    string(APPEND commit "+changes")
  endif()
endif()
file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE "${SRC}" "${SRC}/src/*" "${SRC}/resources/*" "${SRC}/cmake/*")
list(APPEND sources CMakeLists.txt)
list(SORT sources)
set(digests "")
foreach(f IN LISTS sources)
  file(SHA256 "${SRC}/${f}" digest)
  string(APPEND digests "${f} ${digest}\n")
endforeach()
string(SHA256 all "${digests}")
string(SUBSTRING "${all}" 0 16 source_hash)
set(text "// Made by the build; do not edit.\nnamespace tiltyard { const char* BuildCommitText() { return \"${commit}\"; }\n"
         "const char* BuildSourceHashText() { return \"${source_hash}\"; } }\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
