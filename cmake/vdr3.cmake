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
  vdr3_library_options(${target})
  # Most of a library object's compile was reading the standard headers (CMakeLists.txt).
  target_precompile_headers(${target} REUSE_FROM vdr3_std_pch)
  vdr3_pch_launcher(${target})
  if(TARGET vdr3_std_pch_sum)
    add_dependencies(${target} vdr3_std_pch_sum)
  endif()
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# vdr3_library_options(<target>)
# The compile options of the program's libraries, shared with their precompiled header, which
# is only taken with the options it was made with.
function(vdr3_library_options target)
  target_compile_options(${target} PRIVATE ${VDR3_WARNINGS} ${VDR3_FUZZ_FLAGS})
  if(NOT VDR3_LIBRARY_OPTIMISATION STREQUAL "")
    # Comes after the build type's -O, so it wins: a Debug tree whose tests run the game for
    # thousands of frames keeps its assertions and sanitizers but not -O0's cost.
    target_compile_options(${target} PRIVATE -O${VDR3_LIBRARY_OPTIMISATION})
  endif()
endfunction()

# vdr3_pch_launcher(<target>)
# With ccache, a launcher that lets it cache compiles that read a precompiled header. ccache can
# see neither the defines nor the time macros behind a precompiled header, and it refuses a .gch
# written moments before the compile that reads it, unless told to accept both. clang writes the
# header's time into it unless told not to, which would make every rebuilt header a new input.
function(vdr3_pch_launcher target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
  if(CCACHE_PROGRAM)
    set(sloppiness pch_defines,time_macros,include_file_mtime,include_file_ctime)
    # With clang, the precompiled header's checksum file stands for the header (vdr3_pch_sum).
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND};-E;env;${VDR3_CCACHE_ENV};CCACHE_SLOPPINESS=${sloppiness};CCACHE_PCH_EXTSUM=1;${CCACHE_PROGRAM}")
  endif()
endfunction()

# vdr3_pch_sum(<target> <sum target> [HEADERS <dirs...>])
# clang's precompiled header names this tree's folders, so every compile that hashed it would
# miss the cache in a second clone of the same commit. ccache hashes a checksum of its inputs
# beside it instead (cmake/pch_sum.cmake: the recipe and the headers below HEADERS, or without
# HEADERS the headers the compiler says it reads), written by <sum target>, on which every
# target that reuses the header must depend so that the checksum is there before it compiles.
# The header's own target is compiled afresh, never restored by ccache: with a cache shared
# between build trees, a restored .gch came from another tree and GCC refused it
# (-Winvalid-pch), so every compile that read it went without it at twice the cost.
function(vdr3_pch_sum target sum_target)
  cmake_parse_arguments(ARG "" "" "HEADERS" ${ARGN})
  set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "")
  if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CCACHE_PROGRAM))
    return()
  endif()
  get_target_property(bin ${target} BINARY_DIR)
  set(pch_dir ${bin}/CMakeFiles/${target}.dir)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
  file(GENERATE OUTPUT ${bin}/${target}_pch_recipe.txt CONTENT
"${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} ${CMAKE_CXX_STANDARD}
${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}}
$<TARGET_PROPERTY:${target},COMPILE_OPTIONS>
$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>
$<TARGET_PROPERTY:${target},PRECOMPILE_HEADERS>
")
  if(ARG_HEADERS)
    set(reads "-DHEADERS=${ARG_HEADERS}")
  else()
    set(reads -DCXX=${CMAKE_CXX_COMPILER} -DSOURCE=${pch_dir}/cmake_pch.hxx)
  endif()
  add_custom_command(
    OUTPUT ${pch_dir}/cmake_pch.hxx.pch.sum
    COMMAND ${CMAKE_COMMAND} -DOUT=${pch_dir}/cmake_pch.hxx.pch.sum
            -DRECIPE=${bin}/${target}_pch_recipe.txt -DTOP=${PROJECT_SOURCE_DIR}
            -DBUILD=${PROJECT_BINARY_DIR} ${reads} -P ${PROJECT_SOURCE_DIR}/cmake/pch_sum.cmake
    DEPENDS ${pch_dir}/cmake_pch.hxx.pch ${bin}/${target}_pch_recipe.txt
            ${PROJECT_SOURCE_DIR}/cmake/pch_sum.cmake
    VERBATIM)
  add_custom_target(${sum_target} DEPENDS ${pch_dir}/cmake_pch.hxx.pch.sum)
endfunction()

# vdr3_test_target(<target>)
# What every target of the tests shares: the warnings and the launcher for compiles that read the
# precompiled GoogleTest/GoogleMock header.
function(vdr3_test_target target)
  target_compile_options(${target} PRIVATE ${VDR3_WARNINGS})
  vdr3_pch_launcher(${target})
endfunction()

# vdr3_tests(<lib targets...> [ONE_PROCESS_PER_CASE] [OWN_PROCESS <suites...>])
# One test program per folder: every *_test.cpp in the current folder, linked against the given
# libraries, GoogleTest/GoogleMock and the shared test support library, compiled with the
# support library's precompiled GoogleTest/GoogleMock header. The program is named after the
# folder below tests/ (tests/emu/render: emu_render_tests).
# The program runs as one test, all its cases in one process: starting a sanitized program (and
# the game's start-up inside it) costs about a second, which per case would be most of the run.
# ONE_PROCESS_PER_CASE registers each case on its own, for programs whose cases each start the
# game themselves; OWN_PROCESS names suites that need a process of their own, since they read
# what the program's start-up left, which the other suites' worlds overwrite.
function(vdr3_tests)
  cmake_parse_arguments(ARG "ONE_PROCESS_PER_CASE" "" "OWN_PROCESS" ${ARGN})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix ${rel})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  set(exe ${prefix}_tests)
  add_executable(${exe} ${tests})
  vdr3_test_target(${exe})
  target_precompile_headers(${exe} REUSE_FROM test_support)
  if(TARGET test_pch_sum)
    add_dependencies(${exe} test_pch_sum)
  endif()
  target_link_libraries(${exe} PRIVATE ${ARG_UNPARSED_ARGUMENTS} test_support GTest::gmock GTest::gtest)
  # The discovery passes each property's value on as one word, so ENVIRONMENT holds one
  # variable; scripts/test.sh exports the SDL drivers for the whole run.
  if(ARG_ONE_PROCESS_PER_CASE)
    gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60
                         PROPERTIES FIXTURES_REQUIRED made_image ENVIRONMENT VDR3_HEADLESS=1)
    return()
  endif()
  set(names ${exe})
  set(others "")
  foreach(suite ${ARG_OWN_PROCESS})
    add_test(NAME ${exe}.${suite} COMMAND ${exe} --gtest_filter=${suite}.*)
    list(APPEND names ${exe}.${suite})
    string(APPEND others ":${suite}.*")
  endforeach()
  if(others)
    string(SUBSTRING "${others}" 1 -1 others)
    add_test(NAME ${exe} COMMAND ${exe} --gtest_filter=-${others})
  else()
    add_test(NAME ${exe} COMMAND ${exe})
  endif()
  set_tests_properties(${names} PROPERTIES FIXTURES_REQUIRED made_image
                       ENVIRONMENT VDR3_HEADLESS=1)
endfunction()

# vdr3_benchmark(<name> <source> <lib targets...>)
function(vdr3_benchmark name source)
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE ${VDR3_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARGN} benchmark::benchmark_main)
endfunction()
