# Each folder of the program is a library that sees only the folders it may use. A folder's headers
# are reached as "<folder>/<file>.h" through an include directory of its own, which holds nothing
# but a link to that folder; a library gets a folder's directory only by linking that folder's
# library, so an include that crosses the layering the wrong way fails to compile.

# qtm_expose_folder(TARGET NAME SOURCE_DIR): TARGET's users include SOURCE_DIR's headers as NAME/...
function(qtm_expose_folder target name source_dir)
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${source_dir} ${root}/${name} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
