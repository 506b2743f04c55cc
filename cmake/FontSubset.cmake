# The game's font cut down to the glyphs the font atlas bakes (printable
# ASCII and Latin-1, src/frontend/FontAtlas.cpp), with the kerning the
# atlas reads and without hinting, which it never uses: the font a build
# that bakes its atlas at start would ship (about half the whole font), and
# a test of the frontend checks that both bake the same atlas. The game's
# builds ship the atlas baked ahead of time (assets/fonts/*.atlas) instead.
#
#   iron_font_subset(<out-var>)  the path of the subset, made at build time
#                                by the target iron_font_subset
set(IRON_FONT_SOURCE ${PROJECT_SOURCE_DIR}/assets/fonts/Dosis-ExtraBold.otf)
set(IRON_FONT_UNICODES "U+0020-007E,U+00A0-00FF")

function(iron_font_subset out)
  set(subset ${CMAKE_BINARY_DIR}/font-subset/Dosis-ExtraBold.otf)
  if(NOT TARGET iron_font_subset)
    find_program(IRON_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
    if(NOT IRON_PYTHON3)
      message(FATAL_ERROR "/usr/bin/python3 is missing: run scripts/setup.sh")
    endif()
    add_custom_command(OUTPUT ${subset}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/font-subset
      COMMAND ${IRON_PYTHON3} -m fontTools.subset ${IRON_FONT_SOURCE}
              --unicodes=${IRON_FONT_UNICODES} --layout-features=kern --legacy-kern
              --no-hinting --notdef-outline --output-file=${subset}
      DEPENDS ${IRON_FONT_SOURCE}
      COMMENT "Cutting the font down to the glyphs the game draws"
      VERBATIM)
    add_custom_target(iron_font_subset DEPENDS ${subset})
  endif()
  set(${out} ${subset} PARENT_SCOPE)
endfunction()
