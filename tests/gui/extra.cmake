# Qt Test executables of the front end, one per *_qtest.cpp, run headless on
# the offscreen platform.  The tests of the core link the core alone (so the
# core keeps building and linking without the pages); the others link the
# main window with everything under it.
set(_gui_core_tests catalogue hostile numbers optiontable project run scheme startup)
if(TARGET qelgui_core)
  find_package(Qt6 REQUIRED COMPONENTS Widgets Xml Test)
  file(GLOB _gui_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_qtest.cpp)
  foreach(_src ${_gui_tests})
    get_filename_component(_name ${_src} NAME_WE)
    string(REGEX REPLACE "_qtest$" "" _name ${_name})
    set(_target test_gui_${_name})
    add_executable(${_target} ${_src})
    # The front end keeps settings.ini, schemes.dat and log.txt beside its
    # executable: each test program has a folder of its own, so that they
    # can run at the same time.
    set_target_properties(${_target} PROPERTIES AUTOMOC ON
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/gui/${_name})
    target_include_directories(${_target} PRIVATE ${PROJECT_SOURCE_DIR})
    # The folders are found when the program runs (tests/support/folders.h).
    file(RELATIVE_PATH _subdir ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR})
    target_compile_definitions(${_target} PRIVATE QELKIN_TEST_SUBDIR="${_subdir}")
    if(_name IN_LIST _gui_core_tests)
      target_link_libraries(${_target} PRIVATE qelgui_core Qt6::Test)
    else()
      target_link_libraries(${_target} PRIVATE qelgui_window Qt6::Test)
    endif()
    qelkin_test_code(${_target})
    add_test(NAME gui_${_name} COMMAND ${_target})
    # A test function that hangs is ended by Qt Test, which names it, before
    # CTest ends the program.
    set_tests_properties(gui_${_name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTEST_FUNCTION_TIMEOUT=240000;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp"
      TIMEOUT 300)
  endforeach()
endif()
# The schemes file test reads the built schemes.dat and runs qelpre; the
# test of lost edits and true texts runs it too.
foreach(_t test_gui_schemes test_gui_entry test_gui_edits)
  if(TARGET ${_t})
    add_dependencies(${_t} qelgui_schemes qelpre)
  endif()
endforeach()
# The front-end test runs the engine and the preprocessor.
if(TARGET test_gui_frontend)
  add_dependencies(test_gui_frontend qelgui_schemes qelpre qelsim)
endif()
# The test of what a run's end tells runs the preprocessor and the engine.
if(TARGET test_gui_messages)
  add_dependencies(test_gui_messages qelpre qelsim)
endif()
# The test of where a quoted warning ends runs the preprocessor once.
if(TARGET test_gui_warnquote)
  add_dependencies(test_gui_warnquote qelpre)
endif()
# The test of what a person runs into runs the preprocessor and needs the
# engine beside it, as the main window does before a run.
if(TARGET test_gui_mishaps)
  add_dependencies(test_gui_mishaps qelpre qelsim)
endif()
# The test of the species' numbers runs the preprocessor on the texts written.
if(TARGET test_gui_numbering)
  add_dependencies(test_gui_numbering qelpre)
endif()
# The test of what a person reads off a study runs the preprocessor.
if(TARGET test_gui_study)
  add_dependencies(test_gui_study qelpre)
endif()
# cmake --install puts the programs and the schemes file together.
if(TARGET qelgui)
  add_test(NAME gui_install
    COMMAND ${CMAKE_COMMAND} -DBUILD=${PROJECT_BINARY_DIR} -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/install_check
            -P ${CMAKE_CURRENT_LIST_DIR}/install_check.cmake)
endif()
# The session on a virtual X display runs the programs and skips without Xvfb.
if(TARGET test_gui_xsession)
  add_dependencies(test_gui_xsession qelgui_schemes qelpre qelsim)
  set_tests_properties(gui_xsession PROPERTIES SKIP_RETURN_CODE 77
    ENVIRONMENT "QTEST_FUNCTION_TIMEOUT=240000;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp")
endif()
