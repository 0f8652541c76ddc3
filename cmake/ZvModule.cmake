# A module is a folder whose .cpp files (minus tests and test support) make one
# static library; files are globbed so adding a class never touches CMake.
function(zv_library name dir)
  cmake_parse_arguments(A "" "" "DEPS;PCH" ${ARGN})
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
  if(A_PCH)
    target_precompile_headers(${name} PRIVATE ${A_PCH})
  endif()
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
  # Tests talk to real HTTP servers they start themselves.
  target_link_libraries(${name} PRIVATE ${A_DEPS} zv_testing GTest::gtest GTest::gmock PkgConfig::HTTPLIB)
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <nlohmann/json.hpp>)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
