# The sensitivity tests make their problem files with the built preprocessor;
# they form an executable of their own (test_qelsens).
file(GLOB _sens_src CONFIGURE_DEPENDS ${_dir}/sensset/*_test.cpp)
if(_sens_src)
  add_executable(test_qelsens ${_sens_src})
  target_include_directories(test_qelsens PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR} ${_dir})
  target_compile_definitions(test_qelsens PRIVATE
    QELKIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QELKIN_TEST_DIR="${_dir}"
    QELKIN_BINARY_DIR="${PROJECT_BINARY_DIR}")
  target_link_libraries(test_qelsens PRIVATE qelsim_lib GTest::gtest_main)
  gtest_discover_tests(test_qelsens DISCOVERY_TIMEOUT 60)
  if(TARGET qelpre)
    add_dependencies(test_qelsens qelpre)
  endif()
endif()

# Rate evaluations of the mechanism view against the reference routine, and a
# short methane run against stored results; both make their problem files
# with the built preprocessor (test_qelrates).
file(GLOB _rates_src CONFIGURE_DEPENDS ${_dir}/rates/*_test.cpp)
if(_rates_src)
  add_executable(test_qelrates ${_rates_src})
  target_include_directories(test_qelrates PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR} ${_dir})
  target_compile_definitions(test_qelrates PRIVATE
    QELKIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QELKIN_TEST_DIR="${_dir}"
    QELKIN_BINARY_DIR="${PROJECT_BINARY_DIR}")
  target_link_libraries(test_qelrates PRIVATE qelsim_lib GTest::gtest_main)
  gtest_discover_tests(test_qelrates DISCOVERY_TIMEOUT 60)
  if(TARGET qelpre)
    add_dependencies(test_qelrates qelpre)
  endif()
endif()
# The hostile-input tests run the built engine.
if(TARGET qelsim)
  cmake_language(DEFER CALL add_dependencies test_qelsim qelsim)
endif()
