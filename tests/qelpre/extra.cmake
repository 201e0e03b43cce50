# The whole-program tests run the built preprocessor.
if(TARGET qelpre)
  cmake_language(DEFER CALL add_dependencies test_qelpre qelpre)
endif()

# The mutation check's tool qelpre_kinds (tests/CMakeLists.txt) is built
# with the program.
cmake_language(DEFER CALL add_dependencies test_qelpre qelpre_kinds)
