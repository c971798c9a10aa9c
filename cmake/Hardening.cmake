# Debian's hardening flags for the build the package is made from (dpkg-buildflags with every
# hardening feature on: fortified string functions, the stack protector, format checks, a
# read-only relocation table bound at start, -z relro -z now). The optimisation and debug flags
# dpkg-buildflags adds are left to the build type.
find_program(TILTYARD_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT TILTYARD_DPKG_BUILDFLAGS)
  message(WARNING "dpkg-buildflags (Debian package dpkg-dev) is missing: the build has no hardening flags")
  return()
endif()
function(tiltyard_buildflags name out)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all "${TILTYARD_DPKG_BUILDFLAGS}" --get ${name}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(O[0-9s]?|g|ffile-prefix-map=.*)$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()
tiltyard_buildflags(CPPFLAGS cppflags)
tiltyard_buildflags(CXXFLAGS cxxflags)
tiltyard_buildflags(CFLAGS cflags)
tiltyard_buildflags(LDFLAGS ldflags)
add_compile_options(${cppflags} "$<$<COMPILE_LANGUAGE:CXX>:${cxxflags}>" "$<$<COMPILE_LANGUAGE:C>:${cflags}>")
add_link_options(${ldflags})
set(TILTYARD_HARDENING_FLAGS ${cppflags} ${cxxflags} ${ldflags})
