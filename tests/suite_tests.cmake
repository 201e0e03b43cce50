# Lists the tests of a GoogleTest program and writes them to ctest as one
# test per suite: "PROGRAM:SUITE.*", which runs the suite's cases in one
# process with --gtest_filter=SUITE.*.  The sanitizer build registers its
# tests this way (QELKIN_TEST_PER_SUITE): an instrumented test program takes
# a fifth of a second to start and to check for leaks at its end, longer
# than most of its cases take to run.  (The name holds no blank: ctest keeps
# the times of such names alone, and orders a run by them.)
#
# The cases that tests/optimised_only.txt names are left out of their
# suite's filter (SUITE.*:-SUITE.CASE:...); a suite of listed cases alone is
# left out.  Every case the program holds is written to OUT_cases.txt, one
# per line as a test of its own would be named, with "run" or "optimised
# only" before it (tests/optimised_only.sh check reads them).
#
# A suite that SPLIT (case_by_case.txt) names runs case by case instead,
# "PROGRAM:SUITE.CASE": its cases would make the run's longest test by far.
#
# With SCOPE "studies" (a build of the optimised-only studies alone) the
# listed cases alone are written, each a test of its own named as the list
# (and ctest's discovery) names it, "SUITE.CASE" or "SUITE.CASE/P  #
# GetParam() = ...".
#
# cmake -DPROGRAM=<path> -DOUT=<file.cmake> -DLIST=<optimised_only.txt>
#       -DSPLIT=<case_by_case.txt> -DWORKDIR=<folder> [-DSCOPE=all|studies]
#       -P suite_tests.cmake
foreach(_var PROGRAM OUT LIST SPLIT WORKDIR)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "suite_tests.cmake: ${_var} is not given")
  endif()
endforeach()
get_filename_component(_program_name "${PROGRAM}" NAME)

execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKDIR}"
                OUTPUT_VARIABLE _listing ERROR_VARIABLE _errors RESULT_VARIABLE _status
                TIMEOUT 120)
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "${_program_name} --gtest_list_tests failed (${_status}):\n${_errors}")
endif()

# first_fields(FILE VAR): the first field (before "|") of every line of a
# list, without remarks (#) and empty lines; a test of a parameter is named
# as ctest names it ("SUITE.CASE/0  # GetParam() = 3"), and its comment is
# left out.
function(first_fields file var)
  file(STRINGS "${file}" _lines)
  set(_names "")
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^[ \t]*#" OR _line MATCHES "^[ \t]*$")
      continue()
    endif()
    string(REGEX REPLACE "\\|.*" "" _name "${_line}")
    string(REGEX REPLACE "  # .*" "" _name "${_name}")
    string(STRIP "${_name}" _name)
    list(APPEND _names "${_name}")
  endforeach()
  set(${var} "${_names}" PARENT_SCOPE)
endfunction()

# The listed tests of the form SUITE.CASE, as gtest filters, and the suites
# that run case by case (SUITE | WHY).
first_fields("${LIST}" _listed)
list(FILTER _listed INCLUDE REGEX "\\.")
set(_optimised_only "${_listed}")
first_fields("${SPLIT}" _split)

# A line without indent opens a suite ("SUITE." or "SUITE.  # TypeParam =
# ..."); an indented line is a case ("  CASE" or "  CASE  # GetParam() = ...").
string(REPLACE ";" "\\;" _listing "${_listing}")
string(REPLACE "\n" ";" _lines "${_listing}")
set(_suites "")
set(_studies "")
set(_suite "")
set(_count 0)
set(_cases_text "")
foreach(_line IN LISTS _lines)
  if(_line STREQUAL "" OR _line MATCHES "^Running main\\(\\) from ")
    continue()  # gtest_main says where it comes from
  endif()
  if(_line MATCHES "^  ([^ ]+)(  # .*)?$")
    if(_suite STREQUAL "")
      message(FATAL_ERROR "${_program_name}: a case before its suite: ${_line}")
    endif()
    set(_case "${CMAKE_MATCH_1}")
    set(_full "${_suite}.${_case}")
    string(REGEX REPLACE "^  " "" _shown "${_line}")
    list(FIND _optimised_only "${_full}" _at)
    if(_at GREATER -1)
      list(APPEND _left_${_suite_key} "${_full}")
      list(APPEND _studies "${_full}")
      set(_shown_of_${_full} "${_suite}.${_shown}")
      string(APPEND _cases_text "optimised only\t${_suite}.${_shown}\n")
    else()
      math(EXPR _run_${_suite_key} "${_run_${_suite_key}} + 1")
      list(APPEND _cases_${_suite_key} "${_full}")
      string(APPEND _cases_text "run\t${_suite}.${_shown}\n")
    endif()
  elseif(_line MATCHES "^([^ ]+)\\.(  # .*)?$")
    set(_suite "${CMAKE_MATCH_1}")
    math(EXPR _count "${_count} + 1")
    set(_suite_key "s${_count}")
    set(_name_${_suite_key} "${_suite}")
    list(APPEND _suites "${_suite_key}")
    set(_run_${_suite_key} 0)
    set(_cases_${_suite_key} "")
    set(_left_${_suite_key} "")
  else()
    message(FATAL_ERROR "${_program_name}: a line of --gtest_list_tests not understood: ${_line}")
  endif()
endforeach()
if(NOT _suites)
  message(FATAL_ERROR "${_program_name} lists no tests")
endif()

set(_text "# Made by suite_tests.cmake from ${_program_name} --gtest_list_tests.\n")
if(SCOPE STREQUAL "studies")
  foreach(_case IN LISTS _studies)
    set(_name "${_shown_of_${_case}}")
    string(APPEND _text
      "add_test([==[${_name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${_case}]==])\n"
      "set_tests_properties([==[${_name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==])\n")
  endforeach()
  set(_suites "")
endif()
foreach(_suite_key IN LISTS _suites)
  set(_suite "${_name_${_suite_key}}")
  if(_run_${_suite_key} EQUAL 0)
    continue()
  endif()
  list(FIND _split "${_suite}" _at)
  if(_at GREATER -1)
    foreach(_case IN LISTS _cases_${_suite_key})
      set(_name "${_program_name}:${_case}")
      string(APPEND _text
        "add_test([==[${_name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${_case}]==])\n"
        "set_tests_properties([==[${_name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==])\n")
    endforeach()
    continue()
  endif()
  set(_filter "${_suite}.*")
  if(_left_${_suite_key})
    list(JOIN _left_${_suite_key} ":" _left)
    string(APPEND _filter ":-${_left}")
  endif()
  set(_name "${_program_name}:${_suite}.*")
  string(APPEND _text
    "add_test([==[${_name}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${_filter}]==])\n"
    "set_tests_properties([==[${_name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==])\n")
endforeach()
file(WRITE "${OUT}" "${_text}")
string(REGEX REPLACE "\\.cmake$" "" _cases_file "${OUT}")
file(WRITE "${_cases_file}_cases.txt" "${_cases_text}")
