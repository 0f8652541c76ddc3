# Precompiled in every library and test binary (ZV_PCH): the standard headers
# nearly every file uses (<chrono>, through the clock, is among the costliest)
# and the JSON header behind platform::Value. One list for all, so the header
# cost is paid once per target.
set(ZV_PCH_HEADERS <nlohmann/json.hpp> <chrono> <string> <string_view> <vector> <map> <functional> <memory>
                   <optional>)

# A module is a folder whose .cpp files (minus tests and test support) make one
# static library; files are globbed so adding a class never touches CMake.
# gcc's -Wsubobject-linkage flags a type from an anonymous namespace used in
# another type outside the main file, which is an ODR trap in a header. In a
# unity batch every source is included rather than the main file, so it
# would flag every test fixture and private helper type; the batches are
# still one translation unit each, so there is no ODR trap to catch.
if(ZV_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(ZV_UNITY_OPTIONS -Wno-subobject-linkage)
endif()

function(zv_library name dir)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "_test\\.cpp$")
  list(FILTER srcs EXCLUDE REGEX "/testing/")
  list(FILTER srcs EXCLUDE REGEX "/fixtures/")
  if(NOT srcs)
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  if(ZV_PCH)
    target_precompile_headers(${name} PRIVATE ${ZV_PCH_HEADERS})
  endif()
  # Sources share a batch, so names private to a file (anonymous namespace,
  # static, macros) must not repeat within a library.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${ZV_UNITY} UNITY_BUILD_BATCH_SIZE ${ZV_UNITY_BATCH})
  target_compile_options(${name} PRIVATE ${ZV_UNITY_OPTIONS})
endfunction()

# One test binary per top-level folder: every *_test.cpp under it, plus the
# folder's testing/ support files and those of SUPPORT_DIRS (the per-test
# resets of the lower layers the binary links).
function(zv_test_binary name dir)
  cmake_parse_arguments(A "" "" "DEPS;SUPPORT_DIRS" ${ARGN})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  file(GLOB_RECURSE support CONFIGURE_DEPENDS ${dir}/*/testing/*.cpp ${dir}/testing/*.cpp)
  foreach(extra ${A_SUPPORT_DIRS})
    file(GLOB extra_support CONFIGURE_DEPENDS ${extra}/testing/*.cpp)
    list(APPEND support ${extra_support})
  endforeach()
  if(NOT tests)
    return()
  endif()
  add_executable(${name} ${tests} ${support})
  # Test files share batches too: names private to a test file must not
  # repeat within the binary (docs/architecture.md, "Build speed").
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${ZV_UNITY} UNITY_BUILD_BATCH_SIZE ${ZV_TEST_UNITY_BATCH})
  target_compile_options(${name} PRIVATE ${ZV_UNITY_OPTIONS})
  # Tests talk to real HTTP servers they start themselves.
  target_link_libraries(${name} PRIVATE ${A_DEPS} zv_testing GTest::gtest GTest::gmock PkgConfig::HTTPLIB)
  if(ZV_PCH)
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h> ${ZV_PCH_HEADERS})
  endif()
  # NO_PRETTY_VALUES: a parameterised case is named by its name generator, not
  # by a print of its value, so CTest names stay short and the same each build.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT 120)
endfunction()
