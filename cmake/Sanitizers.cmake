# The sanitizer flags of the checked builds, and LeakSanitizer's one suppression file.
#
# KOLORUNDELL_SANITIZE: the test suite and the programs under AddressSanitizer and UBSan.
# KOLORUNDELL_FUZZ: the same runtime checks for the libFuzzer targets (clang).

set(KOLORUNDELL_LSAN_SUPPRESSIONS ${CMAKE_CURRENT_LIST_DIR}/lsan.supp)

if(KOLORUNDELL_SANITIZE OR KOLORUNDELL_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
if(KOLORUNDELL_SANITIZE)
  # The library's own bounds checks catch an index that stays inside an object, which ASan cannot see.
  add_compile_definitions(KOLORUNDELL_SANITIZED=1 _GLIBCXX_ASSERTIONS)
  # Every program of this build reads the suppression file by default: the tests, the programs they
  # start and the game started by hand (which then ends with 0 after a normal end). LSAN_OPTIONS
  # given by hand still overrides it.
  add_library(kolorundell_lsan_defaults OBJECT ${CMAKE_CURRENT_LIST_DIR}/lsan_default_options.cpp)
  target_compile_definitions(kolorundell_lsan_defaults PRIVATE
                             KOLORUNDELL_LSAN_OPTIONS="suppressions=${KOLORUNDELL_LSAN_SUPPRESSIONS}")
  # Programs on SDL see system libraries' allocations made in code without frame pointers (the GL
  # driver's); only the slow unwinder follows those stacks back to the library named in the file.
  add_library(kolorundell_lsan_defaults_sdl OBJECT ${CMAKE_CURRENT_LIST_DIR}/lsan_default_options.cpp)
  target_compile_definitions(kolorundell_lsan_defaults_sdl PRIVATE
    KOLORUNDELL_LSAN_OPTIONS="suppressions=${KOLORUNDELL_LSAN_SUPPRESSIONS}:fast_unwind_on_malloc=0")
endif()
if(KOLORUNDELL_FUZZ)
  # The libraries need the fuzzer's coverage counters too, or it steers by the target's own lines only.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Links the suppression defaults into every program made in this directory (call after the last one).
function(kolorundell_sanitize_programs)
  if(NOT TARGET kolorundell_lsan_defaults)
    return()
  endif()
  get_directory_property(targets BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "EXECUTABLE")
      continue()
    endif()
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if(kolorundell_sdl_platform IN_LIST libraries)
      target_link_libraries(${target} PRIVATE kolorundell_lsan_defaults_sdl)
    else()
      target_link_libraries(${target} PRIVATE kolorundell_lsan_defaults)
    endif()
  endforeach()
endfunction()
