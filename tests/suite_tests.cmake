# Read by CTest before it runs (the TEST_INCLUDE_FILES of tests/, when the
# tests are built as ./test builds them). Starting the sanitized program
# costs more than most suites take, so the short suites run a few to a
# process: one CTest test for each run of SUITES_PER_TEST suites in the
# program's own order (the order they also pass in as one process), named
# by its suites joined with "+", so that `ctest -R Name` still finds a
# suite. The suites of whole races (LONG_SUITES, a regular expression) run
# one test to a process instead, and are started first, so that two cores
# share them out; those of FIRST_SUITES (suite names joined with "|"), the
# longest, before the others and in their order. TEST_BINARY names the
# program; TEST_EMULATOR, in a cross build, the command that runs it (empty
# otherwise).
set(SUITES_PER_TEST 8)
execute_process(COMMAND ${TEST_EMULATOR} "${TEST_BINARY}" --gtest_list_tests OUTPUT_VARIABLE listing
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  add_test(tarvex_tests_NOT_LISTED ${TEST_EMULATOR} "${TEST_BINARY}" --gtest_list_tests)
  return()
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
set(group_names "")
set(group_filter "")
set(group_size 0)
macro(add_suite_group)
  if(group_size GREATER 0)
    add_test("${group_names}" ${TEST_EMULATOR} "${TEST_BINARY}" "--gtest_filter=${group_filter}")
    set(group_names "")
    set(group_filter "")
    set(group_size 0)
  endif()
endmacro()
foreach(line IN LISTS lines)
  # A suite's line is its name and a dot (with a comment for a typed suite's
  # parameter); its tests' lines are indented.
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    if(NOT suite MATCHES "${LONG_SUITES}")
      if(group_size EQUAL 0)
        set(group_names "${suite}")
        set(group_filter "${suite}.*")
      else()
        string(APPEND group_names "+${suite}")
        string(APPEND group_filter ":${suite}.*")
      endif()
      math(EXPR group_size "${group_size} + 1")
      if(group_size EQUAL SUITES_PER_TEST)
        add_suite_group()
      endif()
    endif()
  elseif(line MATCHES "^  ([^ ]+)")
    set(test "${suite}.${CMAKE_MATCH_1}")
    if(NOT suite STREQUAL "" AND suite MATCHES "${LONG_SUITES}")
      add_test("${test}" ${TEST_EMULATOR} "${TEST_BINARY}" "--gtest_filter=${test}")
      string(REPLACE "|" ";" first_suites "${FIRST_SUITES}")
      list(FIND first_suites "${suite}" first)
      if(first GREATER_EQUAL 0)
        math(EXPR cost "3000 - 100 * ${first}")
        set_tests_properties("${test}" PROPERTIES COST ${cost})
      else()
        set_tests_properties("${test}" PROPERTIES COST 1000)
      endif()
    endif()
  endif()
endforeach()
add_suite_group()
