# The math functions a match computes with (trigonometry, exp, log, pow), compiled from the musl
# sources that Debian's emscripten package ships, into the desktop programs and the page alike.
# glibc and the page's libc round some of them differently in the last bit, which is enough for
# a replay recorded in one build to end differently in the other; with one implementation a
# recording replays to the same state in both. Each program takes the objects whole, so the
# symbols are the program's own: the dynamic linker finds a program's symbols before libm's,
# and Debian's shared Bullet calls these too.
set(TILTYARD_MUSL_DIR "/usr/share/emscripten/system/lib/libc/musl" CACHE PATH
  "musl's source tree (Debian's emscripten package ships it)")
if(NOT EXISTS "${TILTYARD_MUSL_DIR}/src/math/sinf.c" OR NOT EXISTS "${TILTYARD_MUSL_DIR}/src/internal/libm.h")
  message(FATAL_ERROR "musl's math sources are not in ${TILTYARD_MUSL_DIR} (scripts/install-deps.sh installs emscripten, which ships them)")
endif()

# Every libm function the game or Bullet calls whose result is not exact by definition (floor,
# fmod, sqrt and their kin are correctly rounded everywhere), and the helpers they call. The
# double exp, log and pow are left to each libc: only the sound decoder and the debug panel's
# sliders call them, and their tables would cost the page's download.
set(shared_math_names
  sinf cosf sincosf tanf atan2f atanf acosf asinf __sindf __cosdf __tandf __rem_pio2f
  sin cos sincos tan atan2 atan acos asin __sin __cos __tan __rem_pio2 __rem_pio2_large
  expf exp2f exp2f_data logf logf_data log2f log2f_data powf powf_data
  __math_oflowf __math_uflowf __math_xflowf __math_invalidf __math_divzerof)
set(shared_math_sources "")
foreach(name IN LISTS shared_math_names)
  list(APPEND shared_math_sources "${TILTYARD_MUSL_DIR}/src/math/${name}.c")
endforeach()

# These files are compiled against the system's headers, so a prelude gives what musl's own
# build would: `hidden` (defined in a header of its libc), and its internal __sin, __cos and
# __tan, which glibc's <math.h> declares as its own functions with other arguments.
set(shared_math_prelude "${CMAKE_BINARY_DIR}/shared-math/prelude.h")
set(shared_math_clashes __sin __cos __tan __sinl __cosl __tanl)
set(prelude "")
foreach(name IN LISTS shared_math_clashes)
  string(APPEND prelude "#define ${name} system_${name}\n")
endforeach()
string(APPEND prelude "#include <math.h>\n")
foreach(name IN LISTS shared_math_clashes)
  string(APPEND prelude "#undef ${name}\n")
endforeach()
string(APPEND prelude "#define hidden __attribute__((__visibility__(\"hidden\")))\n")
file(CONFIGURE OUTPUT "${shared_math_prelude}" CONTENT "${prelude}")

add_library(tiltyard_shared_math STATIC ${shared_math_sources})
set_target_properties(tiltyard_shared_math PROPERTIES C_STANDARD 99 C_EXTENSIONS ON)
target_include_directories(tiltyard_shared_math SYSTEM PRIVATE
  "${TILTYARD_MUSL_DIR}/src/internal" "${TILTYARD_MUSL_DIR}/arch/generic")
# -fno-builtin as musl builds itself: the compiler must not read these definitions as the
# functions it knows. Never link-time optimised: calls to them may appear only as the code is
# generated, after the objects taking part in the optimisation were chosen.
target_compile_options(tiltyard_shared_math PRIVATE -include "${shared_math_prelude}" -fno-builtin -w)
# Not our code, and its bit tricks are deliberate: the sanitizer builds leave it as it is.
target_compile_options(tiltyard_shared_math PRIVATE -fno-sanitize=all)
target_compile_definitions(tiltyard_shared_math PRIVATE _GNU_SOURCE)
if(EMSCRIPTEN)
  target_compile_options(tiltyard_shared_math PRIVATE -fno-lto)
  if(NOT CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED)
    set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
    set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
  endif()
endif()
