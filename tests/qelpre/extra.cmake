# The whole-program tests run the built preprocessor.
if(TARGET qelpre)
  cmake_language(DEFER CALL add_dependencies test_qelpre qelpre)
endif()

# The line kinds of the input files (fort.2, fort.4, fort.9, fort.1, fort.32,
# fort.33) as the program describes them, for the mutation check
# (tests/qelpre/mutations), which takes its fields and the kind of every
# line of a file from them.
add_executable(qelpre_kinds ${CMAKE_CURRENT_SOURCE_DIR}/qelpre/tools/qelpre_kinds.cpp)
target_include_directories(qelpre_kinds PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(qelpre_kinds PRIVATE qelpre_lib)
cmake_language(DEFER CALL add_dependencies test_qelpre qelpre_kinds)

