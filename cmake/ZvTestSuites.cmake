# Run after a test binary links (cmake -P): lists its tests and writes one
# CTest test per test suite into CTEST_FILE, or per SUITES_PER_TEST suites
# in the order listed, named by their suites joined with commas.
#
# A suite runs in one process rather than a process per test: a sanitizer
# build's binary takes about a sixth of a second to start, which over a
# thousand tests was most of the suite's CPU time. The test main resets the
# shared state between tests, as it does when the binary runs whole. CI
# puts several suites in a process as well: a start and end of the
# sanitizer build's features_tests with no test run is about half a second
# of CPU (the shared libraries' relocations, the globals' registration, the
# leak check's scan), a fifth of CTest's CPU over some three hundred suites.
execute_process(COMMAND ${TEST_BINARY} --gtest_list_tests
                OUTPUT_FILE ${CTEST_FILE}.list RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_BINARY} --gtest_list_tests failed: ${result}")
endif()
# Suite lines start in the first column ("Suite." or "Prefix/Suite.  # ..."),
# their tests are indented below them.
file(STRINGS ${CTEST_FILE}.list lines REGEX "^[^ ]")
if(NOT SUITES_PER_TEST OR SUITES_PER_TEST LESS 1)
  set(SUITES_PER_TEST 1)
endif()
set(content "")
set(group "")
set(filter "")
set(count 0)
macro(zv_add_group)
  if(count GREATER 0)
    string(APPEND content "add_test([=[${group}]=] [=[${TEST_BINARY}]=] [=[--gtest_filter=${filter}]=])\n"
                          "set_tests_properties([=[${group}]=] PROPERTIES TIMEOUT ${TEST_TIMEOUT}"
                          " WORKING_DIRECTORY [=[${WORKING_DIRECTORY}]=])\n")
    if(TEST_COST)
      string(APPEND content "set_tests_properties([=[${group}]=] PROPERTIES COST ${TEST_COST})\n")
    endif()
  endif()
  set(group "")
  set(filter "")
  set(count 0)
endmacro()
# A suite named ...ScriptFonts measures text with the Thai, Devanagari, CJK
# and emoji fonts scripts/setup unpacks into SCRIPT_FONTS: alone in its
# process, whose fontconfig reads them from the user's font folder, with a
# font cache of its own (the fonts of other processes' caches differ).
set(script_font_suites "")
foreach(line ${lines})
  string(REGEX MATCH "^[^ .]+" suite "${line}")
  if(suite MATCHES "ScriptFonts$")
    string(APPEND script_font_suites
           "add_test([=[${suite}]=] [=[${TEST_BINARY}]=] [=[--gtest_filter=${suite}.*]=])\n"
           "set_tests_properties([=[${suite}]=] PROPERTIES TIMEOUT ${TEST_TIMEOUT}"
           " WORKING_DIRECTORY [=[${WORKING_DIRECTORY}]=] ENVIRONMENT [=[ZV_SCRIPT_FONTS=${SCRIPT_FONTS};"
           "XDG_DATA_HOME=${SCRIPT_FONTS}/root/usr/share;XDG_CACHE_HOME=${WORKING_DIRECTORY}/script-fonts-cache]=])\n")
  endif()
endforeach()
foreach(line ${lines})
  string(REGEX MATCH "^[^ .]+" suite "${line}")
  if(suite STREQUAL "" OR suite MATCHES "^DISABLED_" OR suite MATCHES "ScriptFonts$")
    continue()
  endif()
  if(count GREATER 0)
    string(APPEND group ",")
    string(APPEND filter ":")
  endif()
  string(APPEND group "${suite}")
  string(APPEND filter "${suite}.*")
  math(EXPR count "${count} + 1")
  if(count EQUAL SUITES_PER_TEST)
    zv_add_group()
  endif()
endforeach()
zv_add_group()
string(APPEND content "${script_font_suites}")
file(WRITE ${CTEST_FILE} "${content}")
