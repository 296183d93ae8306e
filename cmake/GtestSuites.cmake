# Run by CTest before the tests (a TEST_INCLUDE_FILES script): lists the tests of
# one GoogleTest program and declares one CTest test per test suite, run as
# `<program> --gtest_filter=<Suite>.*` and named `<TEST_PREFIX>.<Suite>` (suite
# names repeat across programs). One process per suite rather than per
# test: starting a sanitizer-built test program costs a third of a second, which
# was most of the test run's time on a small machine.
#
# Inputs: TEST_EXECUTABLE, TEST_PREFIX, TEST_WORKING_DIR, TEST_TIMEOUT, LIST_FILE (the cached
# declarations, rewritten when the program or these scripts are newer).
if(NOT EXISTS "${TEST_EXECUTABLE}")
  get_filename_component(_name "${TEST_EXECUTABLE}" NAME)
  add_test("${_name}_NOT_BUILT" "${TEST_EXECUTABLE}")
  return()
endif()

if(NOT EXISTS "${LIST_FILE}" OR "${TEST_EXECUTABLE}" IS_NEWER_THAN "${LIST_FILE}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${LIST_FILE}" OR "${CMAKE_PARENT_LIST_FILE}" IS_NEWER_THAN "${LIST_FILE}")
  execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                  WORKING_DIRECTORY "${TEST_WORKING_DIR}" TIMEOUT 60
                  OUTPUT_VARIABLE _listing RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${_status}):\n${_listing}")
  endif()
  set(_declarations "")
  string(REPLACE "\n" ";" _lines "${_listing}")
  foreach(_line IN LISTS _lines)
    # Suite lines start in the first column and end in "." (a typed suite adds
    # "  # TypeParam = ..."); test lines are indented.
    if(_line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(_suite "${CMAKE_MATCH_1}")
      set(_name "${TEST_PREFIX}.${_suite}")
      string(APPEND _declarations
             "add_test([==[${_name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${_suite}.*]==])\n"
             "set_tests_properties([==[${_name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
             " TIMEOUT ${TEST_TIMEOUT})\n")
    endif()
  endforeach()
  file(WRITE "${LIST_FILE}" "${_declarations}")
endif()
include("${LIST_FILE}")
