# The drawing layer for the browser: the same renderer and overlay on WebGL2. The page owns the
# canvas and its events (src/app/web), so the GLFW window and ImGui's GLFW backend stay out.
file(GLOB render_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
list(FILTER render_sources EXCLUDE REGEX "/Window\\.cpp$")
set(imgui_backends "${TILTYARD_WEB_DEPS}/imgui/backends")
set(imgui_backend_sources "${imgui_backends}/imgui_impl_opengl3.cpp")

# TILTYARD_WEB_FONT lets the web build pack a subset of the same face to keep the download small.
set(TILTYARD_WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf CACHE FILEPATH "Font packed into the browser build")
set(font_source "${CMAKE_CURRENT_BINARY_DIR}/PackedFont.cpp")
add_custom_command(
  OUTPUT "${font_source}"
  COMMAND ${CMAKE_COMMAND} -DINPUT=${TILTYARD_WEB_FONT} -DOUTPUT=${font_source} -DSYMBOL=PackedFontData
          -P "${CMAKE_CURRENT_SOURCE_DIR}/EmbedFile.cmake"
  DEPENDS "${TILTYARD_WEB_FONT}" "${CMAKE_CURRENT_SOURCE_DIR}/EmbedFile.cmake"
  COMMENT "Packing ${TILTYARD_WEB_FONT}")

add_library(tiltyard_render STATIC ${render_sources} ${imgui_backend_sources} "${font_source}")
tiltyard_layer_view(tiltyard_render render)
target_include_directories(tiltyard_render PRIVATE "${imgui_backends}")
target_compile_definitions(tiltyard_render PRIVATE IMGUI_IMPL_OPENGL_ES3)
target_compile_options(tiltyard_render PRIVATE ${TILTYARD_WARNINGS})
set_source_files_properties(${imgui_backend_sources} "${font_source}" PROPERTIES COMPILE_OPTIONS "-w")
target_link_libraries(tiltyard_render PUBLIC tiltyard_core glm::glm PRIVATE PkgConfig::IMGUI)
