# The web benchmark's bare page (emcmake only): build/web/bare.{js,wasm}, a
# WebGL 2 clear-and-present loop that scripts/build-web puts beside the
# game's site in build/web/bench-site, never inside it.
add_executable(iron-bench-bare-web ${PROJECT_SOURCE_DIR}/bench/web/BarePage.cpp)
# The web build's compile options (the float conversions' header) need its headers.
target_link_libraries(iron-bench-bare-web PRIVATE iron_system_headers)
# It makes its WebGL context as the game does (frontend/web/GameContext.h).
target_include_directories(iron-bench-bare-web PRIVATE ${PROJECT_SOURCE_DIR}/src)
set_target_properties(iron-bench-bare-web PROPERTIES OUTPUT_NAME bare SUFFIX ".js")
target_link_options(iron-bench-bare-web PRIVATE
  -sMIN_WEBGL_VERSION=2
  -sMAX_WEBGL_VERSION=2
  -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString)
