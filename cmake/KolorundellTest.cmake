# kolorundell_test(NAME [SDL] [SERIAL] [RUNS target...])
#
# Builds tests/NAME.cpp into one GoogleTest binary and registers each of its cases with ctest. No test
# opens a real display unless it starts one itself. (gtest_discover_tests of CMake 3.25 keeps only the
# first entry of a list-valued property, so the environment holds one variable.)
#   SDL     the test drives the SDL platform itself, so it links it.
#   SERIAL  the test runs a real X server or audio device in real time; it runs alone, so load
#           cannot skew it.
#   RUNS    the programs and generated files the test starts or reads; they are built before it.
function(kolorundell_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "SDL;SERIAL" "" "RUNS")
  add_executable(${name} tests/${name}.cpp)
  target_link_libraries(${name} PRIVATE kolorundell_test_support GTest::gtest_main)
  if(arg_SDL)
    target_link_libraries(${name} PRIVATE kolorundell_sdl_platform PkgConfig::SDL2 PkgConfig::SDL2_MIXER)
  endif()
  if(arg_RUNS)
    add_dependencies(${name} ${arg_RUNS})
  endif()
  set(serial FALSE)
  if(arg_SERIAL)
    set(serial TRUE)
  endif()
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 600 RUN_SERIAL ${serial} ENVIRONMENT SDL_VIDEODRIVER=dummy)
endfunction()
