# Read by CTest before it runs (the TEST_INCLUDE_FILES of tests/, when the
# tests are built as ./test builds them): one CTest test for each test suite
# of the test program, run in one process of its own with the suite's filter,
# since starting the sanitized program costs more than most tests. The suites
# of whole races (LONG_SUITES, a regular expression) run one test to a
# process instead, and are started first, so that two cores share them out.
# TEST_BINARY names the program.
execute_process(COMMAND "${TEST_BINARY}" --gtest_list_tests OUTPUT_VARIABLE listing
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  add_test(tarvex_tests_NOT_LISTED "${TEST_BINARY}" --gtest_list_tests)
  return()
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
foreach(line IN LISTS lines)
  # A suite's line is its name and a dot (with a comment for a typed suite's
  # parameter); its tests' lines are indented.
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    if(NOT suite MATCHES "${LONG_SUITES}")
      add_test("${suite}" "${TEST_BINARY}" "--gtest_filter=${suite}.*")
    endif()
  elseif(line MATCHES "^  ([^ ]+)")
    set(test "${suite}.${CMAKE_MATCH_1}")
    if(NOT suite STREQUAL "" AND suite MATCHES "${LONG_SUITES}")
      add_test("${test}" "${TEST_BINARY}" "--gtest_filter=${test}")
      set_tests_properties("${test}" PROPERTIES COST 1000)
    endif()
  endif()
endforeach()
