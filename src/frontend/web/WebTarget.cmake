# The web target (emcmake only): build/web/iron-idle.{js,wasm,data}, loaded
# by the page in web/. No emscripten ports: GLFW and WebGL 2 come from
# emscripten's own JavaScript library.
file(GLOB IRON_WEB_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/frontend/web/*.cpp
  ${PROJECT_SOURCE_DIR}/src/frontend/web/portable/*.cpp)
# The renderer of src/frontend draws with OpenGL ES 3.0 calls that WebGL 2
# offers; only the desktop window's GLFW shell stays out.
file(GLOB IRON_WEB_RENDERER_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/frontend/*.cpp)
list(FILTER IRON_WEB_RENDERER_SOURCES EXCLUDE REGEX ".*/DesktopApp\\.cpp$")
if(NOT EXISTS /usr/include/stb/stb_truetype.h)
  message(FATAL_ERROR "/usr/include/stb is missing: run scripts/setup.sh")
endif()
file(CREATE_LINK /usr/include/stb ${IRON_WEB_INCLUDE}/stb SYMBOLIC)
add_executable(iron-idle-web ${IRON_WEB_SOURCES} ${IRON_WEB_RENDERER_SOURCES} ${PROJECT_SOURCE_DIR}/src/headless/GameState.cpp)
target_link_libraries(iron-idle-web PRIVATE iron_scene)
set_target_properties(iron-idle-web PROPERTIES OUTPUT_NAME iron-idle SUFFIX ".js")
target_link_options(iron-idle-web PRIVATE
  -fwasm-exceptions
  -sUSE_GLFW=3
  -lopenal
  -sMIN_WEBGL_VERSION=2
  -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_iron_state,_iron_control_rect,_iron_set_focused_text,_iron_end_text_entry,_iron_remote_config_answer,_iron_set_aside_damaged_save,_iron_step
  -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString
  # The scene data. The font goes as its atlas, baked ahead of time
  # (assets/fonts/*.atlas): the page never bakes it, so the font file
  # itself stays out. (SHELL: keeps CMake from folding the option.)
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
  "SHELL:--exclude-file '*/fonts/*.otf'")
# The page is ours (web/index.html); the module only needs the scene data beside it.
set_property(TARGET iron-idle-web APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/assets)
include(${PROJECT_SOURCE_DIR}/cmake/Shaders.cmake)
iron_embed_shaders(iron-idle-web)
