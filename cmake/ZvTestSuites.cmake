# Run after a test binary links (cmake -P): lists its tests and writes one
# CTest test per test suite into CTEST_FILE.
#
# A suite runs in one process rather than a process per test: a sanitizer
# build's binary takes about a sixth of a second to start, which over a
# thousand tests was most of the suite's CPU time. The test main resets the
# shared state between tests, as it does when the binary runs whole.
execute_process(COMMAND ${TEST_BINARY} --gtest_list_tests
                OUTPUT_FILE ${CTEST_FILE}.list RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_BINARY} --gtest_list_tests failed: ${result}")
endif()
# Suite lines start in the first column ("Suite." or "Prefix/Suite.  # ..."),
# their tests are indented below them.
file(STRINGS ${CTEST_FILE}.list lines REGEX "^[^ ]")
set(content "")
foreach(line ${lines})
  string(REGEX MATCH "^[^ .]+" suite "${line}")
  if(suite STREQUAL "" OR suite MATCHES "^DISABLED_")
    continue()
  endif()
  string(APPEND content "add_test([=[${suite}]=] [=[${TEST_BINARY}]=] [=[--gtest_filter=${suite}.*]=])\n"
                        "set_tests_properties([=[${suite}]=] PROPERTIES TIMEOUT ${TEST_TIMEOUT}"
                        " WORKING_DIRECTORY [=[${WORKING_DIRECTORY}]=])\n")
  if(TEST_COST)
    string(APPEND content "set_tests_properties([=[${suite}]=] PROPERTIES COST ${TEST_COST})\n")
  endif()
endforeach()
file(WRITE ${CTEST_FILE} "${content}")
