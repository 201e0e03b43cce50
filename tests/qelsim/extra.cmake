# Test programs of their own whose tests make their problem files with the
# built preprocessor.
function(qelsim_preprocessor_test name folder)
  if(NOT _all_tests AND NOT ${name} IN_LIST QELKIN_STUDY_PROGRAMS)
    return()
  endif()
  file(GLOB _src CONFIGURE_DEPENDS ${_dir}/${folder}/*_test.cpp)
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR} ${_dir})
  file(RELATIVE_PATH _subdir ${PROJECT_SOURCE_DIR} ${_dir})
  target_compile_definitions(${name} PRIVATE QELKIN_TEST_SUBDIR="${_subdir}")
  target_link_libraries(${name} PRIVATE qelsim_lib qelkin_gtest_main)
  qelkin_test_code(${name} GTEST)
  qelkin_discover_tests(${name})
  if(TARGET qelpre)
    add_dependencies(${name} qelpre)
  endif()
endfunction()

# The sensitivity tests (test_qelsens).
qelsim_preprocessor_test(test_qelsens sensset)
# Rate evaluations of the mechanism view against the reference routine, and a
# short methane run against stored results (test_qelrates).
qelsim_preprocessor_test(test_qelrates rates)
# The hostile-input tests run the built engine.
if(TARGET qelsim)
  cmake_language(DEFER CALL add_dependencies test_qelsim qelsim)
endif()
