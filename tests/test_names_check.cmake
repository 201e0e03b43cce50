# Every test that ctest lists has a readable name: a parameterised test
# without a name generator is listed by the bytes of its parameter
# ("40-byte object <AC-26 0E-9D ...>"), a name that changes from build to
# build.  cmake -DBUILD=<build folder> -P test_names_check.cmake
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} -N WORKING_DIRECTORY ${BUILD}
                OUTPUT_VARIABLE _listed RESULT_VARIABLE _status)
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed in ${BUILD}")
endif()
# A build that runs a GoogleTest suite as one test lists its cases in
# *_suites_cases.txt (suite_tests.cmake): they are read as ctest would list them.
file(GLOB_RECURSE _case_files ${BUILD}/*_suites_cases.txt)
foreach(_file IN LISTS _case_files)
  file(STRINGS ${_file} _cases)
  foreach(_case IN LISTS _cases)
    string(REGEX REPLACE "^[^\t]*\t" "" _case "${_case}")
    string(APPEND _listed "\n  Test #0: ${_case}")
  endforeach()
endforeach()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]*-byte object[^\n]*" _unnamed "${_listed}")
list(LENGTH _unnamed _n)
if(_n GREATER 0)
  string(REPLACE ";" "\n" _unnamed "${_unnamed}")
  message(FATAL_ERROR "${_n} test(s) named by the bytes of their parameter:\n${_unnamed}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+:" _all "${_listed}")
list(LENGTH _all _count)
message(STATUS "every one of the ${_count} tests listed has a readable name")
