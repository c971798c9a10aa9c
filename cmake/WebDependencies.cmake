# The browser build's libraries. Bullet and Dear ImGui are compiled from Debian's source
# packages (scripts/web-deps.sh fetches them into TILTYARD_WEB_DEPS); the header-only ones come
# from their -dev packages through one linked folder each. They take the target names the
# desktop build gets from pkg-config and CMake packages, so the layers link the same way.
set(TILTYARD_WEB_DEPS "" CACHE PATH "Folder filled by scripts/web-deps.sh")
foreach(required bullet/src/btBulletDynamicsCommon.h imgui/imgui.h include/nlohmann/json.hpp include/glm/glm.hpp include/stb)
  if(NOT EXISTS "${TILTYARD_WEB_DEPS}/${required}")
    message(FATAL_ERROR "TILTYARD_WEB_DEPS (${TILTYARD_WEB_DEPS}) lacks ${required}: run scripts/web-deps.sh first")
  endif()
endforeach()

# Bullet's own single-file bundles of the three libraries the engine uses.
set(bullet_src "${TILTYARD_WEB_DEPS}/bullet/src")
add_library(tiltyard_web_bullet STATIC
  "${bullet_src}/btLinearMathAll.cpp"
  "${bullet_src}/btBulletCollisionAll.cpp"
  "${bullet_src}/btBulletDynamicsAll.cpp")
target_include_directories(tiltyard_web_bullet SYSTEM PUBLIC "${bullet_src}")
target_compile_options(tiltyard_web_bullet PRIVATE -w)
add_library(PkgConfig::BULLET ALIAS tiltyard_web_bullet)

set(imgui_src "${TILTYARD_WEB_DEPS}/imgui")
# The atlas always gets the overlay's own font, so its fallback to the built-in one (12 KB of
# font data the page would wait for) is cut: an atlas without a font builds nothing.
file(READ "${imgui_src}/imgui_draw.cpp" imgui_draw)
string(REPLACE "if (ConfigData.Size == 0)\n        AddFontDefault();" "if (ConfigData.Size == 0)\n        return false;" imgui_draw_web "${imgui_draw}")
if(imgui_draw_web STREQUAL imgui_draw)
  message(FATAL_ERROR "${imgui_src}/imgui_draw.cpp: the atlas's fallback to the built-in font was not found")
endif()
set(imgui_draw_file "${CMAKE_BINARY_DIR}/imgui-web/imgui_draw.cpp")
file(WRITE "${imgui_draw_file}.new" "${imgui_draw_web}")
configure_file("${imgui_draw_file}.new" "${imgui_draw_file}" COPYONLY)  # rewritten only when it changed
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${imgui_src}/imgui_draw.cpp")
add_library(tiltyard_web_imgui STATIC
  "${imgui_src}/imgui.cpp" "${imgui_draw_file}" "${imgui_src}/imgui_tables.cpp" "${imgui_src}/imgui_widgets.cpp")
target_include_directories(tiltyard_web_imgui SYSTEM PUBLIC "${imgui_src}")
target_compile_options(tiltyard_web_imgui PRIVATE -w)
add_library(PkgConfig::IMGUI ALIAS tiltyard_web_imgui)

add_library(tiltyard_web_headers INTERFACE)
# stb's headers are included by their bare names, as the desktop's pkg-config flags allow.
target_include_directories(tiltyard_web_headers SYSTEM INTERFACE "${TILTYARD_WEB_DEPS}/include" "${TILTYARD_WEB_DEPS}/include/stb")
add_library(nlohmann_json::nlohmann_json ALIAS tiltyard_web_headers)
add_library(glm::glm ALIAS tiltyard_web_headers)
