# The renderer's GLSL lives as files in src/frontend/shaders; at build time
# they become the header frontend/Shaders.h, one string a shader:
#
#   mesh.vert -> frontend::shaders::MESH_VS    mesh.frag -> MESH_FS
#   shadow.frag -> SHADOW_FS (the depth pass, with mesh.vert)
#   ui.vert   -> UI_VS                         ui.frag   -> UI_FS
#   sky.vert  -> SKY_VS                        sky.frag  -> SKY_FS
#
#   iron_embed_shaders(<target>)  makes the header before <target> builds
#                                 and puts it on its include path
#
# Run as a script (cmake -DOUT=<header> -DDIR=<shaders> -P Shaders.cmake)
# it writes the header; a shader holding the string's end mark is refused.
set(IRON_SHADERS mesh.vert=MESH_VS mesh.frag=MESH_FS shadow.frag=SHADOW_FS ui.vert=UI_VS ui.frag=UI_FS sky.vert=SKY_VS sky.frag=SKY_FS)

if(CMAKE_SCRIPT_MODE_FILE)
  set(text "#pragma once\n// Made at build time from src/frontend/shaders by cmake/Shaders.cmake:\n// edit the shader files, not this header.\n\nnamespace frontend::shaders {\n\n")
  foreach(pair ${IRON_SHADERS})
    string(REPLACE "=" ";" parts ${pair})
    list(GET parts 0 file)
    list(GET parts 1 name)
    file(READ ${DIR}/${file} body)
    string(FIND "${body}" ")glsl\"" clash)
    if(NOT clash EQUAL -1)
      message(FATAL_ERROR "${DIR}/${file}: holds )glsl\" which ends the embedded string; write it another way")
    endif()
    string(APPEND text "inline constexpr const char* ${name} = R\"glsl(${body})glsl\";\n\n")
  endforeach()
  string(APPEND text "} // namespace frontend::shaders\n")
  file(WRITE ${OUT}.new "${text}")
  file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUT}.new)
  return()
endif()

function(iron_embed_shaders target)
  set(dir ${PROJECT_SOURCE_DIR}/src/frontend/shaders)
  set(out_dir ${CMAKE_BINARY_DIR}/generated)
  set(header ${out_dir}/frontend/Shaders.h)
  if(NOT TARGET iron_shaders)
    set(inputs)
    foreach(pair ${IRON_SHADERS})
      string(REPLACE "=" ";" parts ${pair})
      list(GET parts 0 file)
      list(APPEND inputs ${dir}/${file})
    endforeach()
    add_custom_command(OUTPUT ${header}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}/frontend
      COMMAND ${CMAKE_COMMAND} -DOUT=${header} -DDIR=${dir} -P ${PROJECT_SOURCE_DIR}/cmake/Shaders.cmake
      DEPENDS ${inputs} ${PROJECT_SOURCE_DIR}/cmake/Shaders.cmake
      COMMENT "Embedding the renderer's shaders"
      VERBATIM)
    add_custom_target(iron_shaders DEPENDS ${header})
  endif()
  add_dependencies(${target} iron_shaders)
  target_include_directories(${target} PRIVATE ${out_dir})
endfunction()
