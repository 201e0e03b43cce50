# The sensitivity runs make their problem files with the built preprocessor.
if(TARGET qelpre)
  cmake_language(DEFER CALL add_dependencies test_qelsim qelpre)
endif()
