# kolorundell_include_view(TARGET SCOPE PATH...)
#
# The layering as the compiler sees it. Every include names its file from the repository root
# ("media/interface.h"), but no target below the tests gets the root as include path: each gets a
# folder in the build tree that holds only the PATHs given (files or whole folders, linked to the
# source tree under the same names). So an include of a header outside its target's view, such as
# "media/runtime.h" from the game, does not compile. SCOPE is as for target_include_directories.
function(kolorundell_include_view target scope)
  set(view ${CMAKE_BINARY_DIR}/include-views/${target})
  file(REMOVE_RECURSE ${view})
  foreach(path ${ARGN})
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${path})
      message(FATAL_ERROR "kolorundell_include_view(${target}): no ${path} in the source tree")
    endif()
    get_filename_component(folder ${view}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${view}/${path} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${view})
endfunction()
