# The whole-program tests run the built preprocessor.
if(TARGET qelpre)
  cmake_language(DEFER CALL add_dependencies test_qelpre qelpre)
endif()
