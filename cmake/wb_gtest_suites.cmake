# Read by CTest through a test program's include file (see wb_add_gtest): lists the
# program's tests and registers one CTest test per test suite, which runs that suite's
# tests in one process. The list is read again whenever the program or this script is
# newer than it.
# A suite's COST, about a third of a second per test, starts the larger ones first.
# Input variables: WB_EXE, WB_NAME, WB_ARGS, WB_LIST, WB_WORKDIR, WB_TIMEOUT, WB_TIMEOUT_PER_TEST.

if(NOT EXISTS "${WB_EXE}")
  # Nothing to list: the test fails and says which program is missing.
  add_test("${WB_NAME}_NOT_BUILT" "${WB_EXE}")
  return()
endif()

if(NOT EXISTS "${WB_LIST}" OR "${WB_EXE}" IS_NEWER_THAN "${WB_LIST}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${WB_LIST}")
  execute_process(
    COMMAND "${WB_EXE}" ${WB_ARGS} --gtest_list_tests
    WORKING_DIRECTORY "${WB_WORKDIR}"
    OUTPUT_VARIABLE _out ERROR_VARIABLE _err RESULT_VARIABLE _rc
    TIMEOUT 60)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${WB_EXE} failed (${_rc}):\n${_out}\n${_err}")
  endif()
  # Lines are "Suite." (with "  # TypeParam = ..." for typed suites) followed by
  # "  Test" (with "  # GetParam() = ..." for value-parameterised ones).
  string(REPLACE ";" "\\;" _out "${_out}")
  string(REPLACE "\n" ";" _lines "${_out}")
  set(_suites "")
  set(_suite "")
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
      set(_suite "${CMAKE_MATCH_1}")
      list(APPEND _suites "${_suite}")
      set(_enabled_${_suite} 0)
    elseif(_suite AND _line MATCHES "^  ([^ ]+)")
      if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_" AND NOT _suite MATCHES "(^|/)DISABLED_")
        math(EXPR _enabled_${_suite} "${_enabled_${_suite}} + 1")
      endif()
    endif()
  endforeach()
  set(_text "")
  foreach(_s IN LISTS _suites)
    set(_test "${WB_NAME}:${_s}")
    string(APPEND _text "add_test([==[${_test}]==] [==[${WB_EXE}]==]")
    foreach(_a IN LISTS WB_ARGS)
      string(APPEND _text " [==[${_a}]==]")
    endforeach()
    # A suite's tests in their order of definition, as the program runs them itself.
    string(APPEND _text " [==[--gtest_filter=${_s}.*]==])\n")
    math(EXPR _timeout "${WB_TIMEOUT} + ${WB_TIMEOUT_PER_TEST} * ${_enabled_${_s}}")
    math(EXPR _cost "${_enabled_${_s}} * 3 / 10")
    string(APPEND _text "set_tests_properties([==[${_test}]==] PROPERTIES WORKING_DIRECTORY [==[${WB_WORKDIR}]==]"
                        " TIMEOUT ${_timeout} COST ${_cost} SKIP_REGULAR_EXPRESSION [==[\\[ ALL SKIPPED \\]]==]")
    if(_enabled_${_s} EQUAL 0)
      string(APPEND _text " DISABLED TRUE")
    endif()
    string(APPEND _text ")\n")
  endforeach()
  file(WRITE "${WB_LIST}" "${_text}")
endif()
include("${WB_LIST}")
