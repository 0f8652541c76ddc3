# Precompiled in every library and test binary (ZV_PCH): the standard headers
# nearly every file uses (<chrono>, through the clock, is among the costliest)
# and the JSON header behind platform::Value. One list for all, compiled once
# for the libraries and once for the tests (below).
set(ZV_PCH_HEADERS <nlohmann/json.hpp> <chrono> <string> <string_view> <vector> <map> <functional> <memory>
                   <optional>)

# gcc's -Wsubobject-linkage flags a type from an anonymous namespace used in
# another type outside the main file, which is an ODR trap in a header. In a
# unity batch every source is included rather than the main file, so it
# would flag every test fixture and private helper type; the batches are
# still one translation unit each, so there is no ODR trap to catch.
if(ZV_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(ZV_UNITY_OPTIONS -Wno-subobject-linkage)
endif()

# Test code is straight-line calls and assertions that optimisation does not
# speed up, while the back end (under the sanitizers above all) was half of
# a test batch's compile: tests compile at -O0, the code they test keeps the
# build's own level. Nor do they need the fuzz targets' coverage hooks.
set(ZV_TEST_OPTIONS -O0)

# The precompiled headers, one for each set of flags a compile may have:
# the libraries', the tests' and, when libFuzzer's hooks are on, that of the
# libraries built without them (NOT_FUZZED: clang refuses a header
# precompiled with other coverage flags). Each target used to build its own
# copy, some six seconds apiece under the sanitizers. A user must compile
# with the flags its precompiled header was built with, so the owners take
# the users' options.
if(ZV_PCH)
  add_library(zv_pch_library STATIC ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(zv_pch_library PRIVATE nlohmann_json::nlohmann_json)
  target_compile_options(zv_pch_library PRIVATE ${ZV_UNITY_OPTIONS} ${ZV_FUZZ_HOOKS})
  target_precompile_headers(zv_pch_library PRIVATE ${ZV_PCH_HEADERS})
  set(ZV_PCH_NOT_FUZZED zv_pch_library)
  if(ZV_FUZZ_HOOKS)
    add_library(zv_pch_not_fuzzed STATIC ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    target_link_libraries(zv_pch_not_fuzzed PRIVATE nlohmann_json::nlohmann_json)
    target_compile_options(zv_pch_not_fuzzed PRIVATE ${ZV_UNITY_OPTIONS})
    target_precompile_headers(zv_pch_not_fuzzed PRIVATE ${ZV_PCH_HEADERS})
    set(ZV_PCH_NOT_FUZZED zv_pch_not_fuzzed)
  endif()
  add_library(zv_pch_tests STATIC ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(zv_pch_tests PRIVATE nlohmann_json::nlohmann_json GTest::gtest GTest::gmock PkgConfig::HTTPLIB)
  target_compile_options(zv_pch_tests PRIVATE ${ZV_UNITY_OPTIONS} ${ZV_TEST_OPTIONS})
  target_precompile_headers(zv_pch_tests PRIVATE <gtest/gtest.h> ${ZV_PCH_HEADERS})
endif()

# Unity batches of a target's sources (ZV_UNITY): generated files of
# `#include "<path from the source root>"` lines, in the glob's order, so a
# batch reads the same in any clone and a clone in another folder hits what
# the developer's build put in ccache (CMake's own unity build writes the
# clone's absolute paths into its batches). A batch is rewritten only when its
# list changes, so adding a file recompiles the batches it shifts, no others.
function(zv_unity_batches out name batch)
  set(srcs ${ARGN})
  list(LENGTH srcs n)
  set(batches)
  set(first 0)
  set(index 0)
  while(first LESS n)
    set(content "")
    math(EXPR last "${first} + ${batch} - 1")
    if(last GREATER_EQUAL n)
      math(EXPR last "${n} - 1")
    endif()
    foreach(i RANGE ${first} ${last})
      list(GET srcs ${i} src)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
      string(APPEND content "#include \"${rel}\"\n")
    endforeach()
    set(file ${CMAKE_CURRENT_BINARY_DIR}/unity/${name}_${index}.cpp)
    file(CONFIGURE OUTPUT ${file} CONTENT "${content}" @ONLY)
    list(APPEND batches ${file})
    math(EXPR first "${last} + 1")
    math(EXPR index "${index} + 1")
  endwhile()
  # The sources stay listed, for editors, but only the batches compile.
  set_source_files_properties(${srcs} PROPERTIES HEADER_FILE_ONLY ON)
  set(${out} ${batches} ${srcs} PARENT_SCOPE)
endfunction()

# A module is a folder whose .cpp files (minus tests and test support) make one
# static library; files are globbed so adding a class never touches CMake.
#
# NOT_FUZZED: no fuzz target links the library, so libFuzzer's coverage
# hooks would only slow its compile (about a quarter of a batch's time);
# fuzz/CMakeLists.txt refuses such a library as a fuzz target's dependency.
# OPTIMISED: sources whose pixel loops the tests run over large pictures;
# the sanitizer build compiles them on their own at -O2 (still with the
# sanitizers), as at -O0 those loops were most of the tests' CPU time.
function(zv_library name dir)
  cmake_parse_arguments(A "NOT_FUZZED" "" "DEPS;OPTIMISED" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "_test\\.cpp$")
  list(FILTER srcs EXCLUDE REGEX "/testing/")
  list(FILTER srcs EXCLUDE REGEX "/fixtures/")
  if(NOT srcs)
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  set(alone)
  if(ZV_SANITIZE)
    foreach(src ${A_OPTIMISED})
      list(APPEND alone ${dir}/${src})
    endforeach()
    list(REMOVE_ITEM srcs ${alone})
    # The shared precompiled header was built at -O0; clang refuses it in a
    # file compiled with other optimisation settings.
    set_source_files_properties(${alone} PROPERTIES COMPILE_OPTIONS -O2 SKIP_PRECOMPILE_HEADERS ON)
  endif()
  if(ZV_UNITY)
    zv_unity_batches(srcs ${name} ${ZV_UNITY_BATCH} ${srcs})
  endif()
  add_library(${name} STATIC ${srcs} ${alone})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  if(ZV_PCH AND A_NOT_FUZZED)
    target_precompile_headers(${name} REUSE_FROM ${ZV_PCH_NOT_FUZZED})
  elseif(ZV_PCH)
    target_precompile_headers(${name} REUSE_FROM zv_pch_library)
  endif()
  # Sources share a batch, so names private to a file (anonymous namespace,
  # static, macros) must not repeat within a library.
  if(A_NOT_FUZZED)
    set_target_properties(${name} PROPERTIES ZV_NOT_FUZZED ON)
    target_compile_options(${name} PRIVATE ${ZV_UNITY_OPTIONS})
  else()
    target_compile_options(${name} PRIVATE ${ZV_UNITY_OPTIONS} ${ZV_FUZZ_HOOKS})
  endif()
endfunction()

# The suites run from a folder outside the source and build trees (one per
# build folder), so a lookup that goes by the working folder instead of the
# test file or the executable fails on every run, as it would for a build
# folder elsewhere.
string(MD5 zv_build_folder_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${zv_build_folder_hash}" 0 12 zv_build_folder_hash)
if(DEFINED ENV{TMPDIR} AND IS_DIRECTORY "$ENV{TMPDIR}")
  set(ZV_TEST_WORK_DIR "$ENV{TMPDIR}/zembravaru-tests-${zv_build_folder_hash}")
else()
  set(ZV_TEST_WORK_DIR "/tmp/zembravaru-tests-${zv_build_folder_hash}")
endif()
# The Thai, Devanagari, CJK and emoji fonts scripts/setup unpacks (from the
# same folder): suites named ...ScriptFonts run with them alone, each in a
# process of its own whose font folder (XDG_DATA_HOME) holds them.
if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(ZV_SCRIPT_FONTS "$ENV{XDG_CACHE_HOME}/zembravaru/script-fonts")
else()
  set(ZV_SCRIPT_FONTS "$ENV{HOME}/.cache/zembravaru/script-fonts")
endif()

# One test binary per top-level folder: every *_test.cpp under it, plus the
# folder's testing/ support files and those of SUPPORT_DIRS (the per-test
# resets of the lower layers the binary links). COST: CTest's cost of each of
# its suites where it has measured none, so that suites which mostly wait
# start early rather than end the run alone.
function(zv_test_binary name dir)
  cmake_parse_arguments(A "" "COST" "DEPS;SUPPORT_DIRS" ${ARGN})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  file(GLOB_RECURSE support CONFIGURE_DEPENDS ${dir}/*/testing/*.cpp ${dir}/testing/*.cpp)
  foreach(extra ${A_SUPPORT_DIRS})
    file(GLOB extra_support CONFIGURE_DEPENDS ${extra}/testing/*.cpp)
    list(APPEND support ${extra_support})
  endforeach()
  if(NOT tests)
    return()
  endif()
  # Test files share batches too: names private to a test file must not
  # repeat within the binary (docs/architecture.md, "Build speed").
  set(srcs ${tests} ${support})
  if(ZV_UNITY)
    zv_unity_batches(srcs ${name} ${ZV_TEST_UNITY_BATCH} ${srcs})
  endif()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${ZV_UNITY_OPTIONS} ${ZV_TEST_OPTIONS})
  # Tests talk to real HTTP servers they start themselves.
  target_link_libraries(${name} PRIVATE ${A_DEPS} zv_testing GTest::gtest GTest::gmock PkgConfig::HTTPLIB)
  if(ZV_PCH)
    target_precompile_headers(${name} REUSE_FROM zv_pch_tests)
  endif()
  # One CTest test per test suite, listed when the binary links
  # (cmake/ZvTestSuites.cmake); a suite's failing test is named in its output.
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D TEST_BINARY=$<TARGET_FILE:${name}> -D CTEST_FILE=${ctest_file}
            -D TEST_TIMEOUT=600 -D TEST_COST=${A_COST} -D SUITES_PER_TEST=${ZV_SUITES_PER_TEST}
            -D WORKING_DIRECTORY=${ZV_TEST_WORK_DIR} -D SCRIPT_FONTS=${ZV_SCRIPT_FONTS}
            -P ${PROJECT_SOURCE_DIR}/cmake/ZvTestSuites.cmake
    BYPRODUCTS ${ctest_file}
    VERBATIM)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake
       "file(MAKE_DIRECTORY [=[${ZV_TEST_WORK_DIR}]=])\n"
       "if(EXISTS [=[${ctest_file}]=])\n  include([=[${ctest_file}]=])\nelse()\n"
       "  add_test([=[${name}_NOT_BUILT]=] [=[${name}_NOT_BUILT]=])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
endfunction()
