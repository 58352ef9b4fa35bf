# Helpers shared by every folder's CMakeLists.txt.

set(VDR3_WARNINGS -Wall -Wextra)

# vdr3_library(<target> [DEPS <targets...>])
# One static library per source folder: every .cpp/.c in the folder (not its sub-folders,
# which are libraries of their own) is compiled in. Headers are included as "folder/file.h"
# relative to src/.
function(vdr3_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  # main.cpp is a program's entry, added by the folder itself with add_executable.
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources)
    # A folder whose sources are still to come: headers only.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE ${VDR3_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# vdr3_tests(<lib targets...>)
# One test program per *_test.cpp in the current folder, linked against the given libraries,
# GoogleTest/GoogleMock and the shared test support library.
function(vdr3_tests)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix ${rel})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    set(exe ${prefix}_${name})
    add_executable(${exe} ${src})
    target_compile_options(${exe} PRIVATE ${VDR3_WARNINGS})
    target_link_libraries(${exe} PRIVATE ${ARGN} test_support GTest::gmock GTest::gtest)
    gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "VDR3_HEADLESS=1;SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
  endforeach()
endfunction()

# vdr3_benchmark(<name> <source> <lib targets...>)
function(vdr3_benchmark name source)
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE ${VDR3_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARGN} benchmark::benchmark_main)
endfunction()
