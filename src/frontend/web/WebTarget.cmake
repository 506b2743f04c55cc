# The web target (emcmake only): build/web/iron-idle.{js,wasm,data}, loaded
# by the page in web/. No emscripten ports: GLFW and WebGL 2 come from
# emscripten's own JavaScript library.
file(GLOB IRON_WEB_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/frontend/web/*.cpp
  ${PROJECT_SOURCE_DIR}/src/frontend/web/portable/*.cpp)
# The renderer of src/frontend draws with OpenGL ES 3.0 calls that WebGL 2
# offers; only the desktop window's GLFW shell and its input layer stay out,
# and the font baking: the page reads the baked atlas only (BakedOnly.cpp).
file(GLOB IRON_WEB_RENDERER_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/frontend/*.cpp)
list(FILTER IRON_WEB_RENDERER_SOURCES EXCLUDE REGEX ".*/(DesktopApp|WindowSession|FontAtlasBake)\\.cpp$")
if(NOT EXISTS /usr/include/stb/stb_truetype.h)
  message(FATAL_ERROR "/usr/include/stb is missing: run scripts/setup.sh")
endif()
file(CREATE_LINK /usr/include/stb ${IRON_WEB_INCLUDE}/stb SYMBOLIC)
# The models ship baked (src/platform/BakedModel.h): reading a baked model is
# a copy, where parsing a .glb was most of a phone's start, and the baked
# form is quantized and ordered by meshoptimizer for the transfer's
# compression. The baking tool is native (Debian's meshoptimizer is a native
# library): scripts/build-web builds it first and names it here as
# IRON_MODEL_BAKER. It turns each .glb under assets/models into the same
# path under baked-models/ here, at build time; the .glb files stay the source.
set(IRON_MODEL_BAKER "" CACHE FILEPATH "the native iron-bake-models (scripts/build-web builds it)")
if(NOT IRON_MODEL_BAKER OR NOT EXISTS "${IRON_MODEL_BAKER}")
  message(FATAL_ERROR "IRON_MODEL_BAKER (the native iron-bake-models) is not set or missing: build with scripts/build-web")
endif()
file(GLOB_RECURSE IRON_MODEL_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/models/*.glb)
set(IRON_BAKED_MODELS ${CMAKE_BINARY_DIR}/baked-models)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/baked-models.stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${IRON_BAKED_MODELS}
  COMMAND ${IRON_MODEL_BAKER} ${PROJECT_SOURCE_DIR}/assets/models ${IRON_BAKED_MODELS}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/baked-models.stamp
  DEPENDS ${IRON_MODEL_BAKER} ${IRON_MODEL_SOURCES}
  COMMENT "Baking the models for the web"
  VERBATIM)
add_custom_target(iron-web-baked-models DEPENDS ${CMAKE_BINARY_DIR}/baked-models.stamp)

add_executable(iron-idle-web ${IRON_WEB_SOURCES} ${IRON_WEB_RENDERER_SOURCES} ${PROJECT_SOURCE_DIR}/src/headless/GameState.cpp
  ${PROJECT_SOURCE_DIR}/src/headless/Recording.cpp ${PROJECT_SOURCE_DIR}/src/headless/SessionRecorder.cpp)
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
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_iron_state,_iron_control_rect,_iron_set_focused_text,_iron_end_text_entry,_iron_remote_config_answer,_iron_set_aside_damaged_save,_iron_step,_iron_open_audio,_iron_recording,_iron_geometry_arrived,_iron_frame_stats
  -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,UTF8ToString,FS
  # The scene data. The font goes as its atlas, baked ahead of time
  # (assets/fonts/*.atlas), and the models as their baked files: the page
  # never bakes either, so the font file and the .glb files stay out. The
  # sounds stay out too: the first frame needs none, and the page fetches
  # them after it (scripts/build-web puts them beside the page). So does
  # the geometry of the lifters and the items (their .mesh files): the page
  # fetches the shown lifter's while the game starts and the rest after the
  # first frame (scripts/build-web puts these files beside the page, under
  # the same names); the scene data keeps every model file and the room's
  # geometry.
  # (SHELL: keeps CMake from folding the option.)
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${IRON_BAKED_MODELS}@/assets/models"
  "SHELL:--exclude-file '*/fonts/*.otf'"
  "SHELL:--exclude-file '*.glb'"
  "SHELL:--exclude-file '*/sounds/*'"
  "SHELL:--exclude-file '*/baked-models/male.mesh'"
  "SHELL:--exclude-file '*/baked-models/female.mesh'"
  "SHELL:--exclude-file '*/baked-models/items/*.mesh'")
add_dependencies(iron-idle-web iron-web-baked-models)
# The page is ours (web/index.html); the module only needs the scene data beside it.
set_property(TARGET iron-idle-web APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/assets ${CMAKE_BINARY_DIR}/baked-models.stamp)
include(${PROJECT_SOURCE_DIR}/cmake/Shaders.cmake)
iron_embed_shaders(iron-idle-web)

# The module's optimisation, in a Release build: compiled and linked for size
# (-Oz), the game's libraries and the web shell alike. Measured side by side
# (docs/performance.md, "The module lean" and "What the first frame needs,
# at the end"): what the first frame needs is 559 kB as sent against 605 for
# the start's code at -Oz and the frame's at -O3, the throttled first frame
# comes 0.15 s sooner (the download is most of it on a slow link), and the
# start's longest throttled task stays near 100 ms; a drawn frame's own code
# costs about 0.2 ms more (0.57 ms), far inside a frame. The bare page keeps
# the build's default, so the benchmark's yardstick does not move, and the
# native builds keep their own levels.
foreach(target iron_platform iron_gameplay iron_scene iron_headless iron-idle-web)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-Oz>)
  endif()
endforeach()
target_link_options(iron-idle-web PRIVATE $<$<CONFIG:Release>:-Oz>)
