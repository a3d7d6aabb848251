# Each folder of the program is a library that sees only the folders it may use. A folder's headers
# are reached as "<folder>/<file>.h" through an include directory of its own, which holds nothing
# but a link to that folder; a library gets a folder's directory only by linking that folder's
# library, so an include that crosses the layering the wrong way fails to compile.

# qtm_expose_folder(TARGET NAME SOURCE_DIR): TARGET's users include SOURCE_DIR's headers as NAME/...
# NAME may have several parts (gui/pages), so that the layers of one folder keep one prefix.
function(qtm_expose_folder target name source_dir)
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  get_filename_component(parent ${root}/${name} DIRECTORY)
  # A build tree from before may hold a link where this folder goes now; never write through it.
  if(IS_SYMLINK ${parent})
    file(REMOVE ${parent})
  endif()
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${source_dir} ${root}/${name} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
